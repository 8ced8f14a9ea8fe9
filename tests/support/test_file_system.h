#pragma once

#include <cerrno>
#include <unistd.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/process/posix_file_system.h"

namespace testing_support {

// The host's file services with a log of the calls on open files and faults
// to inject; names in UTF-8. The printer and serial ports stand in as
// /dev/null when present.
class TestFileSystem : public host::PosixFileSystem {
public:
    TestFileSystem() : PosixFileSystem(host::Charset::utf8) {}

    std::vector<std::string> calls;  // "truncate", "write <count>", "sync", "close"
    std::string written;             // every byte the system took, in order
    std::deque<int> open_errors;     // errno for the next opens; 0 lets one through
    int create_error = 0;            // errno for an open that would make the file
    int lock_error = 0;
    int write_error = 0;             // the next write fails with it
    int truncate_error = 0;
    int sync_error = 0;
    std::optional<std::size_t> disk_space;  // bytes the disk still takes
    bool ports_present = false;
    std::vector<runtime::SerialSettings> serial_settings;

    runtime::Reach check(const std::string& path, bool create) override {
        if (is_port(path)) return ports_present ? PosixFileSystem::check("/dev/null", false) : runtime::Reach{{-1, ENOENT}};
        return PosixFileSystem::check(path, create);
    }
    runtime::Reach open_for_writing(const std::string& path, bool create) override {
        if (!open_errors.empty()) {
            const int error = open_errors.front();
            open_errors.pop_front();
            if (error != 0) return {{-1, error}};
        }
        if (is_port(path)) {
            if (!ports_present) return {{-1, ENOENT}};
            return PosixFileSystem::open_for_writing("/dev/null", false);
        }
        if (create && create_error != 0 && ::access(path.c_str(), F_OK) != 0) return {{-1, create_error}, {}, true};
        return PosixFileSystem::open_for_writing(path, create);
    }
    runtime::OsResult lock_for_writing(int handle) override {
        if (lock_error != 0) return {-1, lock_error};
        return PosixFileSystem::lock_for_writing(handle);
    }
    runtime::OsResult configure_serial(int, const runtime::SerialSettings& settings) override {
        serial_settings.push_back(settings);
        return {};
    }
    runtime::OsResult write(int handle, std::string_view bytes) override {
        if (write_error != 0) return {-1, std::exchange(write_error, 0)};
        if (disk_space) {
            if (*disk_space == 0) return {-1, ENOSPC};
            bytes = bytes.substr(0, *disk_space);
        }
        const runtime::OsResult result = PosixFileSystem::write(handle, bytes);
        if (!result.failed()) {
            calls.push_back("write " + std::to_string(result.value));
            written.append(bytes.substr(0, static_cast<std::size_t>(result.value)));
            if (disk_space) *disk_space -= static_cast<std::size_t>(result.value);
        }
        return result;
    }
    runtime::OsResult truncate(int handle) override {
        calls.push_back("truncate");
        if (truncate_error != 0) return {-1, truncate_error};
        return PosixFileSystem::truncate(handle);
    }
    runtime::OsResult sync(int handle) override {
        calls.push_back("sync");
        if (sync_error != 0) return {-1, sync_error};
        return PosixFileSystem::sync(handle);
    }
    runtime::OsResult close(int handle) override {
        calls.push_back("close");
        return PosixFileSystem::close(handle);
    }

private:
    static bool is_port(const std::string& path) { return path.starts_with("/dev/lp") || path.starts_with("/dev/ttyS"); }
};

}  // namespace testing_support
