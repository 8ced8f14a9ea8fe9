#include "console/key_source.h"

#include "console/pc_keys.h"

namespace console {

std::optional<EditKey> KeyboardKeys::waiting_key() {
    const std::optional<KeyEvent> key = console_.read_key(false);
    if (!key) return std::nullopt;
    return classify_key(*key);
}

std::optional<EditKey> KeyboardKeys::next_key() { return classify_key(*console_.read_key(true)); }

std::optional<EditKey> StandardInputKeys::waiting_key() {
    if (!input_.has_buffered() && !console_.input_waiting(input_.fd())) return std::nullopt;
    return read();
}

std::optional<EditKey> StandardInputKeys::next_key() { return read(); }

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
        const bool after_cr = after_cr_;
        after_cr_ = *byte == control::carriage_return;
        // Each byte is the key with that character code, except these; byte
        // 253, which the keyboard never delivers, is a character.
        switch (*byte) {
            case 0: return EditKey{KeyAction::character, 254};
            case 254: return EditKey{KeyAction::bell};
            case control::line_feed:
                // Text files here end lines with LF: an LF ends the line like
                // CR, and the LF of a CR LF belongs to the line end already made.
                if (after_cr) continue;
                return EditKey{KeyAction::enter};
            default: return classify_key({*byte, 0});
        }
    }
}

}  // namespace console
