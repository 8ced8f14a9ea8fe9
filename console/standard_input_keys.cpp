#include "console/standard_input_keys.h"

#include <utility>

#include "console/input_notes.h"
#include "console/pc_keys.h"

namespace console {

StandardInputKeys::StandardInputKeys(TextConsole& console, runtime::RunTime& rt)
    : console_(console), rt_(rt), input_(rt.standard_input()) {}

std::optional<EditKey> StandardInputKeys::waiting_key() {
    if (!input_.has_buffered() && !console_.input_waiting(input_.fd())) return std::nullopt;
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
    while (const std::optional<unsigned char> byte = input_.read_byte()) key_of(*byte);
    const std::size_t lines = lines_ended_ + (within_line_ ? 1 : 0) - (first - 1);
    if (lines > 0) console::note_unread_lines(rt_, first, lines);
}

std::optional<EditKey> StandardInputKeys::read() {
    for (;;) {
        // The echo so far is shown before a read that may block, and the
        // terminal goes on answering signals while it does.
        if (!input_.has_buffered()) {
            if (const std::optional<KeyEvent> key = console_.wait_for_input(input_.fd())) {
                const EditKey typed = classify_key(*key);
                if (typed.action == KeyAction::break_input) return typed;
                continue;
            }
        }
        const std::optional<unsigned char> byte = input_.read_byte();
        if (!byte) return std::nullopt;
        if (const std::optional<EditKey> key = key_of(*byte)) return key;
    }
}

std::optional<EditKey> StandardInputKeys::key_of(unsigned char byte) {
    const bool after_cr = std::exchange(after_cr_, byte == control::carriage_return);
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
