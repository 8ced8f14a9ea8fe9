#include "runtime/output_file.h"

#include <cerrno>
#include <new>

#include "runtime/device_failure.h"
#include "runtime/device_options.h"
#include "runtime/run_error.h"

namespace runtime {
namespace {

constexpr std::size_t disk_buffer_size = 512;
constexpr std::size_t device_buffer_size = 1;
constexpr char end_of_file = 26;

// The disk, the user's quota or the process's file-size limit takes no more.
bool is_no_space(int os_error) { return os_error == ENOSPC || os_error == EDQUOT || os_error == EFBIG; }

bool is_valid_number(int file_number) { return file_number >= 1 && file_number <= 255; }

// A failed open or create of a disk path.
std::uint16_t open_error(int os_error) {
    switch (os_error) {
        case ENOENT:
        case ENOTDIR:
            return err::path_not_found;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ELOOP:
            return err::path_file_access_error;
        default:
            break;
    }
    if (is_device_failure(os_error)) return device_failure_error(os_error, false);
    return err::too_many_files;
}

// The operating system refusing a write, a truncation or a close.
std::uint16_t refusal_error(int os_error, bool os_device) {
    if (os_device) return err::device_io_error;
    if (is_device_failure(os_error)) return device_failure_error(os_error, false);
    if (os_error == EACCES || os_error == EAGAIN) return err::permission_denied;
    return err::path_file_access_error;
}

// A failed sync or close, after which the data may not be on the disk.
std::uint16_t completion_error(int os_error, bool os_device) {
    if (!os_device && is_no_space(os_error)) return err::disk_full;
    return refusal_error(os_error, os_device);
}

std::string device_path(std::string_view stem, int unit) { return std::string(stem) + std::to_string(unit); }

}  // namespace

FileTable::FileTable(FileSystem& file_system, ConsolePort& console, StandardOutput& output, bool screen)
    : file_system_(file_system), console_(console), output_(output), screen_(screen) {}

FileTable::~FileTable() {
    for (const auto& [number, file] : files_) {
        if (file.handle >= 0) file_system_.close(file.handle);
    }
}

void FileTable::open_output(std::string_view name, int file_number) {
    const Target target = checked_target(name, file_number);
    if (target.device) {
        open_named_device(*target.device, file_number);
    } else if (target.reserved) {
        open_reserved_device(*target.reserved, file_number);
    } else {
        enter_opened(file_number, target.path, open_disk_file(target.path));
    }
}

void FileTable::check_name(std::string_view name) { checked_target(name, std::nullopt); }

void FileTable::file_write_text(int file_number, std::string_view text) { write_bytes(file_under(file_number), text); }

void FileTable::file_write_line(int file_number, std::string_view text) {
    OutputFile& file = file_under(file_number);
    write_bytes(file, text);
    write_line_end(file);
}

void FileTable::close_all_files() {
    while (!files_.empty()) close_file(files_.begin()->second);
}

FileTable::Target FileTable::checked_target(std::string_view name, std::optional<int> file_number) {
    if (name.empty()) raise_error(err::bad_file_name_or_number);
    Target target;
    target.device = device_name(name);
    std::optional<DiskName> disk_name;
    if (!target.device) disk_name = normalise_disk_name(name, file_system_);
    if (file_number) check_free_number(*file_number);
    if (target.device) {
        check_device(*target.device);
        return target;
    }
    target.reserved = reserved_device(*disk_name);
    if (target.reserved) {
        if (target.reserved->kind == ReservedDevice::Kind::console && !screen_) raise_error(err::device_unavailable);
        return target;
    }
    target.path = host_path(*disk_name, file_system_);
    for (const auto& [number, file] : files_) {
        if (file.device == DeviceKind::disk && !file.os_device && file.path == target.path) {
            raise_error(err::file_already_open);
        }
    }
    // Opening would find a folder of the path missing, or a file where a folder should be.
    const std::string folder = target.path.substr(0, target.path.find_last_of('/') + 1);
    const int looked_up = file_system_.lookup_error(folder);
    if (looked_up == ENOENT || looked_up == ENOTDIR) raise_error(err::path_not_found);
    return target;
}

void FileTable::check_device(const DeviceName& device) const {
    switch (device.kind) {
        case DeviceKind::kybd:
            raise_error(err::bad_file_mode);
        case DeviceKind::pipe:
            raise_error(err::device_unavailable);
        case DeviceKind::scrn:
            if (!screen_) raise_error(err::device_unavailable);
            return;
        case DeviceKind::lpt1:
        case DeviceKind::lpt2:
        case DeviceKind::lpt3:
            if (!valid_printer_options(device.options)) raise_error(err::bad_file_name);
            return;
        case DeviceKind::com1:
        case DeviceKind::com2:
            if (!serial_options(device.options)) raise_error(err::bad_file_name);
            return;
        default:
            return;
    }
}

void FileTable::check_free_number(int file_number) const {
    if (!is_valid_number(file_number)) raise_error(err::bad_file_name_or_number);
    if (files_.contains(file_number)) raise_error(err::file_already_open);
}

OutputFile& FileTable::file_under(int file_number) {
    const auto found = files_.find(file_number);
    if (!is_valid_number(file_number) || found == files_.end()) raise_error(err::bad_file_name_or_number);
    return found->second;
}

void FileTable::open_named_device(const DeviceName& device, int file_number) {
    OutputFile file;
    file.file_number = static_cast<std::uint8_t>(file_number);
    file.device = device.kind;
    std::optional<SerialSettings> serial;
    if (device.kind == DeviceKind::lpt1 || device.kind == DeviceKind::lpt2 || device.kind == DeviceKind::lpt3) {
        file.path = device_path("/dev/lp", static_cast<int>(device.kind) - static_cast<int>(DeviceKind::lpt1));
    } else if (device.kind == DeviceKind::com1 || device.kind == DeviceKind::com2) {
        serial = serial_options(device.options);
        file.path = device_path("/dev/ttyS", static_cast<int>(device.kind) - static_cast<int>(DeviceKind::com1));
    }
    if (!file.path.empty()) {
        const OsResult opened = file_system_.open_for_writing(file.path);
        if (opened.failed()) {
            raise_error(opened.error == EMFILE || opened.error == ENFILE ? err::too_many_files
                                                                         : err::device_unavailable);
        }
        file.handle = static_cast<int>(opened.value);
        if (serial && file_system_.configure_serial(file.handle, *serial).failed()) {
            file_system_.close(file.handle);
            raise_error(err::device_unavailable);
        }
    }
    enter(std::move(file), 0);
}

void FileTable::open_reserved_device(const ReservedDevice& device, int file_number) {
    using Kind = ReservedDevice::Kind;
    if (device.kind == Kind::console) {
        OutputFile file;
        file.file_number = static_cast<std::uint8_t>(file_number);
        file.path = "CON";
        file.os_device = true;
        enter(std::move(file), device_buffer_size);
        return;
    }
    const std::string path = device.kind == Kind::null      ? std::string("/dev/null")
                             : device.kind == Kind::printer ? device_path("/dev/lp", device.unit)
                                                            : device_path("/dev/ttyS", device.unit);
    const OsResult opened = file_system_.open_for_writing(path);
    if (opened.failed()) {
        if (device.kind == Kind::null || opened.error == EMFILE || opened.error == ENFILE) {
            raise_error(open_error(opened.error));
        }
        raise_error(err::device_timeout);
    }
    enter_opened(file_number, path, static_cast<int>(opened.value));
}

int FileTable::open_disk_file(const std::string& path) {
    // A disk file is a regular file (or a device the system names); a pipe, a
    // socket or a block device is refused before it is opened.
    if (file_system_.kind_of(path) == FileKind::other) raise_error(err::path_file_access_error);
    OsResult opened = file_system_.open_for_writing(path);
    if (opened.error == ENOENT) {
        const OsResult created = file_system_.create_file(path);
        if (created.failed()) raise_error(open_error(created.error));
        opened = file_system_.open_for_writing(path);
        if (opened.error == ENOENT) raise_error(err::file_not_found);
    }
    if (opened.failed()) raise_error(open_error(opened.error));
    return static_cast<int>(opened.value);
}

void FileTable::enter_opened(int file_number, const std::string& path, int handle) {
    OutputFile file;
    file.file_number = static_cast<std::uint8_t>(file_number);
    file.path = path;
    file.handle = handle;
    const FileKind kind = file_system_.kind(handle);
    if (kind == FileKind::other) {
        file_system_.close(handle);
        raise_error(err::path_file_access_error);
    }
    file.os_device = kind == FileKind::character_device;
    if (file.os_device) {
        if (file_system_.set_raw(handle).failed()) {
            file_system_.close(handle);
            raise_error(err::device_io_error);
        }
    } else {
        // The sharing mode: no second writer, in this run or another, while the file is open.
        const OsResult locked = file_system_.lock_for_writing(handle);
        if (locked.failed()) {
            file_system_.close(handle);
            raise_error(locked.error == EACCES || locked.error == EAGAIN ? err::permission_denied
                                                                         : open_error(locked.error));
        }
        file.truncate_pending = true;
    }
    const std::size_t buffer_size = file.os_device ? device_buffer_size : disk_buffer_size;
    enter(std::move(file), buffer_size);
}

void FileTable::enter(OutputFile file, std::size_t buffer_size) {
    try {
        file.buffer.resize(buffer_size);
        const int file_number = file.file_number;
        files_.emplace(file_number, std::move(file));
    } catch (const std::bad_alloc&) {
        if (file.handle >= 0) file_system_.close(file.handle);
        raise_error(err::out_of_memory);
    }
}

void FileTable::write_bytes(OutputFile& file, std::string_view bytes) {
    if (file.failed) return;
    switch (file.device) {
        case DeviceKind::scrn:
            console_.write_screen_text(bytes);
            return;
        case DeviceKind::cons:
            // The letter is no report: a standard output that refuses it is a failed device.
            if (const int error = output_.write(bytes); error != 0) raise_error(device_failure_error(error, true));
            return;
        case DeviceKind::disk:
            for (const char byte : bytes) put_byte(file, byte);
            return;
        default:
            write_device(file, bytes);
            return;
    }
}

void FileTable::write_line_end(OutputFile& file) {
    if (file.failed) return;
    switch (file.device) {
        case DeviceKind::scrn:
            console_.write_screen_line_end();
            return;
        case DeviceKind::com1:
        case DeviceKind::com2:
            write_device(file, "\r");
            return;
        default:
            write_bytes(file, "\r\n");
            break;
    }
    if (file.device == DeviceKind::disk && file.os_device) {
        if (const std::optional<FlushFailure> failure = flush(file)) raise_flush_failure(file, *failure);
    }
}

void FileTable::put_byte(OutputFile& file, char byte) {
    if (file.os_device && byte == end_of_file) return;
    if (file.buffered == file.buffer.size()) {
        if (const std::optional<FlushFailure> failure = flush(file)) raise_flush_failure(file, *failure);
    }
    file.buffer[file.buffered++] = byte;
}

void FileTable::write_device(OutputFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const OsResult written = file_system_.write(file.handle, bytes);
        if (written.failed() || written.value == 0) {
            file.failed = true;
            raise_error(written.failed() ? device_failure_error(written.error, true) : err::device_io_error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written.value));
    }
}

std::optional<FileTable::FlushFailure> FileTable::flush(OutputFile& file) {
    if (file.failed) {
        file.buffered = 0;
        return std::nullopt;
    }
    if (file.truncate_pending) {
        // The former content of the file is gone from here on; the letter
        // that replaces it is for its owner's eyes only.
        file.truncate_pending = false;
        if (const OsResult made = file_system_.make_private(file.handle); made.failed()) {
            return FlushFailure{refusal_error(made.error, false), false};
        }
        const OsResult cut = file_system_.truncate(file.handle);
        if (cut.failed()) return FlushFailure{refusal_error(cut.error, false), false};
    }
    if (file.buffered == 0) return std::nullopt;
    const std::string_view bytes(file.buffer.data(), file.buffered);
    file.buffered = 0;
    if (file.handle < 0) {
        console_.write_standard_output(bytes);
        return std::nullopt;
    }
    const OsResult written = file_system_.write(file.handle, bytes);
    const bool short_write =
        written.failed() ? is_no_space(written.error) : static_cast<std::size_t>(written.value) < bytes.size();
    if (short_write) return FlushFailure{file.os_device ? err::device_io_error : err::disk_full, true};
    if (written.failed()) return FlushFailure{refusal_error(written.error, file.os_device), false};
    return std::nullopt;
}

void FileTable::raise_flush_failure(OutputFile& file, FlushFailure failure) {
    file.failed = true;
    if (failure.disk_full) {
        const int file_number = file.file_number;
        if (file.handle >= 0) file_system_.close(file.handle);
        files_.erase(file_number);
    }
    raise_error(failure.code);
}

void FileTable::close_file(OutputFile& file) {
    const int file_number = file.file_number;
    std::uint16_t code = 0;
    if (file.device == DeviceKind::disk) {
        if (const std::optional<FlushFailure> failure = flush(file)) code = failure->code;
        // Nothing counts as written before it is on the disk.
        if (code == 0 && !file.os_device) {
            const OsResult synced = file_system_.sync(file.handle);
            if (synced.failed()) code = completion_error(synced.error, false);
        }
    }
    if (file.handle >= 0) {
        const OsResult closed = file_system_.close(file.handle);
        if (closed.failed() && code == 0) code = completion_error(closed.error, file.os_device);
    }
    files_.erase(file_number);
    if (code != 0) raise_error(code);
}

}  // namespace runtime
