#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "host/process/door_limits.h"
#include "host/link/event_loop.h"
#include "host/input/key_decoder.h"
#include "host/output/line_pace.h"
#include "host/output/pacing.h"
#include "host/output/renderer.h"
#include "host/process/signals.h"
#include "host/output/terminal_caps.h"
#include "host/output/terminal_questions.h"
#include "host/link/link.h"

namespace host {

// Thrown out of the terminal while it waits for the caller when a door's limit
// ends the run: the terminal is given back by then; `line` is standard
// error's for the limit.
struct DoorClosed {
    std::string line;
};

// The console shown over a link (host/link/link.h: the terminal, or a caller's
// socket) and its keys read from it. Which states are drawn, and which are
// held for a refresh, the Pacer decides (host/output/pacing.h); keys, signals and
// every wait go through the EventLoop (host/link/event_loop.h).
class TtyTerminal final : public console::Terminal, private EventLoop::Events {
public:
    // How the caller's terminal is spoken to: what it understands, how long
    // a key's bytes may take, how fast the title's frames may go to it (none:
    // no line between, nothing to pace them to).
    struct Speech {
        TerminalCaps caps;
        std::chrono::milliseconds escape_delay;
        std::optional<LinePace> pace;
    };
    // What a terminal of the program's own is spoken to in: terminfo's
    // description of it for TERM, the escape delay for this login, no pace.
    static Speech own_terminal(const Link& link);
    // What a door's caller's terminal is spoken to in, over a socket or a
    // board's terminal: the ANSI-BBS terminal in `charset` whatever TERM
    // says, the escape delay of a remote login, the line's `pace`.
    static Speech in_door(Charset charset, LinePace pace);

    // The console on `link`, set up for the run (a terminal's raw input), the
    // signals taken over before (host/process/signals.h); draws nothing. When the link
    // cannot be set up, no terminal and the error, the link untouched.
    struct Opening {
        std::unique_ptr<TtyTerminal> terminal;
        int error = 0;
    };
    static Opening open(std::unique_ptr<Link> link, Speech speech);
    ~TtyTerminal() override;

    // Door mode, before the first frame. The door's limits on the caller run
    // from now on (host/process/door_limits.h) while the console waits for a key: the
    // warning stands over the last row with the bell; at a limit the terminal
    // is given back and DoorClosed thrown, which ends the run.
    void enter_door(const DoorLimits::Settings& limits);

    void present(const console::Frame& frame, const console::Presentation& presentation) override;
    void bell() override;
    Wake wait(Deadline deadline, int input) override;
    void drop_keys() override;
    void release(const console::Frame& frame) override;

private:
    TtyTerminal(std::unique_ptr<Link> link, Speech speech);

    // Draws `frame`; `title_frame`: one that the line's pace may keep back.
    void draw(const console::Frame& frame, bool title_frame = false);
    void write(std::string_view bytes);
    // Holds the frame just drawn for a display refresh: the pace of every
    // state that is to be seen, the title's spinner frames among them. With
    // `until_a_key` (a read takes the keys), a key typed ends the hold.
    void hold_for_a_refresh(bool until_a_key);
    void signal(int sig) override;
    void resized() override;
    Deadline due() const override;
    void on_due() override;
    Deadline repaint_at() const;
    // The door's limits while the console waits for the caller.
    void act_on_limits();
    void show_overlay(std::string text);
    // What the terminal's replies to the questions bring, while they count.
    void take_answers();
    // The title's end, the first key once they are asked: the replies taken
    // so far count, later ones are dropped, and nothing asks them again.
    void end_questions();
    [[noreturn]] void close_door(DoorLimits::Limit limit);
    // The whole screen drawn again, as the terminal's size and content may
    // have changed.
    void repaint();
    // The renderer set to draw everything anew, at the terminal's size now.
    void start_repaint();
    void suspend();
    [[noreturn]] void end_run(int sig);
    // Hands the terminal back with `last` shown (nothing drawn, when no frame
    // has been yet).
    void hand_back(const console::Frame& last);
    void write_last_frame(const console::Frame& last);

    std::unique_ptr<Link> link_;
    TerminalCaps caps_;
    std::optional<LinePace> pace_;
    Renderer renderer_;
    KeyDecoder decoder_;
    // From the start to the title's end (end_questions).
    std::optional<TerminalQuestions> questions_;
    Pacer pacer_;
    EventLoop loop_;
    // The cells the console changed since the last frame drawn.
    console::CellSet undrawn_;
    std::chrono::steady_clock::time_point last_repaint_;
    // A repaint asked for and held back until a refresh after the last.
    bool repaint_due_ = false;
    std::optional<DoorLimits> limits_;
    // The console waits for the caller (a key, input, the title's hold).
    bool awaiting_caller_ = false;
    bool drawn_ = false;
    bool released_ = false;
    // From the set-up to the release; last, so that it ends first.
    std::optional<signals::LoopTakesSignals> loop_takes_signals_;
};

}  // namespace host
