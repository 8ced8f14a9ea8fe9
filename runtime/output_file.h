#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file_failure.h"
#include "runtime/file_name.h"
#include "runtime/file_system.h"
#include "runtime/ports.h"
#include "runtime/run_error.h"
#include "runtime/standard_io.h"

namespace runtime {

// One open file.
struct OutputFile {
    std::uint8_t file_number = 0;
    // The name as typed.
    std::string name;
    DeviceKind device = DeviceKind::disk;
    // The host path of a disk file or device, as opened.
    std::string path;
    // The open file or device; -1 when the bytes go to the console instead
    // (the reserved name CON, and the SCRN and CONS devices).
    int handle = -1;
    // The handle is a character device: a reserved device name or a device path.
    bool os_device = false;
    // Bytes not yet handed to the operating system; its size is the buffer
    // size (512 for a disk file, 1 for an os_device, none for a named device).
    std::vector<char> buffer;
    std::size_t buffered = 0;
    bool truncate_pending = false;
    // A failure was raised for the file: nothing more is written to it.
    bool failed = false;
    // The open made the file: a failure before it is entered removes it again.
    bool created = false;
};

// The open output files, one per file number. Every failure raises a RunError.
class FileTable {
public:
    // Without a `screen`, the screen devices (SCRN and the reserved name CON) are unavailable.
    FileTable(FileSystem& file_system, ConsolePort& console, StandardOutput& output, bool screen = true);
    // Releases handles still open, without writing their buffers.
    ~FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    void open_output(std::string_view name, int file_number);
    // Raises what open_output would raise for `name` that is told without
    // opening or creating anything: the naming rules, the device part, a
    // screen device with no screen, and what the file system's check tells of
    // the file, device or folder it reaches (FileSystem::check).
    void check_name(std::string_view name);
    void file_write_text(int file_number, std::string_view text);
    void file_write_line(int file_number, std::string_view text);
    // Flushes and closes every open file in turn; a failure stops at that file.
    void close_all_files();
    // What the failure raised last met, once: none when the last failure was
    // not a file's, or it was taken already.
    std::optional<FileFailure> take_failure();

private:
    struct FlushFailure {
        std::uint16_t code;
        bool disk_full;
        int os_error = 0;
    };

    // Where a name sends the bytes.
    struct Target {
        std::optional<DeviceName> device;
        std::optional<ReservedDevice> reserved;
        // The host path of a disk file or device; empty for the screen, the
        // console and standard output.
        std::string path;
    };

    // The target of a name, after every failure that can be told before
    // anything is opened, in the order open_output meets them; the number
    // is checked when one is given.
    Target checked_target(std::string_view name, std::optional<int> file_number);
    void check_device(const DeviceName& device) const;
    void check_free_number(int file_number) const;
    // The file open under a number: 52 when there is none.
    OutputFile& file_under(int file_number);
    // Runs one operation on the file `name` names, keeping what a failure met.
    template <typename Operation>
    void noting(std::string_view name, Operation operation);
    // Raises the number for what a check or an open of the target met.
    void raise_if_refused(const Reach& reach, const Target& target);
    // Raises `code` for what the system said of the file (errno; 0 for nothing).
    [[noreturn]] void raise_said(std::uint16_t code, int os_error, SourcePlace where = SourcePlace::here());
    void open_named_device(const Target& target, int file_number);
    void open_console(int file_number);
    void enter_opened(int file_number, const std::string& path, const Reach& opened);
    // Enters the record with its buffer: 7 when there is no memory for them.
    void enter(OutputFile file, std::size_t buffer_size);
    // Lets go of a file that is not entered (removing it when the open made it) and raises `code`.
    [[noreturn]] void discard(const OutputFile& file, std::uint16_t code, int os_error = 0);

    void write_bytes(OutputFile& file, std::string_view bytes);
    void write_line_end(OutputFile& file);
    void put_byte(OutputFile& file, char byte);
    void write_device(OutputFile& file, std::string_view bytes);
    std::optional<FlushFailure> flush(OutputFile& file);
    void raise_flush_failure(OutputFile& file, FlushFailure failure);
    void close_file(OutputFile& file);

    FileSystem& file_system_;
    ConsolePort& console_;
    StandardOutput& output_;
    bool screen_;
    std::map<int, OutputFile> files_;
    // What the operation under way met so far, and what the last failure met.
    FileFailure met_;
    std::optional<FileFailure> failure_;
};

}  // namespace runtime
