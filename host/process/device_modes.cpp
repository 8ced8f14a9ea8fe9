#include "host/process/device_modes.h"

#include <array>
#include <atomic>
#include <cerrno>

namespace host {
namespace {

// One for each file number the letter's files can have.
constexpr int max_devices = 256;

struct Kept {
    // Set once `fd` and `modes` are filled; a handler reads only those set.
    std::atomic<bool> used{false};
    int fd = -1;
    termios modes{};
};
static_assert(std::atomic<bool>::is_always_lock_free, "give_back_device_modes runs in signal handlers");

std::array<Kept, max_devices> kept;

}  // namespace

bool keep_device_modes(int fd, const termios& found) {
    if (kept_device_modes(fd) != nullptr) return true;
    for (Kept& slot : kept) {
        if (slot.used) continue;
        slot.fd = fd;
        slot.modes = found;
        slot.used = true;
        return true;
    }
    return false;
}

const termios* kept_device_modes(int fd) {
    for (const Kept& slot : kept) {
        if (slot.used && slot.fd == fd) return &slot.modes;
    }
    return nullptr;
}

void forget_device_modes(int fd) {
    for (Kept& slot : kept) {
        if (slot.used && slot.fd == fd) slot.used = false;
    }
}

void give_back_device_modes() {
    const int saved_errno = errno;
    for (const Kept& slot : kept) {
        // TCSANOW: a drain could wait for ever on a device whose output is stopped.
        if (slot.used) tcsetattr(slot.fd, TCSANOW, &slot.modes);
    }
    errno = saved_errno;
}

}  // namespace host
