#pragma once

#include <cstdint>

#include "console/screen_types.h"

namespace console {

// What a key does in the line editor.
enum class KeyAction {
    character,      // enters `byte`
    enter,          // ends the line
    ctrl_enter,     // nothing but insert mode off
    backspace,
    delete_char,
    left,
    right,
    word_left,
    word_right,
    home,
    end,
    erase_to_end,
    erase_line,
    toggle_insert,
    tab,
    key_line,       // switches the function-key line
    break_input,    // Ctrl-C, Ctrl-Break
    bell,
    ignore,         // function keys, and keys the table does not know
};

struct EditKey {
    KeyAction action;
    std::uint8_t byte = 0;
    bool operator==(const EditKey&) const = default;
};

// The line editor's key table. The console's read_key has already dropped
// code 253 and the extended keys it does not know; code 253 here is a
// character (redirected standard input enters it).
EditKey classify_key(KeyEvent key);

}  // namespace console
