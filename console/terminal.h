#pragma once

#include <deque>

#include "console/screen_types.h"

namespace console {

class TextConsole;

// The display and keyboard behind the console, provided by the host.
class Terminal {
public:
    virtual ~Terminal() = default;

    // Show the console as it is now. With `hold`, cells of this state are about
    // to change again without a wait for a key in between, so a small change
    // must stay visible for a display refresh; bulk drawing need not be shown.
    virtual void present(const TextConsole& console, bool hold) = 0;

    // Move the keys typed so far into `queue`; with `wait`, block until there
    // is at least one.
    virtual void collect_keys(std::deque<KeyEvent>& queue, bool wait) = 0;

    virtual void bell() = 0;

    // Blocks until `fd` can be read, meanwhile going on with the terminal's own
    // events (signals, resizes); keys typed meanwhile wait for collect_keys.
    // By default it returns at once and the read itself blocks.
    virtual void wait_readable(int fd) { (void)fd; }

    // The run is over: the cursor as it was found, the display handed back.
    virtual void release(const TextConsole& console) = 0;
};

}  // namespace console
