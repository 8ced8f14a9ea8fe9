#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// The outcome of one operating-system call: `value` when it succeeded, else
// the call's errno in `error`.
struct OsResult {
    long value = 0;
    int error = 0;
    bool failed() const { return error != 0; }
};

// How a serial port is set up: speed in bits per second, parity 'N', 'E',
// 'O', 'S' or 'M', data bits 5 to 8, stop bits 1 or 2.
struct SerialSettings {
    int speed = 300;
    char parity = 'E';
    int data_bits = 7;
    int stop_bits = 1;
};

// What a path or handle names: a regular file, a character device (a
// terminal, a printer, the null device), or anything else (a directory, a
// pipe, a socket, a block device).
enum class FileKind { regular, character_device, other };

// The operating system's file services as the run time uses them (the output
// files and the redirected standard streams); a seam so that tests can watch
// the calls and inject faults.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The process's working directory; none when it cannot be had.
    virtual std::optional<std::string> current_directory() = 0;
    // The names in a directory ("." and ".." left out); empty when it cannot be read.
    virtual std::vector<std::string> directory_entries(const std::string& directory) = 0;
    // A name of code-page-437 bytes as the file system spells it: in the
    // locale's encoding.
    virtual std::string host_name(std::string_view name) = 0;
    // What the path names, symbolic links followed; none when nothing is there.
    virtual std::optional<FileKind> kind_of(const std::string& path) = 0;
    // The errno of looking the path up, symbolic links followed; 0 when it is there.
    virtual int lookup_error(const std::string& path) = 0;

    // Opens an existing file or device for writing only, at its start,
    // without cutting it; the value is the handle.
    virtual OsResult open_for_writing(const std::string& path) = 0;
    // Creates a new empty file (mode 0600) and closes it again, its name
    // synced into its directory; an existing file is left as it is.
    virtual OsResult create_file(const std::string& path) = 0;
    // Takes the write lock on the whole file; refused while another process holds one.
    virtual OsResult lock_for_writing(int handle) = 0;
    virtual FileKind kind(int handle) = 0;
    // Switches a terminal device to raw output; other devices are raw already.
    // A terminal set up by either gets its settings back when it is closed.
    virtual OsResult set_raw(int handle) = 0;
    virtual OsResult configure_serial(int handle, const SerialSettings& settings) = 0;

    // One read into `buffer`; the value is the count of bytes read, 0 at the end.
    virtual OsResult read(int handle, std::span<char> buffer) = 0;
    // One write; the value is the count of bytes the system took.
    virtual OsResult write(int handle, std::string_view bytes) = 0;
    // A regular file the user owns made readable and writable by its owner
    // only (it is to hold the letter); any other file or device is left as it is.
    virtual OsResult make_private(int handle) = 0;
    // Cuts the file at its start.
    virtual OsResult truncate(int handle) = 0;
    // Waits until the file's data are on the disk.
    virtual OsResult sync(int handle) = 0;
    virtual OsResult close(int handle) = 0;
};

}  // namespace runtime
