#include "bench/system_calls.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

extern char** environ;

namespace bench {
namespace {

// Whether `pid` is being traced now.
bool traced(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
    }
    return false;
}

// The name of the call a line of strace's output shows; empty for a line
// that is no call's start (a call resumed, a signal, an exit).
std::string call_name(std::string line) {
    // strace pads the process id with blanks to a width of its own.
    const std::size_t digits = line.find_first_not_of("0123456789");
    if (digits != 0 && digits != std::string::npos && line[digits] == ' ') {
        line.erase(0, line.find_first_not_of(' ', digits));
    }
    const std::size_t open = line.find('(');
    if (open == std::string::npos || line.starts_with("<...") || line.starts_with("---") || line.starts_with("+++")) {
        return {};
    }
    return line.substr(0, open);
}

}  // namespace

std::optional<std::vector<std::string>> traced_calls(pid_t pid, const std::function<bool()>& during) {
    char path[] = "/tmp/bench_calls_XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    const std::string pid_text = std::to_string(pid);
    const char* argv[] = {"strace", "-f", "-q", "-o", path, "-p", pid_text.c_str(), nullptr};
    pid_t tracer = 0;
    if (::posix_spawnp(&tracer, "strace", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        ::unlink(path);
        return std::nullopt;
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!traced(pid) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool ok = traced(pid) && during();
    // strace detaches on SIGTERM, as on SIGINT, which a job started in the background may ignore.
    ::kill(tracer, SIGTERM);
    ::waitpid(tracer, nullptr, 0);
    std::vector<std::string> calls;
    std::ifstream trace(path);
    for (std::string line; std::getline(trace, line);) {
        std::string name = call_name(line);
        if (!name.empty()) calls.push_back(std::move(name));
    }
    ::unlink(path);
    // A trace with no call in it is a trace that did not happen.
    if (!ok || calls.empty()) return std::nullopt;
    return calls;
}

std::vector<double> calls_per(const std::vector<std::string>& calls, const std::string& start) {
    std::vector<double> runs;
    for (const std::string& call : calls) {
        if (call == start) {
            runs.push_back(1);
        } else if (!runs.empty()) {
            ++runs.back();
        }
    }
    return runs;
}

}  // namespace bench
