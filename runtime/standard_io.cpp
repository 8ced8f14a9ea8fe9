#include "runtime/standard_io.h"

#include <cerrno>
#include <unistd.h>

namespace runtime {

StandardOutput::StandardOutput(ConsolePort& console, bool redirected, int fd)
    : console_(console), redirected_(redirected), fd_(fd) {}

void StandardOutput::write(std::string_view bytes) {
    if (!redirected_) {
        console_.write_standard_output(bytes);
        return;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::optional<unsigned char> StandardInput::read_byte() {
    while (next_ == filled_) {
        if (ended_) return std::nullopt;
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended_ = true;
            return std::nullopt;
        }
        next_ = 0;
        filled_ = static_cast<std::size_t>(n);
    }
    return buffer_[next_++];
}

}  // namespace runtime
