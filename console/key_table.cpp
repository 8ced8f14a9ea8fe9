#include "console/key_table.h"

#include "console/pc_keys.h"

namespace console {
namespace {

KeyAction extended_action(std::uint8_t scan) {
    switch (scan) {
        case scan::ctrl_break: return KeyAction::break_input;
        case scan::home: return KeyAction::home;
        case scan::left: return KeyAction::left;
        case scan::right: return KeyAction::right;
        case scan::end: return KeyAction::end;
        case scan::insert: return KeyAction::toggle_insert;
        case scan::del: return KeyAction::delete_char;
        case scan::ctrl_left: return KeyAction::word_left;
        case scan::ctrl_right: return KeyAction::word_right;
        case scan::ctrl_end: return KeyAction::erase_to_end;
        case scan::up: case scan::down: case scan::page_up: case scan::page_down: case scan::ctrl_home:
        case scan::ctrl_page_up: case scan::ctrl_page_down: case scan::ctrl_print_screen: case scan::shift_tab:
        case scan::ctrl_2:
            return KeyAction::bell;
        default: break;
    }
    if (scan_in(scan, scan::f1, scan::f10) || scan == scan::f11 || scan == scan::f12) return KeyAction::ignore;
    // Alt with a letter, a digit, minus or equals; Shift, Ctrl or Alt with a function key.
    if (scan_in(scan, scan::alt_q, scan::alt_p) || scan_in(scan, scan::alt_a, scan::alt_l) ||
        scan_in(scan, scan::alt_z, scan::alt_m) || scan_in(scan, scan::alt_1, scan::alt_equals) ||
        scan_in(scan, scan::shift_f1, scan::alt_f10) || scan_in(scan, scan::shift_f11, scan::alt_f12)) {
        return KeyAction::bell;
    }
    return KeyAction::ignore;
}

}  // namespace

EditKey classify_key(KeyEvent key) {
    if (key.code == 0) return {extended_action(key.scan)};
    switch (key.code) {
        case ctrl('B'): return {KeyAction::word_left};
        case ctrl('C'): return {KeyAction::break_input};
        case ctrl('E'): return {KeyAction::erase_to_end};
        case ctrl('F'): return {KeyAction::word_right};
        case ctrl('G'): case ctrl('L'): case ctrl('^'): case ctrl('_'): return {KeyAction::bell};
        case code::backspace: return {KeyAction::backspace};
        case code::tab: return {KeyAction::tab};
        case code::ctrl_enter: return {KeyAction::ctrl_enter};
        case ctrl('K'): return {KeyAction::home};
        case code::enter: return {KeyAction::enter};
        case ctrl('N'): return {KeyAction::end};
        case ctrl('R'): return {KeyAction::toggle_insert};
        case ctrl('T'): return {KeyAction::key_line};
        case ctrl('U'): case code::escape: return {KeyAction::erase_line};
        case ctrl('\\'): return {KeyAction::right};
        case ctrl(']'): return {KeyAction::left};
        default: return {KeyAction::character, key.code};
    }
}

}  // namespace console
