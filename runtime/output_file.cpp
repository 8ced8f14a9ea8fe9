#include "runtime/output_file.h"

#include <cerrno>
#include <new>
#include <utility>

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

// The device a port's name opens; none for the screen and standard output.
std::string port_path(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::lpt1:
        case DeviceKind::lpt2:
        case DeviceKind::lpt3:
            return device_path("/dev/lp", static_cast<int>(kind) - static_cast<int>(DeviceKind::lpt1));
        case DeviceKind::com1:
        case DeviceKind::com2:
            return device_path("/dev/ttyS", static_cast<int>(kind) - static_cast<int>(DeviceKind::com1));
        default:
            return {};
    }
}

// The device a reserved name opens; none for the console, which the program shows itself.
std::string reserved_path(const ReservedDevice& device) {
    switch (device.kind) {
        case ReservedDevice::Kind::null:
            return "/dev/null";
        case ReservedDevice::Kind::printer:
            return device_path("/dev/lp", device.unit);
        case ReservedDevice::Kind::serial:
            return device_path("/dev/ttyS", device.unit);
        case ReservedDevice::Kind::console:
            break;
    }
    return {};
}


}  // namespace

FileTable::FileTable(FileSystem& file_system, ConsolePort& console, StandardOutput& output, bool screen)
    : file_system_(file_system), console_(console), output_(output), screen_(screen) {}

FileTable::~FileTable() {
    for (const auto& [number, file] : files_) {
        if (file.handle >= 0) file_system_.close(file.handle);
    }
}

void FileTable::open_output(std::string_view name, int file_number) {
    noting(name, [&] {
        const Target target = checked_target(name, file_number);
        if (target.device) {
            open_named_device(target, file_number);
        } else if (target.path.empty()) {
            open_console(file_number);
        } else {
            // A disk file is made when it is missing; a device never.
            const Reach opened = file_system_.open_for_writing(target.path, !target.reserved);
            raise_if_refused(opened, target);
            enter_opened(file_number, target.path, opened);
        }
    });
}

void FileTable::check_name(std::string_view name) {
    noting(name, [&] {
        const Target target = checked_target(name, std::nullopt);
        // As at the open, a missing device is not there.
        if (!target.path.empty()) raise_if_refused(file_system_.check(target.path, !target.device && !target.reserved), target);
    });
}

void FileTable::file_write_text(int file_number, std::string_view text) {
    noting({}, [&] { write_bytes(file_under(file_number), text); });
}

void FileTable::file_write_line(int file_number, std::string_view text) {
    noting({}, [&] {
        OutputFile& file = file_under(file_number);
        write_bytes(file, text);
        write_line_end(file);
    });
}

void FileTable::close_all_files() {
    noting({}, [&] {
        while (!files_.empty()) close_file(files_.begin()->second);
    });
}

std::optional<FileFailure> FileTable::take_failure() { return std::exchange(failure_, std::nullopt); }

template <typename Operation>
void FileTable::noting(std::string_view name, Operation operation) {
    met_ = FileFailure{};
    met_.name = name;
    failure_.reset();
    try {
        operation();
    } catch (const RunError&) {
        failure_ = met_;
        throw;
    }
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
        target.path = port_path(target.device->kind);
        met_.path = target.path;
        met_.device = true;
        return target;
    }
    target.reserved = reserved_device(*disk_name);
    if (target.reserved) {
        if (target.reserved->kind == ReservedDevice::Kind::console && !screen_) raise_error(err::device_unavailable);
        target.path = reserved_path(*target.reserved);
        met_.path = target.path;
        met_.device = true;
        return target;
    }
    target.path = host_path(*disk_name, file_system_);
    met_.path = target.path;
    for (const auto& [number, file] : files_) {
        if (file.device == DeviceKind::disk && !file.os_device && file.path == target.path) {
            raise_error(err::file_already_open);
        }
    }
    return target;
}

void FileTable::raise_if_refused(const Reach& reach, const Target& target) {
    if (!reach.failed()) return;
    met_.barrier = reach.barrier;
    met_.os_error = reach.result.error;
    met_.in_folder = reach.in_folder;
    switch (reach.barrier) {
        case Barrier::descriptor_alias:
        case Barrier::others_link:
        case Barrier::others_file:
            raise_error(err::permission_denied);
        case Barrier::not_a_file:
            raise_error(err::path_file_access_error);
        case Barrier::none:
            break;
    }
    const int error = reach.result.error;
    if (error == EMFILE || error == ENFILE) raise_error(err::too_many_files);
    // A port or printer that is not there, or will not open.
    if (target.device) raise_error(err::device_unavailable);
    if (target.reserved && target.reserved->kind != ReservedDevice::Kind::null) raise_error(err::device_timeout);
    raise_error(open_error(error));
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

void FileTable::raise_said(std::uint16_t code, int os_error, SourcePlace where) {
    met_.os_error = os_error;
    raise_error(code, where);
}

OutputFile& FileTable::file_under(int file_number) {
    const auto found = files_.find(file_number);
    if (!is_valid_number(file_number) || found == files_.end()) raise_error(err::bad_file_name_or_number);
    met_.name = found->second.name;
    met_.path = found->second.path;
    met_.device = found->second.device != DeviceKind::disk || found->second.os_device;
    return found->second;
}

void FileTable::open_named_device(const Target& target, int file_number) {
    OutputFile file;
    file.file_number = static_cast<std::uint8_t>(file_number);
    file.name = met_.name;
    file.device = target.device->kind;
    if (!target.path.empty()) {
        const Reach opened = file_system_.open_for_writing(target.path, false);
        raise_if_refused(opened, target);
        file.path = target.path;
        file.handle = static_cast<int>(opened.result.value);
        const std::optional<SerialSettings> serial = serial_options(target.device->options);
        const bool is_serial = file.device == DeviceKind::com1 || file.device == DeviceKind::com2;
        if (is_serial) {
            if (const OsResult configured = file_system_.configure_serial(file.handle, *serial); configured.failed()) {
                file_system_.close(file.handle);
                raise_said(err::device_unavailable, configured.error);
            }
        }
    }
    enter(std::move(file), 0);
}

void FileTable::open_console(int file_number) {
    OutputFile file;
    file.file_number = static_cast<std::uint8_t>(file_number);
    file.name = met_.name;
    file.path = "CON";
    file.os_device = true;
    enter(std::move(file), device_buffer_size);
}

void FileTable::enter_opened(int file_number, const std::string& path, const Reach& opened) {
    OutputFile file;
    file.file_number = static_cast<std::uint8_t>(file_number);
    file.name = met_.name;
    file.path = path;
    file.handle = static_cast<int>(opened.result.value);
    file.created = opened.created;
    const FileKind kind = file_system_.kind(file.handle);
    if (kind == FileKind::other) discard(file, err::path_file_access_error);
    file.os_device = kind == FileKind::character_device;
    if (file.os_device) {
        if (const OsResult raw = file_system_.set_raw(file.handle); raw.failed()) {
            discard(file, err::device_io_error, raw.error);
        }
    } else {
        // The sharing mode: no second writer, in this run or another, while the file is open.
        const OsResult locked = file_system_.lock_for_writing(file.handle);
        if (locked.failed()) {
            discard(file,
                    locked.error == EACCES || locked.error == EAGAIN ? err::permission_denied : open_error(locked.error),
                    locked.error);
        }
        file.truncate_pending = true;
    }
    const std::size_t buffer_size = file.os_device ? device_buffer_size : disk_buffer_size;
    enter(std::move(file), buffer_size);
}

void FileTable::discard(const OutputFile& file, std::uint16_t code, int os_error) {
    if (file.created) {
        file_system_.remove_created(file.handle, file.path);
    } else if (file.handle >= 0) {
        file_system_.close(file.handle);
    }
    raise_said(code, os_error);
}

void FileTable::enter(OutputFile file, std::size_t buffer_size) {
    try {
        file.buffer.resize(buffer_size);
        const int file_number = file.file_number;
        files_.emplace(file_number, std::move(file));
    } catch (const std::bad_alloc&) {
        discard(file, err::out_of_memory);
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
            if (const int error = output_.write(bytes); error != 0) raise_said(device_failure_error(error, true), error);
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
            raise_said(written.failed() ? device_failure_error(written.error, true) : err::device_io_error,
                       written.error);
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
            return FlushFailure{refusal_error(made.error, false), false, made.error};
        }
        const OsResult cut = file_system_.truncate(file.handle);
        if (cut.failed()) return FlushFailure{refusal_error(cut.error, false), false, cut.error};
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
    if (short_write) return FlushFailure{file.os_device ? err::device_io_error : err::disk_full, true, written.error};
    if (written.failed()) return FlushFailure{refusal_error(written.error, file.os_device), false, written.error};
    return std::nullopt;
}

void FileTable::raise_flush_failure(OutputFile& file, FlushFailure failure) {
    file.failed = true;
    if (failure.disk_full) {
        const int file_number = file.file_number;
        if (file.handle >= 0) file_system_.close(file.handle);
        files_.erase(file_number);
    }
    raise_said(failure.code, failure.os_error);
}

void FileTable::close_file(OutputFile& file) {
    const int file_number = file.file_number;
    met_.name = file.name;
    met_.path = file.path;
    met_.device = file.device != DeviceKind::disk || file.os_device;
    std::uint16_t code = 0;
    int os_error = 0;
    if (file.device == DeviceKind::disk) {
        if (const std::optional<FlushFailure> failure = flush(file)) {
            code = failure->code;
            os_error = failure->os_error;
        }
        // Nothing counts as written before it is on the disk.
        if (code == 0 && !file.os_device) {
            const OsResult synced = file_system_.sync(file.handle);
            if (synced.failed()) {
                code = completion_error(synced.error, false);
                os_error = synced.error;
            }
        }
    }
    if (file.handle >= 0) {
        const OsResult closed = file_system_.close(file.handle);
        if (closed.failed() && code == 0) {
            code = completion_error(closed.error, file.os_device);
            os_error = closed.error;
        }
    }
    files_.erase(file_number);
    if (code != 0) raise_said(code, os_error);
}

}  // namespace runtime
