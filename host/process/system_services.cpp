#include "host/process/system_services.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <span>
#include <string_view>
#include <thread>

#include <sys/uio.h>
#include <unistd.h>

#include "host/process/signals.h"

namespace host {
namespace {

// `text` and then `end` written whole, in as few writes as the system takes;
// the errno of the write that failed, else 0.
int write_whole(int fd, std::string_view text, std::string_view end = {}) {
    std::array<iovec, 2> parts{{{const_cast<char*>(text.data()), text.size()},
                                {const_cast<char*>(end.data()), end.size()}}};
    std::span<iovec> rest(parts);
    std::size_t done = 0;
    for (;;) {
        while (!rest.empty() && done >= rest.front().iov_len) {
            done -= rest.front().iov_len;
            rest = rest.subspan(1);
        }
        if (rest.empty()) return 0;
        rest.front().iov_base = static_cast<char*>(rest.front().iov_base) + done;
        rest.front().iov_len -= done;
        const ssize_t written = ::writev(fd, rest.data(), static_cast<int>(rest.size()));
        if (written < 0 && errno != EINTR) return errno;
        if (written == 0) return EIO;
        done = written < 0 ? 0 : static_cast<std::size_t>(written);
    }
}

}  // namespace

void SystemServices::pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

void SystemServices::write_standard_error(std::string_view line) { host::write_standard_error(line); }

void write_standard_error(std::string_view line) {
    // A reader that has gone, or a file past the file-size limit, loses the
    // line, not the exit status.
    const signals::WriteSignalsDropped dropped;
    write_whole(STDERR_FILENO, line, "\n");
}

int write_standard_output(std::string_view text) {
    return write_whole(STDOUT_FILENO, text);
}

}  // namespace host
