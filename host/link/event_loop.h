#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "console/screen_types.h"
#include "host/input/key_decoder.h"
#include "host/link/link.h"
#include "host/process/signals.h"

namespace host {

// The one place the run waits: one poll of the link, the signals' self-pipe
// and, while a line is read from it, standard input, up to one deadline (the
// caller's, the end of a key sequence begun, the owner's own); the link's
// bytes decoded into the one key queue. Keys are waiting when that queue is
// not empty. The signals noted are looked at only when the wait finds the
// self-pipe readable (or a write's look at the endings left the events
// behind): a key's way asks nothing of them.
class EventLoop : private signals::Receiver {
public:
    using Clock = std::chrono::steady_clock;
    using Deadline = Clock::time_point;

    // What the loop's owner does with the events it finds.
    class Events {
    public:
        // A relayed signal other than SIGINT, which comes as Ctrl-Break in
        // the key queue, and SIGWINCH, which comes as resized(). An ending
        // signal ends the run here; SIGHUP also stands for a link whose
        // caller has gone.
        virtual void signal(int sig) = 0;
        // The caller's window changed its size or asks to be drawn again.
        virtual void resized() {}
        // The owner's own deadline, and what is done when it has passed.
        virtual Deadline due() const { return Deadline::max(); }
        virtual void on_due() {}

    protected:
        ~Events() = default;
    };

    // What ended a wait.
    enum class Woken { key, input, deadline };

    // Keys from `link` decoded by `decoder` (neither without a terminal); a
    // key sequence begun counts as typed `escape_delay` after its last byte.
    EventLoop(Link* link, KeyDecoder* decoder, std::chrono::milliseconds escape_delay, Events& events);

    bool keys_waiting() const { return !keys_.empty(); }
    // The oldest key waiting, none when none is; asks the system nothing.
    std::optional<console::KeyEvent> take_key();
    // Drops every key typed so far, those the terminal still holds too.
    void drop_keys();
    // Counts a look at the keys waiting that asks the system nothing; true
    // for every looks_between_polls-th of a run of them with no wait between,
    // which is to poll once after all, so that keys still in the link are
    // found.
    bool count_look() { return ++looks_since_poll_ >= looks_between_polls; }

    // Waits until `deadline` passes, `input` (when not -1) can be read or,
    // with `for_keys`, a key is waiting. Acts on signals meanwhile: SIGINT as
    // Ctrl-Break in the key queue, SIGWINCH as resized(), the rest through
    // signal().
    Woken wait(Deadline deadline, int input, bool for_keys);

    // Acts on an ending signal noted, leaving the events for the next wait:
    // for a write that the self-pipe interrupted, and before the run's own end.
    void act_on_endings();
    // The signals' self-pipe, which a write's wait for room watches too.
    int signal_pipe() const { return signal_pipe_; }

private:
    struct Ready {
        bool link_read = false;
        bool input = false;
        bool signal_pipe = false;
    };
    void relayed(int sig) override;
    void act_on_signals();
    // The key wait: one poll, up to `until`; the link is read only when the
    // poll reports it readable, in one read of what is there. No read waits
    // in the kernel: the kernel checks job control when a read starts, so a
    // read already waiting would go on taking keys after the session leader
    // (a shell, a board) took the terminal back with tcsetpgrp, while a read
    // that starts once the poll has reported bytes stops the process on
    // SIGTTIN and leaves the keys to the foreground job. A typed key costs
    // the poll, its read and the echo's write. The self-pipe counts as ready
    // when a signal interrupted the poll: its handler has noted it.
    Ready poll_once(Deadline until, int input);
    // One read of the link into the key queue; false when it brought none.
    bool read_link();
    void check_escape();

    Link* link_;
    KeyDecoder* decoder_;
    std::chrono::milliseconds escape_delay_;
    Events& events_;
    // Made before the loop by the signals' take-over, gone after it.
    const int signal_pipe_;
    // The events left noted by act_on_endings, which emptied the self-pipe.
    bool events_left_ = false;
    std::deque<console::KeyEvent> keys_;
    Deadline last_byte_{};
    static constexpr int looks_between_polls = 64;
    int looks_since_poll_ = 0;
};

}  // namespace host
