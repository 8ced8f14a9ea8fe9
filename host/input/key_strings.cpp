/*
 * Pairs terminfo capability names with the keys and modifiers they stand for, then looks each name
 * up in the terminal description that is loaded. The table is built on first use and shared by
 * later calls, while each load fills a new map holding just the capabilities the terminal has.
 */
#include "host/input/key_strings.h"

#include <term.h>

#include <utility>

namespace host {
namespace {

std::vector<KeyCapability> make_capabilities() {
    std::vector<KeyCapability> caps = {
        {"kcuu1", {TerminalKey::up}},        {"kcud1", {TerminalKey::down}},
        {"kcub1", {TerminalKey::left}},      {"kcuf1", {TerminalKey::right}},
        {"khome", {TerminalKey::home}},      {"kend", {TerminalKey::end}},
        {"kpp", {TerminalKey::page_up}},     {"knp", {TerminalKey::page_down}},
        {"kich1", {TerminalKey::insert}},    {"kdch1", {TerminalKey::del}},
        {"kcbt", {TerminalKey::shift_tab}},   {"kbs", {TerminalKey::backspace}},
    };
    for (int n = 1; n <= 12; ++n) {
        caps.push_back({"kf" + std::to_string(n), {function_key(n)}});
    }
    // Extended names: no suffix is Shift; the digit is xterm's modifier parameter.
    const std::pair<const char*, TerminalKey> modified[] = {
        {"kUP", TerminalKey::up},     {"kDN", TerminalKey::down},      {"kLFT", TerminalKey::left},
        {"kRIT", TerminalKey::right}, {"kHOM", TerminalKey::home},     {"kEND", TerminalKey::end},
        {"kPRV", TerminalKey::page_up}, {"kNXT", TerminalKey::page_down}, {"kIC", TerminalKey::insert},
        {"kDC", TerminalKey::del},
    };
    for (const auto& [name, key] : modified) {
        caps.push_back({name, {key, modifier::shift}});
        for (int parameter = 3; parameter <= 7; ++parameter) {
            // The parameter is 1 plus the modifier bits, so taking 1 off gives the bits: kUP3
            // becomes 2, Alt; kUP5 becomes 4, Ctrl; kUP7 becomes 6, Alt with Ctrl.
            caps.push_back({name + std::to_string(parameter), {key, parameter - 1}});
        }
    }
    return caps;
}

}  // namespace

const std::vector<KeyCapability>& key_capabilities() {
    static const std::vector<KeyCapability> caps = make_capabilities();
    return caps;
}

KeyStrings load_key_strings() {
    KeyStrings strings;
    for (const KeyCapability& cap : key_capabilities()) {
        const char* value = tigetstr(cap.name.c_str());
        // tigetstr gives null for an absent or cancelled capability and -1 for a name it does not
        // know as a string; neither points to text that could be copied.
        if (value == nullptr || value == reinterpret_cast<const char*>(-1)) continue;
        strings.emplace(cap.name, value);
    }
    return strings;
}

}  // namespace host
