#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host {

// Key strings from the terminal's description, by terminfo capability name.
using KeyStrings = std::map<std::string, std::string>;

// The keys a terminal names, before they are given PC codes. f1 to f12 are
// consecutive.
enum class TerminalKey : std::uint8_t {
    up, down, left, right, home, end, page_up, page_down, insert, del, shift_tab, backspace,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

// F1 to F12 by number.
constexpr TerminalKey function_key(int n) {
    return static_cast<TerminalKey>(static_cast<int>(TerminalKey::f1) + n - 1);
}

// Modifier bits as xterm numbers them: its parameter is 1 plus these.
namespace modifier {
constexpr int shift = 1;
constexpr int alt = 2;
constexpr int ctrl = 4;
constexpr int meta = 8;
}  // namespace modifier

// A key with the modifiers held down.
struct KeyPress {
    TerminalKey key;
    int modifiers = 0;
};

// A capability that names a key.
struct KeyCapability {
    std::string name;
    KeyPress press;
};

// The capabilities the key decoder understands. Function keys are taken only
// as kf1 to kf12: what kf13 and up mean differs between terminals (Shift-F1
// for xterm, Shift-F3 for the Linux console and rxvt), so the decoder reads
// modified function keys from their sequences instead.
const std::vector<KeyCapability>& key_capabilities();

// Reads the key capabilities with tigetstr; setupterm must have been called.
// Absent and cancelled capabilities are left out.
KeyStrings load_key_strings();

}  // namespace host
