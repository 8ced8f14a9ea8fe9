#include "host/process/posix_file_system.h"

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
#include "host/process/device_modes.h"
#include "host/process/letter_path.h"
#include "host/process/signals.h"
#include "host/process/terminal_setup.h"

namespace host {

using runtime::Barrier;
using runtime::FileKind;
using runtime::OsResult;
using runtime::Reach;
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

// What the host refuses an existing file for, whoever may write it.
Barrier barrier_of(const struct stat& status) {
    if (S_ISREG(status.st_mode) && status.st_uid != ::geteuid()) return Barrier::others_file;
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISBLK(status.st_mode)) return Barrier::not_a_file;
    return Barrier::none;
}

// Whether this user may write `name` in `folder` (the folder itself for "."),
// read-only mounts included.
Reach write_access(int folder, const std::string& name, bool in_folder) {
    if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0) return {};
    return {{-1, errno}, Barrier::none, in_folder};
}

// Opened without waiting (a pipe without reader, a serial line without
// carrier), then switched back to ordinary blocking writes.
constexpr int writing_flags = O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

Reach failed_after_open(int fd, int error) {
    ::close(fd);
    return {{-1, error}};
}

Reach blocking_writes(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) return failed_after_open(fd, errno);
    return {{fd, 0}};
}

// A file just made: readable and writable by its owner alone whatever the
// umask took, and its name synced into its folder, so that a crash keeps it
// (a folder that may not be read cannot be synced). A failure removes it again.
Reach finish_created(const LetterPath& place, int fd) {
    int error = ::fchmod(fd, S_IRUSR | S_IWUSR) < 0 ? errno : 0;
    if (error == 0 && blocking([&] { return ::fsync(place.folder()); }) < 0 && errno != EINVAL && errno != EBADF) {
        error = errno;
    }
    Reach made = error == 0 ? blocking_writes(fd) : Reach{{-1, error}};
    if (made.failed()) {
        ::unlinkat(place.folder(), place.name().c_str(), 0);
        if (error != 0) ::close(fd);
        return made;
    }
    made.created = true;
    return made;
}

// A name that keeps changing between the look and the open is given up as a loop.
constexpr int max_looks = 8;

// One open of the letter's file, or its create: the name is looked at again
// when what stands under it changed between the look and the open.
Reach open_letter(const std::string& path, bool create) {
    for (int look = 0; look < max_looks; ++look) {
        const LetterPath place(path);
        if (place.failed()) return place.failure();
        const char* name = place.name().c_str();
        if (!place.exists()) {
            if (!create) return {{-1, ENOENT}};
            const long fd =
                retried([&] { return ::openat(place.folder(), name, writing_flags | O_CREAT | O_EXCL, 0600); });
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) return {{-1, errno}, Barrier::none, true};
            return finish_created(place, static_cast<int>(fd));
        }
        if (const Barrier barrier = barrier_of(place.status()); barrier != Barrier::none) return {{}, barrier};
        const long fd = retried([&] { return ::openat(place.folder(), name, writing_flags); });
        if (fd < 0 && (errno == ELOOP || errno == ENOENT)) continue;
        if (fd < 0) return {{-1, errno}};
        // What was opened is judged again: it may not be what was looked at.
        struct stat status {};
        if (::fstat(static_cast<int>(fd), &status) != 0) return failed_after_open(static_cast<int>(fd), errno);
        if (const Barrier barrier = barrier_of(status); barrier != Barrier::none) {
            ::close(static_cast<int>(fd));
            return {{}, barrier};
        }
        return blocking_writes(static_cast<int>(fd));
    }
    return {{-1, ELOOP}};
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

Reach PosixFileSystem::check(const std::string& path, bool create) {
    if (too_few_handles()) return {{-1, EMFILE}};
    const LetterPath place(path);
    if (place.failed()) return place.failure();
    if (!place.exists()) return create ? write_access(place.folder(), ".", true) : Reach{{-1, ENOENT}};
    if (const Barrier barrier = barrier_of(place.status()); barrier != Barrier::none) return {{}, barrier};
    if (S_ISDIR(place.status().st_mode)) return {{-1, EISDIR}};
    return write_access(place.folder(), place.name(), false);
}

Reach PosixFileSystem::open_for_writing(const std::string& path, bool create) {
    // Taken before the open; kept until the close when the open succeeds.
    auto held = std::make_unique<signals::EndingsHeld>();
    const Reach opened = open_letter(path, create);
    if (!opened.failed()) letters_held_.emplace(static_cast<int>(opened.result.value), std::move(held));
    return opened;
}

void PosixFileSystem::remove_created(int handle, const std::string& path) {
    struct stat created {};
    struct stat named {};
    const LetterPath place(path);
    // Only the file this run made goes, should another have taken its name meanwhile.
    if (::fstat(handle, &created) == 0 && !place.failed() && place.exists() &&
        ::fstatat(place.folder(), place.name().c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == created.st_dev && named.st_ino == created.st_ino) {
        ::unlinkat(place.folder(), place.name().c_str(), 0);
    }
    close(handle);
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
    letters_held_.erase(handle);
    return result;
}

}  // namespace host
