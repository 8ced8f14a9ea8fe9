#include "host/input/key_decoder.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace host {
namespace {

using console::KeyEvent;
namespace code = console::code;
namespace scan = console::scan;

constexpr unsigned char bel = 0x07;
constexpr unsigned char can = 0x18;
constexpr unsigned char sub = 0x1A;
constexpr unsigned char esc = 0x1B;
// Longer than any key's sequence and any reply kept; a longer one is dropped
// whole, as is a string control longer than its limit.
constexpr std::size_t longest_sequence = 64;
constexpr std::size_t longest_string = 4096;

KeyEvent extended(int scan) { return {0, static_cast<std::uint8_t>(scan)}; }
KeyEvent character(int code) { return {static_cast<std::uint8_t>(code), 0}; }

bool is_final(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool is_digit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
// A parameter or intermediate byte of a control sequence.
bool is_parameter(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_digit(static_cast<unsigned char>(c)); });
}

// The second bytes of the string controls: OSC, APC and PM begin at once;
// DCS and SOS only with a parameter byte after them (else Alt-P, Alt-X).
bool begins_string(unsigned char byte) { return byte == ']' || byte == '_' || byte == '^'; }
bool may_begin_string(unsigned char byte) { return byte == 'P' || byte == 'X'; }

// Esc [ M, then the button, the column and the row, a byte each.
constexpr std::size_t mouse_report_size = 6;

// The PC scan codes of an editing key, plain (or with Shift) and with Ctrl;
// 0 where the keyboard table has no such key.
struct EditingScans {
    int plain;
    int ctrl;
};

EditingScans editing_scans(TerminalKey key) {
    switch (key) {
    case TerminalKey::up: return {scan::up, 0};
    case TerminalKey::down: return {scan::down, 0};
    case TerminalKey::left: return {scan::left, scan::ctrl_left};
    case TerminalKey::right: return {scan::right, scan::ctrl_right};
    case TerminalKey::home: return {scan::home, scan::ctrl_home};
    case TerminalKey::end: return {scan::end, scan::ctrl_end};
    case TerminalKey::page_up: return {scan::page_up, scan::ctrl_page_up};
    case TerminalKey::page_down: return {scan::page_down, scan::ctrl_page_down};
    case TerminalKey::insert: return {scan::insert, 0};
    case TerminalKey::del: return {scan::del, 0};
    case TerminalKey::shift_tab: return {scan::shift_tab, 0};
    default: return {0, 0};
    }
}

// The PC keystroke of a terminal key, if the keyboard table has it. As on the
// PC, Alt outranks Ctrl and Ctrl outranks Shift.
std::optional<KeyEvent> pc_key(KeyPress press) {
    const bool alt = press.modifiers & (modifier::alt | modifier::meta);
    const bool ctrl = press.modifiers & modifier::ctrl;
    const bool shift = press.modifiers & modifier::shift;
    const int key = static_cast<int>(press.key);
    if (press.key >= TerminalKey::f1 && press.key <= TerminalKey::f10) {
        const int first = alt ? scan::alt_f1 : ctrl ? scan::ctrl_f1 : shift ? scan::shift_f1 : scan::f1;
        return extended(first + key - static_cast<int>(TerminalKey::f1));
    }
    if (press.key == TerminalKey::f11 || press.key == TerminalKey::f12) {
        const int first = alt ? scan::alt_f11 : ctrl ? scan::ctrl_f11 : shift ? scan::shift_f11 : scan::f11;
        return extended(first + key - static_cast<int>(TerminalKey::f11));
    }
    if (alt) return std::nullopt;
    if (press.key == TerminalKey::backspace) {
        if (ctrl) return std::nullopt;
        return character(code::backspace);
    }
    const EditingScans scans = editing_scans(press.key);
    const int scan = ctrl ? scans.ctrl : scans.plain;
    if (scan == 0) return std::nullopt;
    return extended(scan);
}

// Alt with a letter (either case), a digit, minus or equals.
std::optional<KeyEvent> alt_key(unsigned char byte) {
    static constexpr std::pair<std::string_view, int> rows[] = {
        {"qwertyuiop", scan::alt_q}, {"asdfghjkl", scan::alt_a}, {"zxcvbnm", scan::alt_z},
        {"1234567890-=", scan::alt_1}};
    const char lower = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
    for (const auto& [keys, first] : rows) {
        const std::size_t at = keys.find(lower);
        if (at != std::string_view::npos) return extended(first + static_cast<int>(at));
    }
    return std::nullopt;
}

// The numbers of a parameter text such as "1;5" (empty ones are 0); none when
// it holds anything but digits and semicolons.
std::optional<std::vector<int>> parameters(std::string_view text) {
    std::vector<int> numbers{0};
    for (const char c : text) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (is_digit(static_cast<unsigned char>(c))) {
            numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

// xterm's modifier parameter: 1 plus the modifier bits.
int modifier_bits(int parameter) { return parameter > 1 ? parameter - 1 : 0; }

// CSI n ~. 25 to 34 are F13 to F20 of the VT220 keyboard, which the Linux
// console and rxvt send for Shift with F3 to F10. 200 and 201, the marks
// around pasted text, give nothing; the text between them is typed keys.
std::optional<KeyPress> numbered_key(int n) {
    switch (n) {
    case 1: case 7: return KeyPress{TerminalKey::home};
    case 2: return KeyPress{TerminalKey::insert};
    case 3: return KeyPress{TerminalKey::del};
    case 4: case 8: return KeyPress{TerminalKey::end};
    case 5: return KeyPress{TerminalKey::page_up};
    case 6: return KeyPress{TerminalKey::page_down};
    case 11: case 12: case 13: case 14: case 15: return KeyPress{function_key(n - 10)};
    case 17: case 18: case 19: case 20: case 21: return KeyPress{function_key(n - 11)};
    case 23: case 24: return KeyPress{function_key(n - 12)};
    case 25: case 26: return KeyPress{function_key(n - 22), modifier::shift};
    case 28: case 29: return KeyPress{function_key(n - 23), modifier::shift};
    case 31: case 32: case 33: case 34: return KeyPress{function_key(n - 24), modifier::shift};
    default: return std::nullopt;
    }
}

// CSI or SS3 followed by a capital letter.
std::optional<TerminalKey> lettered_key(unsigned char final) {
    switch (final) {
    case 'A': return TerminalKey::up;
    case 'B': return TerminalKey::down;
    case 'C': return TerminalKey::right;
    case 'D': return TerminalKey::left;
    case 'H': return TerminalKey::home;
    case 'F': return TerminalKey::end;
    case 'P': case 'Q': case 'R': case 'S': return function_key(final - 'P' + 1);
    case 'Z': return TerminalKey::shift_tab;
    default: return std::nullopt;
    }
}

// rxvt's arrows: CSI a to d with Shift, SS3 a to d with Ctrl.
std::optional<TerminalKey> small_lettered_arrow(unsigned char final) {
    if (final < 'a' || final > 'd') return std::nullopt;
    return lettered_key(static_cast<unsigned char>(final - 'a' + 'A'));
}

// The key of ESC [ `body` `final`.
std::optional<KeyPress> csi_key(std::string_view body, unsigned char final) {
    // The Linux console's F1 to F5: CSI [ A to CSI [ E.
    if (body == "[") {
        if (final < 'A' || final > 'E') return std::nullopt;
        return KeyPress{function_key(final - 'A' + 1)};
    }
    const std::optional<std::vector<int>> numbers = parameters(body);
    if (!numbers || numbers->size() > 2) return std::nullopt;
    // xterm's modifier parameter is at most 16, and after a lettered key's 1;
    // anything else is a cursor position report (ESC [ 24 ; 80 R).
    const bool modified = numbers->size() == 2;
    if (modified && (*numbers)[1] > 16) return std::nullopt;
    int modifiers = modified ? modifier_bits((*numbers)[1]) : 0;
    std::optional<KeyPress> press;
    // rxvt marks Shift, Ctrl and both with $, ^ and @ in place of ~.
    switch (final) {
    case '~': press = numbered_key(numbers->front()); break;
    case '$': press = numbered_key(numbers->front()); modifiers |= modifier::shift; break;
    case '^': press = numbered_key(numbers->front()); modifiers |= modifier::ctrl; break;
    case '@': press = numbered_key(numbers->front()); modifiers |= modifier::ctrl | modifier::shift; break;
    default:
        if (modified && numbers->front() != 1) {
            break;
        } else if (const auto arrow = small_lettered_arrow(final)) {
            press = KeyPress{*arrow, modifier::shift};
        } else if (const auto key = lettered_key(final)) {
            press = KeyPress{*key};
        }
    }
    if (press) press->modifiers |= modifiers;
    return press;
}

// The key of ESC O `body` `final`. The modifier parameter may stand alone
// (SS3 2 P) or second (SS3 1;2 P).
std::optional<KeyEvent> ss3_key(std::string_view body, unsigned char final, bool alt) {
    const std::optional<std::vector<int>> numbers = parameters(body);
    if (!numbers || numbers->size() > 2) return std::nullopt;
    int modifiers = modifier_bits(numbers->back()) | (alt ? modifier::alt : 0);
    // The keypad in application mode: Enter, Tab, = and * + , - . / 0 to 9.
    if (final == 'M' || final == 'I' || final == 'X' || (final >= 'j' && final <= 'y')) {
        if (modifiers & (modifier::alt | modifier::meta)) return std::nullopt;
        return character(final == 'X' ? '=' : final - 0x40);
    }
    if (const auto arrow = small_lettered_arrow(final)) return pc_key({*arrow, modifiers | modifier::ctrl});
    if (const auto key = lettered_key(final)) return pc_key({*key, modifiers});
    return std::nullopt;
}

}  // namespace

KeyDecoder::KeyDecoder(const KeyStrings& strings, bool utf8) : utf8_(utf8) {
    for (const KeyCapability& cap : key_capabilities()) {
        const auto found = strings.find(cap.name);
        if (found == strings.end()) continue;
        const std::string& value = found->second;
        if (cap.press.key == TerminalKey::del && value == "\177") {
            delete_is_127_ = true;
        } else if (value.size() >= 2 && static_cast<unsigned char>(value[0]) == esc) {
            sequences_.emplace(value, cap.press);
        }
    }
}

void KeyDecoder::feed(std::string_view bytes, std::deque<console::KeyEvent>& out) {
    if (!bytes.empty()) timeouts_ = 0;
    for (const char byte : bytes) take(static_cast<unsigned char>(byte), out);
}

void KeyDecoder::timeout(std::deque<console::KeyEvent>& out) {
    if (is_report() && ++timeouts_ < report_patience) return;
    timeouts_ = 0;
    flush(out);
}

bool KeyDecoder::is_report() const {
    switch (state_) {
    case State::string:
    case State::string_escape:
    case State::mouse: return true;
    // A private marker (< = > ?) begins a reply or a mouse report, never a key.
    case State::csi: return sequence_.size() > 2 && sequence_[2] >= '<' && sequence_[2] <= '?';
    default: return false;
    }
}

void KeyDecoder::take(unsigned char byte, std::deque<console::KeyEvent>& out) {
    switch (state_) {
    case State::ground: break;
    case State::utf8: take_utf8(byte, out); return;
    default: take_in_sequence(byte, out); return;
    }
    // A telnet client ends a line with CR NUL or CR LF: one Enter. In doorway
    // mode a NUL begins a key.
    const bool line_end = after_cr_ && ((byte == 0 && !doorway_) || byte == '\n');
    after_cr_ = byte == '\r';
    if (line_end) return;
    if (byte == esc) {
        state_ = State::escape;
        sequence_.assign(1, static_cast<char>(esc));
    } else if (byte == 0 && doorway_) {
        state_ = State::doorway_scan;
    } else if (byte == 0) {
        out.push_back(extended(scan::ctrl_2));
    } else if (byte == 127 && delete_is_127_) {
        if (const auto key = pc_key({TerminalKey::del})) out.push_back(*key);
    } else if (byte == 127 || byte == 8) {
        out.push_back(character(code::backspace));
    } else if (byte < 0x80 || !utf8_) {
        out.push_back(character(byte));
    } else {
        start_utf8(byte, false);
    }
}

void KeyDecoder::take_in_sequence(unsigned char byte, std::deque<console::KeyEvent>& out) {
    switch (state_) {
    case State::escape:
        if (byte == '[' || byte == 'O') {
            sequence_ += static_cast<char>(byte);
            state_ = byte == '[' ? State::csi : State::ss3;
        } else if (byte == esc) {
            alt_ = true;
            state_ = State::escape_escape;
        } else if (begins_string(byte)) {
            sequence_ += static_cast<char>(byte);
            state_ = State::string;
        } else if (may_begin_string(byte)) {
            sequence_ += static_cast<char>(byte);
            state_ = State::string_start;
        } else {
            escape_pair(byte, out);
        }
        return;
    case State::escape_escape:
        if (byte == '[' || byte == 'O') {
            sequence_ += static_cast<char>(byte);
            state_ = byte == '[' ? State::csi : State::ss3;
        } else if (byte == esc) {
            out.push_back(character(code::escape));  // of three Escs, the first is a key
        } else {
            out.push_back(character(code::escape));
            alt_ = false;
            state_ = State::escape;
            take(byte, out);
        }
        return;
    case State::csi:
        if (sequence_.size() == 2 && byte == '[') {
            append(byte);
            state_ = State::csi_bracket;
            return;
        }
        if (sequence_.size() == 2 && byte == 'M' && !sequences_.contains("\033[M")) {
            append(byte);
            state_ = State::mouse;
            return;
        }
        // rxvt ends shifted keys with $ after a number alone; otherwise it is
        // an intermediate byte (ESC [ ? 2026 ; 2 $ y).
        if (is_final(byte) || (byte == '$' && all_digits(std::string_view(sequence_).substr(2)))) {
            append(byte);
            finish_sequence(out);
            return;
        }
        if (is_parameter(byte)) {
            append(byte);
            return;
        }
        break;
    case State::csi_bracket:
        if (is_final(byte)) {
            append(byte);
            finish_sequence(out);
            return;
        }
        break;
    case State::ss3:
        if (is_final(byte)) {
            append(byte);
            finish_sequence(out);
            return;
        }
        if (is_digit(byte) || byte == ';') {
            append(byte);
            return;
        }
        break;
    case State::string_start:
        if (is_parameter(byte)) {
            append(byte);
            state_ = State::string;
            return;
        }
        break;
    case State::string:
        if (byte == bel) {
            finish_string();
        } else if (byte == can || byte == sub) {
            reset();
        } else if (byte == esc) {
            state_ = State::string_escape;
        } else {
            append(byte);
        }
        return;
    case State::string_escape:
        // ESC \ is the string's end; an Esc before anything else ends it too
        // and begins afresh.
        if (byte == '\\') {
            finish_string();
        } else {
            reset();
            take(esc, out);
            take(byte, out);
        }
        return;
    case State::mouse:
        sequence_ += static_cast<char>(byte);
        if (sequence_.size() == mouse_report_size) reset();
        return;
    case State::doorway_scan:
        reset();
        if (console::known_scan(byte)) out.push_back(extended(byte));
        return;
    default: break;
    }
    // The byte cannot go on with the sequence: what came before is taken as
    // if no more had come, and the byte starts afresh.
    flush(out);
    take(byte, out);
}

void KeyDecoder::take_utf8(unsigned char byte, std::deque<console::KeyEvent>& out) {
    if ((byte & 0xC0) != 0x80) {
        reset();  // a cut-off character is dropped
        take(byte, out);
        return;
    }
    code_point_ = (code_point_ << 6) | (byte & 0x3F);
    if (--utf8_remaining_ > 0) return;
    const bool valid = code_point_ >= utf8_minimum_ && code_point_ <= 0x10FFFF &&
                       (code_point_ < 0xD800 || code_point_ > 0xDFFF);
    const bool with_alt = alt_;
    reset();
    if (!valid || with_alt) return;
    if (const std::optional<std::uint8_t> code = console::typed_character(code_point_)) out.push_back(character(*code));
}

void KeyDecoder::start_utf8(unsigned char lead, bool with_alt) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        utf8_remaining_ = 1;
        code_point_ = lead & 0x1F;
        utf8_minimum_ = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        utf8_remaining_ = 2;
        code_point_ = lead & 0x0F;
        utf8_minimum_ = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        utf8_remaining_ = 3;
        code_point_ = lead & 0x07;
        utf8_minimum_ = 0x10000;
    } else {
        return;  // not a lead byte: dropped
    }
    state_ = State::utf8;
    alt_ = with_alt;
}

// Esc and one more byte: a key string of the terminal's, or Alt with a key.
void KeyDecoder::escape_pair(unsigned char byte, std::deque<console::KeyEvent>& out) {
    sequence_ += static_cast<char>(byte);
    const auto found = sequences_.find(sequence_);
    reset();
    if (found != sequences_.end()) {
        if (const auto key = pc_key(found->second)) out.push_back(*key);
    } else if (byte >= 0x80 && utf8_) {
        start_utf8(byte, true);
    } else if (const auto key = alt_key(byte)) {
        out.push_back(*key);
    }
}

void KeyDecoder::append(unsigned char byte) {
    const bool in_string = state_ == State::string || state_ == State::string_start;
    if (sequence_.size() < (in_string ? longest_string : longest_sequence)) {
        sequence_ += static_cast<char>(byte);
    } else {
        overlong_ = true;
    }
}

void KeyDecoder::finish_sequence(std::deque<console::KeyEvent>& out) {
    if (!overlong_) {
        if (const auto reply = parse_reply(sequence_)) {
            keep(*reply);
        } else if (const auto key = sequence_key()) {
            out.push_back(*key);
        }
    }
    reset();
}

void KeyDecoder::finish_string() {
    if (!overlong_) {
        if (const auto reply = parse_reply(sequence_)) keep(*reply);
    }
    reset();
}

void KeyDecoder::keep(const TerminalReply& reply) {
    if (expected_[static_cast<std::size_t>(answered(reply))]) replies_.push_back(reply);
}

std::optional<TerminalReply> KeyDecoder::take_reply() {
    if (replies_.empty()) return std::nullopt;
    const TerminalReply reply = replies_.front();
    replies_.pop_front();
    return reply;
}

std::optional<console::KeyEvent> KeyDecoder::sequence_key() const {
    const int alt = alt_ ? modifier::alt : 0;
    if (const auto found = sequences_.find(sequence_); found != sequences_.end()) {
        return pc_key({found->second.key, found->second.modifiers | alt});
    }
    const std::string_view body = std::string_view(sequence_).substr(2, sequence_.size() - 3);
    const auto final = static_cast<unsigned char>(sequence_.back());
    if (sequence_[1] == 'O') return ss3_key(body, final, alt_);
    const std::optional<KeyPress> press = csi_key(body, final);
    if (!press) return std::nullopt;
    return pc_key({press->key, press->modifiers | alt});
}

void KeyDecoder::flush(std::deque<console::KeyEvent>& out) {
    switch (state_) {
    case State::escape: out.push_back(character(code::escape)); break;
    case State::escape_escape:
        out.push_back(character(code::escape));
        out.push_back(character(code::escape));
        break;
    case State::csi:
    case State::ss3:
    case State::string_start:
        // Esc with [, O, P or X and nothing after: Alt with that key.
        if (sequence_.size() == 2) {
            const auto second = static_cast<unsigned char>(sequence_[1]);
            if (alt_) out.push_back(character(code::escape));
            sequence_.resize(1);
            escape_pair(second, out);
            return;
        }
        break;
    default: break;  // a cut-off sequence or character is dropped
    }
    reset();
}

void KeyDecoder::reset() {
    state_ = State::ground;
    sequence_.clear();
    overlong_ = false;
    alt_ = false;
}

}  // namespace host
