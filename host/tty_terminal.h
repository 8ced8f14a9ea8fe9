#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "host/key_decoder.h"
#include "host/pacing.h"
#include "host/renderer.h"
#include "host/terminal_caps.h"
#include "host/tty.h"

namespace host {

// The console shown on the controlling terminal and its keys read from it.
// Which states are drawn, and which are held for a refresh, the Pacer
// decides (host/pacing.h); a hold sleeps until the refresh has passed or a
// key is typed.
class TtyTerminal final : public console::Terminal {
public:
    // The terminal, or none when the process has no controlling terminal.
    // Takes the signals over, then switches the tty to raw input; draws
    // nothing. When either cannot be done, no terminal and the error, the
    // terminal untouched.
    struct Opening {
        std::unique_ptr<TtyTerminal> terminal;
        int error = 0;
    };
    static Opening open();
    ~TtyTerminal() override;

    void present(const console::Frame& frame, console::Moment moment) override;
    void collect_keys(std::deque<console::KeyEvent>& queue, bool wait) override;
    void bell() override;
    bool readable(int fd, bool wait) override;
    void release(const console::Frame& frame) override;

private:
    explicit TtyTerminal(std::unique_ptr<Tty> tty);

    // Keys decoded and not yet collected, or bytes of them in the tty.
    bool keys_waiting();
    void draw(const console::Frame& frame);
    void write(std::string_view bytes);
    void wait_refresh();
    // Waits up to `timeout_ms` (-1: until something happens) for keys or
    // signals and takes them in.
    // `also` (when not -1) wakes the wait too.
    void pump(int timeout_ms, int also = -1);
    void read_keys();
    void check_escape_timeout();
    // Takes relayed signals in; all but the events end the run at once.
    void take_signals();
    void act_on_signals();
    void resize();
    void suspend();
    void resume();
    [[noreturn]] void end_run(int sig);
    // Hands the terminal back with the last frame shown (nothing drawn, when
    // there is none yet).
    void hand_back();

    std::unique_ptr<Tty> tty_;
    TerminalCaps caps_;
    Renderer renderer_;
    KeyDecoder decoder_;
    Pacer pacer_;
    // The last frame drawn.
    console::Frame last_;
    std::deque<console::KeyEvent> keys_;
    std::vector<int> signals_;
    std::chrono::steady_clock::time_point last_draw_;
    std::chrono::steady_clock::time_point last_byte_;
    bool drawn_ = false;
    bool released_ = false;
};

}  // namespace host
