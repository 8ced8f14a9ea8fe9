#include "bench/whole_run.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace bench {
namespace {

using namespace std::chrono_literals;

// When the program ended: its SIGCHLD, before the harness reaps it.
timespec exited_at{};
void note_exit(int) { clock_gettime(CLOCK_MONOTONIC, &exited_at); }

double ms_between(const timespec& a, const timespec& b) {
    return static_cast<double>(b.tv_sec - a.tv_sec) * 1e3 + static_cast<double>(b.tv_nsec - a.tv_nsec) / 1e6;
}

double ms_of(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

Cost run_here(const e2e::Options& options, const std::string& keys, const Probe& ready, const Probe& check) {
    struct sigaction action {};
    action.sa_handler = note_exit;
    sigaction(SIGCHLD, &action, nullptr);
    Cost cost;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    {
        e2e::Session s(options);
        if (s.wait_until([&] { return ready(s); })) {
            s.send(keys);
            const std::optional<e2e::Ending> ending = s.wait_exit(30s);
            cost.ok = ending && ending->exited(0) && check(s);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    cost.wall_ms = ms_between(start, exited_at);
    cost.cpu_ms = ms_of(usage.ru_utime) + ms_of(usage.ru_stime);
    cost.maxrss_kb = static_cast<double>(usage.ru_maxrss);
    return cost;
}

}  // namespace

bool terminal_taken(const e2e::Session& s) { return (s.modes().c_lflag & (ICANON | ECHO)) == 0; }

Cost whole_run(const e2e::Options& options, const std::string& keys, const Probe& ready, const Probe& check) {
    int report[2];
    if (pipe(report) != 0) return {};
    const pid_t runner = fork();
    if (runner < 0) return {};
    if (runner == 0) {
        ::close(report[0]);
        const Cost cost = run_here(options, keys, ready, check);
        [[maybe_unused]] const ssize_t n = ::write(report[1], &cost, sizeof cost);
        _exit(0);
    }
    ::close(report[1]);
    Cost cost;
    if (::read(report[0], &cost, sizeof cost) != sizeof cost) cost = {};
    ::close(report[0]);
    int status = 0;
    while (waitpid(runner, &status, 0) < 0 && errno == EINTR) {
    }
    return cost;
}

}  // namespace bench
