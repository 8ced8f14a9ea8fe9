/*
 * Checks the descriptor a door is handed, closes the others it inherited, and reads the drop file
 * within a size bound. Failures come back as values: a probe gives no link and a phrase saying
 * why, and a read gives an errno with no bytes.
 */
#include "host/process/door_link.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {
namespace {

// The largest drop file read: the formats are a few dozen short lines.
constexpr off_t largest_drop_file = 64 * 1024;

void close_from_proc(int keep) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return;
    // Numbers are gathered first, as closing while reading would change the directory being
    // listed. Its own descriptor is left out because closedir closes it.
    std::vector<int> open;
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > 2 && fd != keep && fd != ::dirfd(dir)) open.push_back(fd);
    }
    ::closedir(dir);
    for (const int fd : open) ::close(fd);
}

}  // namespace

DoorLinkProbe probe_door_link(int handle) {
    // Standard handles count as the terminal without a check, marked by -1 in place of a
    // descriptor.
    if (handle <= 2) return {DoorLink{DoorLink::Kind::terminal, -1}, {}};
    struct stat st {};
    if (::fstat(handle, &st) != 0) return {std::nullopt, "is not an open descriptor"};
    if (::isatty(handle) == 1) return {DoorLink{DoorLink::Kind::terminal, handle}, {}};
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(handle, SOL_SOCKET, SO_TYPE, &type, &length) != 0) {
        return {std::nullopt, "is neither a socket nor a terminal"};
    }
    if (type != SOCK_STREAM) return {std::nullopt, "is not a stream socket"};
    return {DoorLink{DoorLink::Kind::socket, handle}, {}};
}

void close_inherited_descriptors(int keep) {
    int failed = 0;
    // Keeping 7 closes 3 to 6 here and 8 upwards below. Keeping 3 skips this call, whose range
    // would be empty and refused.
    if (keep > 3) failed |= ::close_range(3, static_cast<unsigned>(keep - 1), 0);
    if (keep >= 3 && keep < INT_MAX) failed |= ::close_range(static_cast<unsigned>(keep + 1), ~0U, 0);
    if (keep < 3) failed |= ::close_range(3, ~0U, 0);
    // Where close_range fails, for instance on a kernel without it, the descriptors are found
    // through /proc instead.
    if (failed != 0) close_from_proc(keep);
}

FileBytes read_drop_file(const std::string& path) {
    // O_NONBLOCK keeps a pipe without a writer from hanging the open before the file's type is
    // known.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {{}, errno};
    FileBytes file;
    struct stat st {};
    if (::fstat(fd, &st) != 0) file.error = errno;
    else if (!S_ISREG(st.st_mode)) file.error = EINVAL;
    else if (st.st_size > largest_drop_file) file.error = EFBIG;
    char chunk[4096];
    while (file.error == 0) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) file.error = errno;
        if (n <= 0) break;
        file.bytes.append(chunk, static_cast<std::size_t>(n));
        // Checked again while reading, since the file may grow after fstat.
        if (file.bytes.size() > static_cast<std::size_t>(largest_drop_file)) file.error = EFBIG;
    }
    ::close(fd);
    // Part of a file is not handed out beside an error.
    if (file.error != 0) file.bytes.clear();
    return file;
}

}  // namespace host
