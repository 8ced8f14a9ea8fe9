#pragma once

#include "console/terminal.h"

namespace host {

// The console's stand-in when the process has no terminal: nothing is shown,
// and since no key can ever be typed, every request for keys is answered with
// Enter so that nothing waits for ever.
class HeadlessTerminal final : public console::Terminal {
public:
    void present(const console::Frame&, console::Moment) override {}
    void collect_keys(std::deque<console::KeyEvent>& queue, bool) override { queue.push_back({13, 28}); }
    void bell() override {}
    void release(const console::Frame&) override {}
};

}  // namespace host
