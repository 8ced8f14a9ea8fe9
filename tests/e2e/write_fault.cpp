// Loaded into the program with LD_PRELOAD: every write to and sync of a file
// named BOARD.APP fails with "no medium", as a disk drive left open makes it
// fail, so that the close after the program's report fails too.

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

bool is_letter(int fd) {
    // "/proc/self/fd/" and the number, built without anything that allocates.
    char link[32] = "/proc/self/fd/";
    char digits[12];
    int count = 0;
    for (unsigned n = static_cast<unsigned>(fd); count == 0 || n != 0; n /= 10) {
        digits[count++] = static_cast<char>('0' + n % 10);
    }
    std::size_t at = std::strlen(link);
    while (count > 0) link[at++] = digits[--count];
    link[at] = '\0';
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length < 0) return false;
    target[length] = '\0';
    const char* base = std::strrchr(target, '/');
    return base != nullptr && std::strcmp(base + 1, "BOARD.APP") == 0;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
    if (is_letter(fd)) {
        errno = ENOMEDIUM;
        return -1;
    }
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, bytes, size);
}

extern "C" int fsync(int fd) {
    if (is_letter(fd)) {
        errno = ENOMEDIUM;
        return -1;
    }
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}
