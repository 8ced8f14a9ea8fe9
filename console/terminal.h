#pragma once

#include <chrono>
#include <optional>
#include <span>

#include "console/frame.h"
#include "console/screen_types.h"

namespace console {

// Where a presented frame stands in the run.
enum class Moment {
    // The next operation may replace it at once.
    passing,
    // It is to be seen: shown for one display refresh before the next
    // replaces it (the title's spinner frames).
    held,
    // The console waits next (for a key or for input), or it has written
    // standard output, which the reports that end a run use.
    standing,
};

// What comes with a presented frame.
struct Presentation {
    Moment moment;
    // The cells changed since the frame presented before.
    const CellSet& changed;
    // Each cell of `changed` once, as the frame presented before had it.
    std::span<const CellBefore> overwritten;
    // A read to come takes the keys waiting (line input, the title's poll),
    // so the states passed while they wait may go unseen.
    bool read_takes_keys;
};

// The display and keyboard behind the console, provided by the host.
//
// The console presents every state it reaches, and pacing is the terminal's
// alone: a standing frame is drawn at once; of the passing ones the terminal
// decides which are seen and for how long (the tty terminal's rule is in
// host/output/pacing.h).
class Terminal {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    // A wait that ends at once, and one without a limit.
    static constexpr Deadline now = Deadline::min();
    static constexpr Deadline never = Deadline::max();

    // What a wait came to: the oldest key typed and not yet taken, or else
    // whether the input waited for can be read; neither at the deadline.
    struct Wake {
        std::optional<KeyEvent> key;
        bool input_ready = false;
    };

    virtual ~Terminal() = default;

    // `frame` is the console's own, which lives as long as the console and
    // moves on with it.
    virtual void present(const Frame& frame, const Presentation& presentation) = 0;
    virtual void bell() = 0;

    // Waits until a key is typed, `input` (a descriptor, when not -1) can
    // be read, or `deadline` passes; a key already typed is answered at once.
    // Meanwhile the terminal goes on with its own events (signals, resizes).
    virtual Wake wait(Deadline deadline, int input = -1) = 0;

    // Drops every key typed so far.
    virtual void drop_keys() = 0;

    // The run is over: `frame` shown, the cursor as it was found, the display
    // handed back.
    virtual void release(const Frame& frame) = 0;
};

}  // namespace console
