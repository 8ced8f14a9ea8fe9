#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/files.h"

namespace testing_support {

// A named pipe, with a reader that holds it open (and reads only when asked)
// unless made without one.
class Fifo {
public:
    explicit Fifo(const std::filesystem::path& path, bool with_reader = true) : path_(path) {
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
        if (with_reader) reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~Fifo() {
        if (reader_ >= 0) ::close(reader_);
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    // Filled until a writer would have to wait: whatever comes next waits
    // for the reader.
    void fill() {
        const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::string block(4096, 'f');
        for (const std::size_t size : {block.size(), std::size_t{1}}) {
            while (::write(writer, block.data(), size) > 0) {
            }
        }
        ::close(writer);
    }
    // What writers have put into the pipe so far.
    std::string drain() {
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(reader_, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    }

private:
    std::filesystem::path path_;
    int reader_ = -1;
};

// A listening Unix socket bound to a path while the object lives.
class BoundSocket {
public:
    explicit BoundSocket(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 1) != 0) {
            throw std::runtime_error("bind");
        }
    }
    ~BoundSocket() { ::close(fd_); }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

private:
    int fd_;
};

// A loop device over a file of its own holding `content`, while the object
// lives: a block device whose content a test may look at. None can be made
// without root and the losetup tool.
class LoopDevice {
public:
    static std::optional<LoopDevice> make(const std::filesystem::path& backing, std::string_view content) {
        write_file(backing, content);
        const std::string command = "losetup --find --show " + backing.string() + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return std::nullopt;
        char line[256] = {};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        if (::pclose(pipe) != 0 || !read) return std::nullopt;
        std::string device(line);
        if (!device.empty() && device.back() == '\n') device.pop_back();
        return LoopDevice(device);
    }
    LoopDevice(LoopDevice&& other) noexcept : device_(std::move(other.device_)) { other.device_.clear(); }
    ~LoopDevice() {
        if (!device_.empty()) (void)!std::system(("losetup --detach " + device_).c_str());
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    LoopDevice& operator=(LoopDevice&&) = delete;

    // "/dev/loopN".
    const std::string& path() const { return device_; }

private:
    explicit LoopDevice(std::string device) : device_(std::move(device)) {}
    std::string device_;
};

}  // namespace testing_support
