#include "console/key_table.h"

namespace console {
namespace {

bool in(std::uint8_t scan, int first, int last) { return scan >= first && scan <= last; }

KeyAction extended_action(std::uint8_t scan) {
    switch (scan) {
        case 0: return KeyAction::break_input;  // Ctrl-Break
        case 71: return KeyAction::home;
        case 75: return KeyAction::left;
        case 77: return KeyAction::right;
        case 79: return KeyAction::end;
        case 82: return KeyAction::toggle_insert;
        case 83: return KeyAction::delete_char;
        case 115: return KeyAction::word_left;
        case 116: return KeyAction::word_right;
        case 117: return KeyAction::erase_to_end;
        // Up, Down, PgUp, PgDn, Ctrl-Home, Ctrl-PgUp, Ctrl-PgDn, Ctrl-PrtSc, Shift-Tab, Ctrl-2.
        case 72: case 80: case 73: case 81: case 119: case 132: case 118: case 114: case 15: case 3:
            return KeyAction::bell;
        default: break;
    }
    if (in(scan, 59, 68) || scan == 133 || scan == 134) return KeyAction::ignore;  // F1 to F12
    // Alt with a letter, a digit, minus or equals; Shift, Ctrl or Alt with a function key.
    if (in(scan, 16, 25) || in(scan, 30, 38) || in(scan, 44, 50) || in(scan, 120, 131) || in(scan, 84, 113) ||
        in(scan, 135, 140)) {
        return KeyAction::bell;
    }
    return KeyAction::ignore;
}

}  // namespace

EditKey classify_key(KeyEvent key) {
    if (key.code == 0) return {extended_action(key.scan)};
    switch (key.code) {
        case 2: return {KeyAction::word_left};
        case 3: return {KeyAction::break_input};
        case 5: return {KeyAction::erase_to_end};
        case 6: return {KeyAction::word_right};
        case 7: case 12: case 30: case 31: return {KeyAction::bell};
        case 8: return {KeyAction::backspace};
        case 9: return {KeyAction::tab};
        case 10: return {KeyAction::ctrl_enter};
        case 11: return {KeyAction::home};
        case 13: return {KeyAction::enter};
        case 14: return {KeyAction::end};
        case 18: return {KeyAction::toggle_insert};
        case 20: return {KeyAction::key_line};
        case 21: case 27: return {KeyAction::erase_line};
        case 28: return {KeyAction::right};
        case 29: return {KeyAction::left};
        default: return {KeyAction::character, key.code};
    }
}

}  // namespace console
