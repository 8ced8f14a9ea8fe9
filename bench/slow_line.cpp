#include "bench/slow_line.h"

#include <chrono>
#include <cstdio>

namespace bench {
namespace {

using namespace std::chrono;

constexpr int line_bytes_per_second = 240;
constexpr std::string_view prompt = "What Should I call the application file";

}  // namespace

std::optional<double> key_to_prompt_on_slow_line(e2e::Options options) {
    options.read_rate = line_bytes_per_second;
    e2e::Session s(options);
    if (!s.wait_for_text("QUORVANE", 30s)) {
        std::fprintf(stderr, "bench_apply: no title on the slow line\n");
        return std::nullopt;
    }
    s.pump(10s);
    const auto pressed = steady_clock::now();
    s.key("x");
    if (!s.wait_for_text(prompt, 120s)) {
        std::fprintf(stderr, "bench_apply: no prompt on the slow line within two minutes\n");
        return std::nullopt;
    }
    const double seconds = duration<double>(steady_clock::now() - pressed).count();
    // An empty file name ends the run.
    s.send("\r");
    s.wait_exit(30s);
    return seconds;
}

e2e::Options slow_socket() {
    e2e::Options options;
    options.socket = e2e::Options::Socket{};
    options.socket->receive_buffer = 4096;
    options.arguments = {"--socket", std::to_string(options.socket->fd)};
    return options;
}

e2e::Options slow_door_pty(const std::string& drop_file) {
    e2e::Options options;
    options.arguments = {"--dropfile", drop_file};
    return options;
}

e2e::Options slow_plain_pty() { return {}; }

}  // namespace bench
