#include "host/posix_file_system.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

#include "console/cp437.h"
#include "console/utf8.h"
#include "host/device_modes.h"
#include "host/signals.h"
#include "host/terminal_setup.h"

namespace host {

using runtime::FileKind;
using runtime::OsResult;
using runtime::SerialSettings;

namespace {

OsResult result_of(long value) {
    if (value < 0) return {value, errno};
    return {value, 0};
}

// Repeats a call that a signal interrupted.
template <typename Call>
long retried(Call call) {
    long value;
    do {
        value = call();
    } while (value < 0 && errno == EINTR);
    return value;
}

// A call that may wait on a file or device, repeated when a signal the run
// goes on after interrupted it.
template <typename Call>
long blocking(Call call) {
    const signals::BlockingCall guard;
    return retried(call);
}

FileKind kind_of_mode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISCHR(mode)) return FileKind::character_device;
    return FileKind::other;
}

std::optional<speed_t> speed_code(int speed) {
    switch (speed) {
        case 75: return B75;
        case 110: return B110;
        case 150: return B150;
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 1800: return B1800;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> PosixFileSystem::current_directory() {
    std::string directory(PATH_MAX, '\0');
    if (::getcwd(directory.data(), directory.size()) == nullptr) return std::nullopt;
    directory.resize(directory.find('\0'));
    return directory;
}

std::vector<std::string> PosixFileSystem::directory_entries(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

std::string PosixFileSystem::host_name(std::string_view name) {
    if (!utf8_names_) return std::string(name);
    std::string spelled;
    for (const char c : name) {
        const auto code = static_cast<std::uint8_t>(c);
        // 255 shows as a blank, but as a character of a name it is the no-break space.
        if (code < 128) spelled += c;
        else console::append_utf8(spelled, code == 255 ? U'\u00A0' : console::cp437_to_unicode(code));
    }
    return spelled;
}

std::optional<FileKind> PosixFileSystem::kind_of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return kind_of_mode(status.st_mode);
}

int PosixFileSystem::lookup_error(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? 0 : errno;
}

OsResult PosixFileSystem::open_for_writing(const std::string& path) {
    // The hold a create took goes on with the open that follows it.
    if (!std::exchange(creation_held_, false)) signals::hold_endings();
    const OsResult opened = open_without_waiting(path);
    if (opened.failed()) signals::release_endings();
    return opened;
}

OsResult PosixFileSystem::open_without_waiting(const std::string& path) {
    // Opened without waiting (a pipe without reader, a serial line without
    // carrier), then switched back to ordinary blocking writes.
    const long handle =
        retried([&] { return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK); });
    if (handle < 0) return result_of(handle);
    const int fd = static_cast<int>(handle);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int error = errno;
        ::close(fd);
        return {-1, error};
    }
    return {handle, 0};
}

OsResult PosixFileSystem::create_file(const std::string& path) {
    signals::hold_endings();
    const OsResult created = create_synced(path);
    if (created.failed()) signals::release_endings();
    else creation_held_ = true;
    return created;
}

OsResult PosixFileSystem::create_synced(const std::string& path) {
    // Without waiting, should a pipe have taken the name meanwhile.
    const long handle = retried([&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600); });
    if (handle < 0) return result_of(handle);
    ::close(static_cast<int>(handle));
    // The new name itself must survive a crash too: sync its directory.
    const std::string directory = path.substr(0, path.find_last_of('/') + 1);
    const long directory_handle = retried([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (directory_handle < 0) return {0, 0};
    const long synced = blocking([&] { return ::fsync(static_cast<int>(directory_handle)); });
    const int error = errno;
    ::close(static_cast<int>(directory_handle));
    return synced < 0 && error != EINVAL ? OsResult{0, error} : OsResult{0, 0};
}

OsResult PosixFileSystem::lock_for_writing(int handle) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return result_of(::fcntl(handle, F_SETLK, &lock));
}

FileKind PosixFileSystem::kind(int handle) {
    struct stat status {};
    if (::fstat(handle, &status) != 0) return FileKind::other;
    return kind_of_mode(status.st_mode);
}

OsResult PosixFileSystem::set_raw(int handle) {
    // The program's own terminal is raw already, and set up and given back as the screen.
    if (is_terminal_set_up(handle)) return {0, 0};
    termios settings{};
    if (::tcgetattr(handle, &settings) < 0) {
        if (errno == ENOTTY) return {0, 0};
        return {-1, errno};
    }
    if (!keep_device_modes(handle, settings)) return {-1, ENFILE};
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    return result_of(blocking([&] { return ::tcsetattr(handle, TCSANOW, &settings); }));
}

OsResult PosixFileSystem::configure_serial(int handle, const SerialSettings& wanted) {
    const std::optional<speed_t> speed = speed_code(wanted.speed);
    if (!speed) return {-1, EINVAL};
    termios settings{};
    if (::tcgetattr(handle, &settings) < 0) return {-1, errno};
    if (!keep_device_modes(handle, settings)) return {-1, ENFILE};
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    settings.c_cflag |= CLOCAL | CREAD;
    switch (wanted.data_bits) {
        case 5: settings.c_cflag |= CS5; break;
        case 6: settings.c_cflag |= CS6; break;
        case 7: settings.c_cflag |= CS7; break;
        default: settings.c_cflag |= CS8; break;
    }
    if (wanted.stop_bits == 2) settings.c_cflag |= CSTOPB;
    switch (wanted.parity) {
        case 'E': settings.c_cflag |= PARENB; break;
        case 'O': settings.c_cflag |= PARENB | PARODD; break;
        case 'S': settings.c_cflag |= PARENB | CMSPAR; break;
        case 'M': settings.c_cflag |= PARENB | CMSPAR | PARODD; break;
        default: break;
    }
    if (::cfsetospeed(&settings, *speed) < 0 || ::cfsetispeed(&settings, *speed) < 0) return {-1, errno};
    return result_of(blocking([&] { return ::tcsetattr(handle, TCSANOW, &settings); }));
}

OsResult PosixFileSystem::read(int handle, std::span<char> buffer) {
    for (;;) {
        const long got = retried([&] { return ::read(handle, buffer.data(), buffer.size()); });
        if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return result_of(got);
        // A descriptor set not to block has nothing yet: wait until it has.
        pollfd ready{handle, POLLIN, 0};
        if (blocking([&] { return ::poll(&ready, 1, -1); }) < 0) return {-1, errno};
    }
}

OsResult PosixFileSystem::write(int handle, std::string_view bytes) {
    return result_of(blocking([&] { return ::write(handle, bytes.data(), bytes.size()); }));
}

OsResult PosixFileSystem::truncate(int handle) { return result_of(blocking([&] { return ::ftruncate(handle, 0); })); }

OsResult PosixFileSystem::sync(int handle) { return result_of(blocking([&] { return ::fsync(handle); })); }

OsResult PosixFileSystem::make_private(int handle) {
    struct stat status {};
    if (::fstat(handle, &status) != 0) return {-1, errno};
    constexpr mode_t owner_only = S_IRUSR | S_IWUSR;
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 07777) == owner_only) return {};
    return result_of(::fchmod(handle, owner_only));
}

OsResult PosixFileSystem::close(int handle) {
    OsResult given_back;
    if (const termios* found = kept_device_modes(handle)) {
        // What is still queued goes out in the settings it was written for.
        given_back = result_of(blocking([&] { return ::tcsetattr(handle, TCSADRAIN, found); }));
        forget_device_modes(handle);
    }
    long closed = 0;
    {
        // Never repeated: the handle is released even when close reports a failure.
        const signals::BlockingCall guard;
        closed = ::close(handle);
    }
    // EINTR: Linux has released the handle, and what was written stays written.
    const OsResult result = closed < 0 && errno != EINTR ? OsResult{-1, errno} : given_back;
    signals::release_endings();
    return result;
}

}  // namespace host
