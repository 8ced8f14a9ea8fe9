#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/os_result.h"

namespace runtime {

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

// What the host refuses a path for the letter for, before the system is
// asked to write it.
enum class Barrier {
    none,
    // It goes through /proc: a process's descriptor, working folder or root,
    // which reopens a file on its own mount with the file's own permissions.
    descriptor_alias,
    // The last component is a symbolic link of neither the user nor the
    // owner of its folder (followed, it could lead anywhere the user may write).
    others_link,
    // A regular file that belongs to another user.
    others_file,
    // A pipe, a socket or a block device.
    not_a_file,
};

// What checking or opening a path for the letter met.
struct Reach {
    // The handle when opened; else the errno of the call that failed.
    OsResult result;
    Barrier barrier = Barrier::none;
    // The failure is the folder's: the file is not there and cannot be made in it.
    bool in_folder = false;
    // The open created the file.
    bool created = false;
    bool failed() const { return barrier != Barrier::none || result.failed(); }
};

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
    // Everything opening `path` for the letter (below) would meet that can be
    // told without opening it for writing: too few free handles (EMFILE), a
    // barrier, a missing folder, a folder or file that may not be written, a
    // missing file or device that is not to be made (without `create`).
    // Nothing is opened for writing, made or changed.
    virtual Reach check(const std::string& path, bool create) = 0;
    // Opens a file or device for writing only, at its start, without cutting
    // it; a missing file is created when `create` is set (mode 0600, whatever
    // the umask, its name synced into its folder). The path is resolved
    // without the kernel's descriptor aliases, and the barriers refuse it as
    // `check` does; the value is the handle.
    virtual Reach open_for_writing(const std::string& path, bool create) = 0;
    // Closes a file that open_for_writing created and removes it again.
    virtual void remove_created(int handle, const std::string& path) = 0;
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
