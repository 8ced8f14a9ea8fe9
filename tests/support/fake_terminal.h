#pragma once

#include <deque>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "console/text_console.h"

namespace testing_support {

// A terminal that hands out scripted keys and counts what the console asked of it.
class FakeTerminal : public console::Terminal {
public:
    std::deque<console::KeyEvent> typed;  // keys the user will type, in order
    int bells = 0;
    int presents = 0;
    int held_presents = 0;
    bool released = false;

    void type(std::initializer_list<console::KeyEvent> keys) { typed.insert(typed.end(), keys); }
    void type_text(std::string_view text) {
        for (const char c : text) typed.push_back({static_cast<std::uint8_t>(c), 0});
    }

    void present(const console::TextConsole&, bool hold) override {
        ++presents;
        if (hold) ++held_presents;
    }
    // Waiting with nothing left to type would hang a test: fail it instead.
    void collect_keys(std::deque<console::KeyEvent>& queue, bool wait) override {
        if (wait && typed.empty()) throw std::logic_error("the test typed no further key");
        queue.insert(queue.end(), typed.begin(), typed.end());
        typed.clear();
    }
    void bell() override { ++bells; }
    void release(const console::TextConsole&) override { released = true; }
};

}  // namespace testing_support
