#pragma once

#include "console/terminal.h"
#include "host/link/event_loop.h"
#include "host/process/signals.h"

namespace host {

// The console's stand-in when the process has no terminal: nothing is shown,
// and no key can ever be typed. One Enter stands typed at the start, so that
// the title screen passes, and every wait for a key is answered with Enter,
// so that nothing waits for ever; dropping the keys typed so far ends. A wait
// for standard input goes on answering signals: SIGINT is Ctrl-Break.
class HeadlessTerminal final : public console::Terminal, private EventLoop::Events {
public:
    void present(const console::Frame&, const console::Presentation&) override {}
    Wake wait(Deadline deadline, int input) override {
        if (input >= 0 && !loop_.keys_waiting()) {
            if (loop_.wait(deadline, input, true) == EventLoop::Woken::input) return {std::nullopt, true};
        }
        if (const std::optional<console::KeyEvent> key = loop_.take_key()) return {key, false};
        if (input >= 0 || (!enter_typed_ && deadline != never)) return {};
        enter_typed_ = false;
        return {console::enter_key, false};
    }
    void drop_keys() override {
        enter_typed_ = false;
        loop_.drop_keys();
    }
    void bell() override {}
    void release(const console::Frame&) override {}

private:
    void signal(int sig) override {
        if (!signals::is_event(sig)) signals::end_by(sig);
    }

    EventLoop loop_{nullptr, nullptr, {}, *this};
    bool enter_typed_ = true;
};

}  // namespace host
