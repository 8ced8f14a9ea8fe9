#pragma once

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_types.h"
#include "host/input/key_strings.h"
#include "host/input/terminal_reply.h"

namespace host {

// Turns the bytes a terminal sends into PC keystrokes.
//
// Ordinary keys carry their character code and scan code 0. Extended keys
// come from the terminal's key strings and from the sequences xterm, the
// Linux console, rxvt and PuTTY send, modifiers included; a key the PC
// keyboard table lacks (Ctrl-Up, Alt-Left, Alt with punctuation) is dropped
// here, as is every unknown escape sequence, whole. Esc followed by a key is
// Alt with that key. Byte 0 (Ctrl-2, Ctrl-@) is the extended key with scan 3.
// Bytes 8 (Ctrl-H) and 127 (DEL) are both Backspace, code 8, unless the
// terminal's Delete key sends 127 (its kdch1): then 127 is Delete. The PC's
// Ctrl-Backspace, code 127, never comes from a key. Typed characters are taken as UTF-8
// (or as code-page-437 bytes) and become their code-page-437 code; those the
// code page lacks, and pictures whose codes are control codes (a heart is
// code 3, Ctrl-C), are dropped. A NUL or LF right after a CR is the rest of
// that Enter, as telnet sends it. No terminal input stands for Ctrl-Break.
//
// What a terminal says of its own is never a key: string controls (OSC, DCS,
// APC, PM, SOS: Esc and one of ] P _ ^ X) are dropped through their ST or
// BEL, or up to a CAN, a SUB or an Esc that does not begin their ST; of a
// string longer than 4 KiB nothing is kept. Esc P and Esc X are Alt-P and
// Alt-X unless a byte of 0x20 to 0x3F (a digit, a blank, punctuation) comes
// with them, as a terminal's DCS does. X10 mouse reports (Esc [ M and
// three bytes) are dropped whole, unless the terminal names Esc [ M as a key.
// The decoder takes no 8-bit C1 controls: a byte of 128 or more is a
// character. The replies to the program's own questions are kept for
// take_reply while they are expected; every other reply is dropped.
//
// In doorway mode a NUL and the byte after it are the PC's extended key of
// that scan code (dropped when the keyboard table lacks it), also right after
// a CR: CR NUL is no longer one Enter.
class KeyDecoder {
public:
    // `utf8`: the locale's character set is UTF-8 (else bytes >= 128 are
    // taken as code-page-437 codes directly).
    KeyDecoder(const KeyStrings& strings, bool utf8);

    // Decodes bytes as they arrive; complete keys are appended to `out`.
    void feed(std::string_view bytes, std::deque<console::KeyEvent>& out);

    // True while the bytes so far could still begin a longer sequence, or a
    // terminal's reply or report has begun and not ended.
    bool has_partial() const { return state_ != State::ground; }

    // No more bytes came in time: what is partial counts as typed (a lone Esc
    // is Esc, Esc and O is Alt-O) or, if it is a cut-off sequence, is dropped.
    // A reply or report begun (a string control, a mouse report, a control
    // sequence with a private marker) waits report_patience times for more
    // before it is dropped, so that one split across reads never turns into
    // keys; it stays partial meanwhile.
    void timeout(std::deque<console::KeyEvent>& out);
    static constexpr int report_patience = 4;

    // Replies to `question` are kept from now on, until stop_expecting.
    void expect(Question question) { expected_[static_cast<std::size_t>(question)] = true; }
    void stop_expecting(Question question) { expected_[static_cast<std::size_t>(question)] = false; }
    // The oldest reply kept, none when none is.
    std::optional<TerminalReply> take_reply();

    // Doorway mode, from when the terminal has been switched to it.
    void set_doorway(bool on) { doorway_ = on; }

private:
    enum class State {
        ground, utf8, escape, escape_escape, csi, csi_bracket, ss3,
        string_start,   // Esc P or Esc X: a string, or Alt-P or Alt-X
        string, string_escape, mouse,
        doorway_scan,   // a NUL in doorway mode: its scan code follows
    };

    void take(unsigned char byte, std::deque<console::KeyEvent>& out);
    void take_in_sequence(unsigned char byte, std::deque<console::KeyEvent>& out);
    void take_utf8(unsigned char byte, std::deque<console::KeyEvent>& out);
    void start_utf8(unsigned char lead, bool with_alt);
    void escape_pair(unsigned char byte, std::deque<console::KeyEvent>& out);
    void append(unsigned char byte);
    void finish_sequence(std::deque<console::KeyEvent>& out);
    void finish_string();
    void keep(const TerminalReply& reply);
    bool is_report() const;
    std::optional<console::KeyEvent> sequence_key() const;
    void flush(std::deque<console::KeyEvent>& out);
    void reset();

    std::map<std::string, KeyPress> sequences_;  // the terminal's own key strings
    bool delete_is_127_ = false;  // the terminal's Delete key sends byte 127
    bool utf8_;
    bool after_cr_ = false;  // the last byte was a CR taken as Enter
    bool doorway_ = false;
    int timeouts_ = 0;  // waits run out since the last byte
    std::array<bool, 2> expected_{};  // by Question
    std::deque<TerminalReply> replies_;

    State state_ = State::ground;
    std::string sequence_;   // the escape sequence or string so far, from its Esc
    bool overlong_ = false;  // sequence_ outgrew its limit and is dropped at its end
    bool alt_ = false;       // an Esc came before the sequence or character
    char32_t code_point_ = 0;
    int utf8_remaining_ = 0;
    char32_t utf8_minimum_ = 0;
};

}  // namespace host
