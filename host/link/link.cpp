#include "host/link/link.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace host {

int Link::read_some(char* buffer, int size) {
    const ssize_t n = ::read(fd(), buffer, static_cast<std::size_t>(size));
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;
}

Link::WriteResult Link::write_all(std::string_view& bytes, int interrupt_fd, int timeout_ms) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd(), bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return WriteResult::gone;
        if (const std::optional<WriteResult> stop = wait_for_room(interrupt_fd, timeout_ms)) return *stop;
    }
    return WriteResult::done;
}

std::optional<Link::WriteResult> Link::wait_for_room(int interrupt_fd, int timeout_ms) const {
    pollfd fds[2] = {{fd(), POLLOUT, 0}, {interrupt_fd, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0 && errno != EINTR) return WriteResult::gone;
    if (ready == 0) return WriteResult::interrupted;
    if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) return WriteResult::gone;
    if ((fds[1].revents & POLLIN) != 0) return WriteResult::interrupted;
    return std::nullopt;
}

Readiness wait_for_bytes(const Link* link, int signal_pipe, int input, int timeout_ms) {
    pollfd fds[3];
    nfds_t count = 0;
    const auto add = [&](int fd) {
        if (fd < 0) return -1;
        fds[count] = {fd, POLLIN, 0};
        return static_cast<int>(count++);
    };
    const int link_at = add(link != nullptr ? link->fd() : -1);
    const int pipe_at = add(signal_pipe);
    const int input_at = add(input);
    Readiness ready;
    const int polled = ::poll(fds, count, timeout_ms);
    // The handler of the signal that interrupted the wait has noted it.
    if (polled < 0 && errno == EINTR) ready.signal_pipe = pipe_at >= 0;
    if (polled <= 0) return ready;
    // At its end or in error a descriptor is readable too: the read tells.
    ready.link = link_at >= 0 && fds[link_at].revents != 0;
    ready.input = input_at >= 0 && fds[input_at].revents != 0;
    ready.signal_pipe = pipe_at >= 0 && fds[pipe_at].revents != 0;
    return ready;
}

}  // namespace host
