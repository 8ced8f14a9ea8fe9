#include "runtime/standard_io.h"

#include <cerrno>

namespace runtime {

StandardOutput::StandardOutput(ConsolePort& console, FileSystem& file_system, bool redirected, int fd)
    : console_(console), file_system_(file_system), redirected_(redirected), fd_(fd) {}

int StandardOutput::write(std::string_view bytes) {
    if (!redirected_) {
        console_.write_standard_output(bytes);
        return 0;
    }
    while (!bytes.empty()) {
        const OsResult written = file_system_.write(fd_, bytes);
        if (written.failed()) return written.error;
        if (written.value == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written.value));
    }
    return 0;
}

std::optional<unsigned char> StandardInput::read_byte() {
    while (next_ == filled_) {
        if (ended_) return std::nullopt;
        const OsResult got = file_system_.read(fd_, buffer_);
        if (got.failed() || got.value == 0) {
            ended_ = true;
            return std::nullopt;
        }
        next_ = 0;
        filled_ = static_cast<std::size_t>(got.value);
    }
    return static_cast<unsigned char>(buffer_[next_++]);
}

}  // namespace runtime
