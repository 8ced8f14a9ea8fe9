#include "console/standard_input_keys.h"

#include <utility>

#include "console/cp437.h"
#include "console/input_notes.h"
#include "console/pc_keys.h"
#include "console/utf8.h"

namespace console {

StandardInputKeys::StandardInputKeys(TextConsole& console, runtime::RunTime& rt)
    : console_(console), rt_(rt), input_(rt.standard_input()), utf8_(rt.redirection().input_utf8) {}

std::optional<EditKey> StandardInputKeys::waiting_key() {
    if (ahead_.empty() && !input_.has_buffered() && !console_.input_waiting(input_.fd())) return std::nullopt;
    return read();
}

std::optional<EditKey> StandardInputKeys::next_key() {
    std::optional<EditKey> key = read();
    if (!key) note_input_end(rt_, lines_ended_ + 1, within_line_, question_);
    return key;
}

void StandardInputKeys::note_refused(std::string_view text) {
    note_refused_item(rt_, lines_ended_, text, question_);
}

void StandardInputKeys::note_unread_lines() {
    if (rt_.file_system().kind(input_.fd()) != runtime::FileKind::regular) return;
    const std::size_t first = lines_ended_ + 1;
    for (; !ahead_.empty(); ahead_.pop_front()) key_of(ahead_.front());
    while (const std::optional<unsigned char> byte = input_.read_byte()) key_of({*byte});
    const std::size_t lines = lines_ended_ + (within_line_ ? 1 : 0) - (first - 1);
    if (lines > 0) console::note_unread_lines(rt_, first, lines);
}

std::optional<EditKey> StandardInputKeys::read() {
    for (;;) {
        if (ahead_.empty()) {
            const Fetched fetched = fetch();
            if (fetched.broke) return EditKey{KeyAction::break_input};
            if (!fetched.byte) return std::nullopt;
            ahead_.push_back({*fetched.byte});
            if (utf8_ && *fetched.byte >= 0x80 && !spell_line()) return EditKey{KeyAction::break_input};
            // Every character of the line may have been left out.
            continue;
        }
        const Unit unit = ahead_.front();
        ahead_.pop_front();
        if (const std::optional<EditKey> key = key_of(unit)) return key;
    }
}

StandardInputKeys::Fetched StandardInputKeys::fetch() {
    // The echo so far is shown before a read that may block, and the
    // terminal goes on answering signals while it does.
    while (!input_.has_buffered()) {
        const std::optional<KeyEvent> key = console_.wait_for_input(input_.fd());
        if (!key) break;
        if (classify_key(*key).action == KeyAction::break_input) return {std::nullopt, true};
    }
    return {input_.read_byte()};
}

bool StandardInputKeys::spell_line() {
    std::string bytes(1, static_cast<char>(ahead_.front().code));
    for (;;) {
        const Fetched fetched = fetch();
        if (fetched.broke) return false;
        if (!fetched.byte) break;
        ahead_.push_back({*fetched.byte});
        if (*fetched.byte == control::carriage_return || *fetched.byte == control::line_feed) break;
        if (bytes.size() == max_spelled) return true;
        bytes += static_cast<char>(*fetched.byte);
    }
    const std::optional<std::u32string> characters = decode_utf8(bytes);
    if (!characters) return true;
    std::deque<Unit> spelled;
    for (const char32_t ch : *characters) {
        // 253, which the keyboard never delivers, is left out as typed.
        const std::optional<std::uint8_t> code = typed_character(ch);
        if (ch < 0x80) {
            spelled.push_back({static_cast<unsigned char>(ch)});
        } else if (code && *code != 253) {
            spelled.push_back({*code, true});
        } else {
            note_untypable(rt_, lines_ended_ + 1, secret_ ? std::nullopt : std::optional<char32_t>(ch));
        }
    }
    // A line whose every character was left out still holds bytes.
    after_cr_ = false;
    within_line_ = true;
    ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(bytes.size()));
    ahead_.insert(ahead_.begin(), spelled.begin(), spelled.end());
    return true;
}

std::optional<EditKey> StandardInputKeys::key_of(Unit unit) {
    const unsigned char byte = unit.code;
    const bool after_cr = std::exchange(after_cr_, !unit.spelled && byte == control::carriage_return);
    if (unit.spelled) {
        within_line_ = true;
        return EditKey{KeyAction::character, byte};
    }
    // Text files here end lines with LF: an LF ends the line like CR, and the
    // LF of a CR LF belongs to the line end already made.
    const bool line_end = byte == control::carriage_return || byte == control::line_feed;
    if (byte == control::line_feed && after_cr) return std::nullopt;
    within_line_ = !line_end;
    if (line_end) {
        ++lines_ended_;
        return EditKey{KeyAction::enter};
    }
    // Each byte is the key with that character code, except these; byte
    // 253, which the keyboard never delivers, is a character.
    switch (byte) {
        case 0: return EditKey{KeyAction::character, 254};
        case 254: return EditKey{KeyAction::bell};
        default: return classify_key({byte, 0});
    }
}

}  // namespace console
