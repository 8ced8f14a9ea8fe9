/*
 * Waits in one poll for room to write, a byte on the interrupt descriptor or the time limit, so
 * that write loops know whether to try again.
 */
#include "host/link/link.h"

#include <cerrno>
#include <poll.h>

namespace host {

std::optional<Link::WriteResult> Link::wait_for_room(int interrupt_fd, int timeout_ms) const {
    pollfd fds[2] = {{fd(), POLLOUT, 0}, {interrupt_fd, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    // After EINTR both revents are still zero, so the wait ends as if there were room and the
    // caller's next write decides.
    if (ready < 0 && errno != EINTR) return WriteResult::gone;
    if (ready == 0) return WriteResult::interrupted;
    if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) return WriteResult::gone;
    if ((fds[1].revents & POLLIN) != 0) return WriteResult::interrupted;
    return std::nullopt;
}

}  // namespace host
