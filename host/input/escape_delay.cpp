#include "host/input/escape_delay.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "host/input/remote_login.h"

namespace host {
namespace {

constexpr std::chrono::milliseconds local_delay{25};
constexpr std::chrono::milliseconds remote_delay{150};
constexpr int longest_delay_ms = 10000;

}  // namespace

std::chrono::milliseconds escape_delay(const char* escdelay, bool remote) {
    if (escdelay != nullptr && *escdelay != '\0') {
        const char* end = escdelay + std::strlen(escdelay);
        int ms = 0;
        const auto [stop, error] = std::from_chars(escdelay, end, ms);
        if (error == std::errc() && stop == end && ms >= 0) {
            return std::chrono::milliseconds(std::min(ms, longest_delay_ms));
        }
    }
    return remote ? remote_delay : local_delay;
}

std::chrono::milliseconds escape_delay() {
    return escape_delay(std::getenv("ESCDELAY"), remote_login());
}

}  // namespace host
