#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "runtime/file_system.h"
#include "runtime/ports.h"

namespace runtime {

// Standard output through the operating system: onto the screen while it is
// the terminal, as bytes to the file or pipe when redirected. Its writes raise
// nothing: a report must never fail.
class StandardOutput {
public:
    StandardOutput(ConsolePort& console, FileSystem& file_system, bool redirected, int fd = 1);
    // The error of a write the operating system refused, the rest of `bytes`
    // dropped (EPIPE: a pipe whose reader has gone); 0 when all was written.
    int write(std::string_view bytes);
    bool redirected() const { return redirected_; }

private:
    ConsolePort& console_;
    FileSystem& file_system_;
    bool redirected_;
    int fd_;
};

// Standard input read byte by byte (through a small buffer); none at its end.
class StandardInput {
public:
    explicit StandardInput(FileSystem& file_system, int fd = 0) : file_system_(file_system), fd_(fd) {}
    std::optional<unsigned char> read_byte();
    // Whether the next read_byte answers without asking the operating system.
    bool has_buffered() const { return next_ < filled_ || ended_; }
    int fd() const { return fd_; }

private:
    FileSystem& file_system_;
    int fd_;
    std::array<char, 512> buffer_{};
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

}  // namespace runtime
