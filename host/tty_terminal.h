#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "host/key_decoder.h"
#include "host/renderer.h"
#include "host/terminal_caps.h"
#include "host/tty.h"

namespace host {

// The console shown on the controlling terminal and its keys read from it.
//
// Pacing: present(hold = false) draws at once. present(hold = true) draws a
// small change at once and then sleeps until one display refresh has passed,
// so that every state of a cell stays visible for a refresh (keys typed
// meanwhile wait in the tty); a bulk change (a whole screen being drawn) is
// not drawn then at all, and the next present shows where it ended.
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

    void present(const console::TextConsole& console, bool hold) override;
    void collect_keys(std::deque<console::KeyEvent>& queue, bool wait) override;
    void bell() override;
    void wait_readable(int fd) override;
    void release(const console::TextConsole& console) override;

private:
    explicit TtyTerminal(std::unique_ptr<Tty> tty);

    void draw(const Frame& frame);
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
    // The last frame drawn, and the last one presented (drawn or not).
    Frame last_;
    Frame presented_;
    std::deque<console::KeyEvent> keys_;
    std::vector<int> signals_;
    std::chrono::steady_clock::time_point last_draw_;
    std::chrono::steady_clock::time_point last_byte_;
    bool drawn_ = false;
    bool released_ = false;
};

}  // namespace host
