#pragma once

#include <map>
#include <memory>

#include "host/process/signals.h"
#include "host/output/charset.h"
#include "runtime/file_system.h"

namespace host {

// The run time's file services on the host's system calls. Names are spelled
// in the locale's encoding: UTF-8, or code page 437 itself (any other
// encoding gets the bytes as they are). From a letter's create or open to its
// close the ending signals are held (signals::EndingsHeld), and each call
// that may wait is a signals::BlockingCall.
class PosixFileSystem : public runtime::FileSystem {
public:
    PosixFileSystem() : PosixFileSystem(locale_charset()) {}
    explicit PosixFileSystem(Charset names) : utf8_names_(names == Charset::utf8) {}

    std::optional<std::string> current_directory() override;
    std::vector<std::string> directory_entries(const std::string& directory) override;
    std::string host_name(std::string_view name) override;
    runtime::Reach check(const std::string& path, bool create) override;
    runtime::Reach open_for_writing(const std::string& path, bool create) override;
    void remove_created(int handle, const std::string& path) override;
    runtime::OsResult lock_for_writing(int handle) override;
    runtime::FileKind kind(int handle) override;
    runtime::OsResult set_raw(int handle) override;
    runtime::OsResult configure_serial(int handle, const runtime::SerialSettings& settings) override;
    runtime::OsResult read(int handle, std::span<char> buffer) override;
    runtime::OsResult write(int handle, std::string_view bytes) override;
    runtime::OsResult make_private(int handle) override;
    runtime::OsResult truncate(int handle) override;
    runtime::OsResult sync(int handle) override;
    runtime::OsResult close(int handle) override;

private:
    bool utf8_names_;
    // Each letter open, by its handle, with its hold on the ending signals.
    std::map<int, std::unique_ptr<signals::EndingsHeld>> letters_held_;
};

}  // namespace host
