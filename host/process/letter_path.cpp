#include "host/process/letter_path.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <deque>
#include <utility>

namespace host {

using runtime::Barrier;

namespace {

// The kernel's own limit of links followed in one lookup.
constexpr int max_links = 40;
// The letter's open holds at most two at once: its folder and a link, the
// next folder or the file itself.
constexpr int handles_needed = 2;

// A folder opened as a path, or why not.
struct Opened {
    int fd = -1;
    int error = 0;
    bool alias = false;
};

bool on_procfs(int fd) {
    struct statfs found {};
    return ::fstatfs(fd, &found) == 0 && found.f_type == PROC_SUPER_MAGIC;
}

// A folder on /proc is refused: its links are the descriptors' aliases, and
// its files are the kernel's.
Opened checked(int fd) {
    if (!on_procfs(fd)) return {fd};
    ::close(fd);
    return {-1, 0, true};
}

// "a/b/c" as "a/b" and "c"; a name without a folder is in ".", and a path
// that ends in a separator names the folder itself.
std::pair<std::string, std::string> split_last(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    std::string name = path.substr(slash + 1);
    return {std::move(folder), name.empty() ? "." : std::move(name)};
}

// The target a symbolic link holds; empty (errno set) when it cannot be read.
std::string link_target(int link) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(link, "", target.data(), target.size());
    if (length <= 0) return {};
    target.resize(static_cast<std::size_t>(length));
    return target;
}

void push_front_components(std::deque<std::string>& pending, const std::string& path) {
    std::deque<std::string> parts;
    std::string part;
    for (const char c : path + "/") {
        if (c != '/') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(std::exchange(part, {}));
        }
    }
    pending.insert(pending.begin(), parts.begin(), parts.end());
}

// The folder by a walk of one component at a time, none of them followed by
// the kernel: for a kernel without openat2. Takes `from` over.
Opened walk_to_folder(int from, const std::string& path) {
    int fd = from;
    if (from < 0 || path.starts_with('/')) {
        if (from >= 0) ::close(from);
        fd = ::open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return {-1, errno};
    }
    std::deque<std::string> pending;
    push_front_components(pending, path);
    int links = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (on_procfs(fd)) {
            ::close(fd);
            return {-1, 0, true};
        }
        const int next = ::openat(fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat status {};
        if (next < 0 || ::fstat(next, &status) != 0) {
            const int error = errno;
            if (next >= 0) ::close(next);
            ::close(fd);
            return {-1, error};
        }
        if (S_ISLNK(status.st_mode)) {
            const std::string target = link_target(next);
            const int error = target.empty() ? errno : ELOOP;
            ::close(next);
            if (target.empty() || ++links > max_links) {
                ::close(fd);
                return {-1, error};
            }
            push_front_components(pending, target);
            if (target.starts_with('/')) {
                ::close(fd);
                fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (fd < 0) return {-1, errno};
            }
            continue;
        }
        ::close(fd);
        fd = next;
        if (!S_ISDIR(status.st_mode)) {
            ::close(fd);
            return {-1, ENOTDIR};
        }
    }
    return checked(fd);
}

long open_without_magic_links(int from, const std::string& path, int flags) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_NO_MAGICLINKS;
    return ::syscall(SYS_openat2, from, path.c_str(), &how, sizeof how);
}

// Opens the folder `path`, from the folder `from` (AT_FDCWD, or a handle
// that it takes over and closes) when it is relative.
Opened open_folder(int from, const std::string& path) {
    const long fd = open_without_magic_links(from, path, O_PATH | O_DIRECTORY);
    const int error = errno;
    if (fd < 0 && error == ENOSYS) return walk_to_folder(from, path);
    bool alias = false;
    if (fd < 0 && error == ELOOP) {
        // A loop of links, or a descriptor's alias, which the open refuses as
        // ELOOP too: only an alias lets the kernel's own lookup through.
        const int followed = ::openat(from, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        alias = followed >= 0 || errno != ELOOP;
        if (followed >= 0) ::close(followed);
    }
    if (from >= 0) ::close(from);
    if (fd >= 0) return checked(static_cast<int>(fd));
    if (alias) return {-1, 0, true};
    return {-1, error};
}

// The folder opened for reading too, so that a name made in it can be
// synced; as a path alone when it may not be read.
int readable(int folder) {
    const int reopened = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (reopened < 0) return folder;
    ::close(folder);
    return reopened;
}

}  // namespace

LetterPath::LetterPath(const std::string& path) {
    auto [folder, name] = split_last(path);
    const Opened opened = open_folder(AT_FDCWD, folder);
    if (opened.alias) failure_.barrier = Barrier::descriptor_alias;
    if (opened.fd < 0) {
        fail(opened.error, true);
        return;
    }
    folder_ = opened.fd;
    name_ = std::move(name);
    for (int links = 0;; ++links) {
        if (::fstatat(folder_, name_.c_str(), &status_, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) fail(errno, true);
            else folder_ = readable(folder_);
            return;
        }
        if (!S_ISLNK(status_.st_mode)) {
            exists_ = true;
            folder_ = readable(folder_);
            return;
        }
        if (links == max_links) {
            fail(ELOOP, false);
            return;
        }
        if (!follow_link()) return;
    }
}

LetterPath::~LetterPath() {
    if (folder_ >= 0) ::close(folder_);
}

bool LetterPath::follow_link() {
    // The link held open, so that the link checked is the link followed.
    const int link = ::openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat link_status {};
    struct stat folder_status {};
    if (link < 0 || ::fstat(link, &link_status) != 0 || ::fstat(folder_, &folder_status) != 0) {
        const int error = errno;
        if (link >= 0) ::close(link);
        fail(error, true);
        return false;
    }
    // Replaced by something else meanwhile: looked at again.
    if (!S_ISLNK(link_status.st_mode)) {
        ::close(link);
        return true;
    }
    // The rule of the kernel's protected_symlinks, wherever the folder is.
    if (link_status.st_uid != ::geteuid() && link_status.st_uid != folder_status.st_uid) {
        ::close(link);
        failure_.barrier = Barrier::others_link;
        return false;
    }
    const std::string target = link_target(link);
    const int read_error = errno;
    ::close(link);
    if (target.empty()) {
        fail(read_error, false);
        return false;
    }
    auto [folder, name] = split_last(target);
    const Opened opened = open_folder(std::exchange(folder_, -1), folder);
    folder_ = opened.fd;
    if (opened.alias) failure_.barrier = Barrier::descriptor_alias;
    if (opened.fd < 0) {
        fail(opened.error, true);
        return false;
    }
    name_ = std::move(name);
    return true;
}

void LetterPath::fail(int error, bool in_folder) {
    if (error != 0) failure_.result = {-1, error};
    failure_.in_folder = in_folder;
    if (folder_ >= 0) ::close(std::exchange(folder_, -1));
}

bool too_few_handles() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    int free_handles = 0;
    for (rlim_t fd = 0; fd < limit.rlim_cur && free_handles < handles_needed; ++fd) {
        if (::fcntl(static_cast<int>(fd), F_GETFD) < 0 && errno == EBADF) ++free_handles;
    }
    return free_handles < handles_needed;
}

}  // namespace host
