// The title screen's cost while it waits for a key: CPU time of the program
// and bytes it sends to the terminal per second, measured in a pty.
//
// Usage: bench_title [seconds]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "e2e/harness.h"

namespace {

// User plus system CPU time of a process, in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace std::chrono;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    e2e::Session session;
    if (!session.wait_for_text("Quorvane Application")) {
        std::fprintf(stderr, "the title screen did not show\n");
        return 1;
    }
    session.pump(500ms);
    const double cpu_before = cpu_seconds(session.pid());
    const std::size_t bytes_before = session.output().size();
    const auto start = steady_clock::now();
    session.pump(duration_cast<milliseconds>(duration<double>(seconds)));
    const double elapsed = duration<double>(steady_clock::now() - start).count();
    const double cpu = cpu_seconds(session.pid()) - cpu_before;
    const double bytes = static_cast<double>(session.output().size() - bytes_before);
    std::printf("title screen over %.1f s: CPU %.2f%% of one core, terminal output %.0f bytes/s\n", elapsed,
                100.0 * cpu / elapsed, bytes / elapsed);
    std::printf("goal: under 1%% and under 2048 bytes/s\n");
    session.key("x");
    session.wait_for_text("What Should I call");
    session.key("Enter");
    session.wait_exit();
    return 0;
}
