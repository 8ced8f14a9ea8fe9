#include "host/system_services.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace host {

void SystemServices::pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

void SystemServices::write_standard_error(std::string_view line) {
    // A reader that has gone, or a file past the file-size limit, loses the
    // line, not the exit status: SIGPIPE and SIGXFSZ are held while it is
    // written and dropped when the write raised them.
    sigset_t write_signals;
    sigset_t previous;
    sigemptyset(&write_signals);
    sigaddset(&write_signals, SIGPIPE);
    sigaddset(&write_signals, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &write_signals, &previous);
    // The line and its end in one write, so that no other writer's bytes come between.
    const std::string text = std::string(line) + "\n";
    std::string_view rest(text);
    while (!rest.empty()) {
        const ssize_t n = ::write(2, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // Whatever the write raised is dropped with the line.
    const timespec at_once{};
    while (sigtimedwait(&write_signals, nullptr, &at_once) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace host
