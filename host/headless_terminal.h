#pragma once

#include "console/terminal.h"

namespace host {

// The console's stand-in when the process has no terminal: nothing is shown,
// and no key can ever be typed. One Enter stands typed at the start, so that
// the title screen passes, and every wait for a key is answered with Enter,
// so that nothing waits for ever; dropping the keys typed so far ends.
class HeadlessTerminal final : public console::Terminal {
public:
    void present(const console::Frame&, console::Moment) override {}
    void collect_keys(std::deque<console::KeyEvent>& queue, bool wait) override {
        if (!wait && !enter_typed_) return;
        enter_typed_ = false;
        queue.push_back({13, 28});
    }
    void bell() override {}
    void release(const console::Frame&) override {}

private:
    bool enter_typed_ = true;
};

}  // namespace host
