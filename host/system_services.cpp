#include "host/system_services.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "host/signals.h"

namespace host {

void SystemServices::take_over() { signals::take_over(); }

void SystemServices::give_back() { signals::give_back(); }

void SystemServices::pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

void SystemServices::write_standard_error(std::string_view line) {
    // A reader that has gone loses the line, not the exit status: SIGPIPE is
    // held while it is written and dropped when the write raised it.
    sigset_t pipe_signal;
    sigset_t previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    // The line and its end in one write, so that no other writer's bytes come between.
    const std::string text = std::string(line) + "\n";
    std::string_view rest(text);
    while (!rest.empty()) {
        const ssize_t n = ::write(2, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE) {
            const timespec at_once{};
            sigtimedwait(&pipe_signal, nullptr, &at_once);
        }
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace host
