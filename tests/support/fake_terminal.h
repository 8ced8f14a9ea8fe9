#pragma once

#include <poll.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/frame.h"
#include "console/terminal.h"

namespace testing_support {

// The terminal of the in-process tests: it hands out scripted keys, lets a
// test watch every frame presented, and counts what the console asked of it.
class FakeTerminal : public console::Terminal {
public:
    // Keys typed later, all at once, while the console waits for a key;
    // `before` runs as they are typed.
    struct Burst {
        std::vector<console::KeyEvent> keys;
        std::function<void()> before;
    };
    struct Wait {
        bool visible;
        console::CursorShape shape;
        console::CursorPosition cursor;
    };

    // Keys waiting already: the console's next look at the keyboard takes them.
    std::deque<console::KeyEvent> typed;
    // Once `typed` is empty, one burst for each wait for a key.
    std::deque<Burst> bursts;
    // Looks at the keyboard that find nothing, before `typed` is there.
    int idle_looks = 0;
    // Sees every frame presented.
    std::function<void(const console::Frame&, console::Moment)> watch;

    console::Frame shown;  // the last frame presented
    std::vector<Wait> waits;  // the cursor at each scripted wait for a key
    // Waits after the script has run out (the exit pause), answered with Enter.
    int unscripted_waits = 0;
    int bells = 0;
    bool released = false;

    void type(std::initializer_list<console::KeyEvent> keys) { typed.insert(typed.end(), keys); }
    void type_text(std::string_view text) {
        for (const char c : text) typed.push_back({static_cast<std::uint8_t>(c), 0});
    }
    // The keys typed so far come one at a time instead, each once the console waits.
    void one_key_per_wait() {
        for (const console::KeyEvent key : typed) bursts.push_back({{key}, {}});
        typed.clear();
    }

    void present(const console::Frame& frame, const console::Presentation& presentation) override {
        shown = frame;
        if (watch) watch(frame, presentation.moment);
    }
    // Redirected input in the tests is a file, readable at once.
    Wake wait(Deadline deadline, int input) override {
        if (deadline == now && idle_looks > 0) {
            --idle_looks;
            return {};
        }
        if (typed.empty() && input >= 0) {
            if (ready(input)) return {std::nullopt, true};
            if (deadline == now) return {};
            throw std::logic_error("waited for input the test did not give");
        }
        if (typed.empty() && deadline != now) {
            if (bursts.empty()) {
                ++unscripted_waits;
                return {console::enter_key, false};
            }
            waits.push_back({shown.cursor_visible, shown.cursor_shape, shown.cursor});
            Burst burst = std::move(bursts.front());
            bursts.pop_front();
            if (burst.before) burst.before();
            typed.insert(typed.end(), burst.keys.begin(), burst.keys.end());
        }
        if (typed.empty()) return {};
        const console::KeyEvent key = typed.front();
        typed.pop_front();
        return {key, false};
    }
    void drop_keys() override { typed.clear(); }
    void bell() override { ++bells; }
    void release(const console::Frame& frame) override {
        shown = frame;
        released = true;
    }

private:
    static bool ready(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
};

}  // namespace testing_support
