#pragma once

#include <deque>

#include "console/frame.h"
#include "console/screen_types.h"

namespace console {

// Where a presented frame stands in the run.
enum class Moment {
    // The next operation may replace it at once.
    passing,
    // The console waits next (for a key or for input), or it has written
    // standard output, which the reports that end a run use.
    standing,
};

// The display and keyboard behind the console, provided by the host.
//
// The console presents every state it reaches, and pacing is the terminal's
// alone: a standing frame is drawn at once; of the passing ones the terminal
// decides which are seen and for how long, from whether input is waiting
// (the tty terminal's rule is in host/pacing.h).
class Terminal {
public:
    virtual ~Terminal() = default;

    virtual void present(const Frame& frame, Moment moment) = 0;

    // Move keys typed so far into `queue`, oldest first: all of them, or only
    // some, so that the terminal knows what input is still waiting; with
    // `wait`, block until there is at least one.
    virtual void collect_keys(std::deque<KeyEvent>& queue, bool wait) = 0;

    virtual void bell() = 0;

    // Whether `fd` can be read without blocking. With `wait`, blocks until it
    // can, meanwhile going on with the terminal's own events (signals,
    // resizes); keys typed meanwhile wait for collect_keys. By default the
    // answer is yes and the read itself blocks.
    virtual bool readable(int fd, bool wait) {
        (void)fd;
        (void)wait;
        return true;
    }

    // The run is over: `frame` shown, the cursor as it was found, the display
    // handed back.
    virtual void release(const Frame& frame) = 0;
};

}  // namespace console
