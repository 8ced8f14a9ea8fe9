#include "runtime/failure_line.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "runtime/message_table.h"
#include "runtime/run_error.h"

namespace runtime {
namespace {

bool is_no_space(int os_error) { return os_error == ENOSPC || os_error == EDQUOT || os_error == EFBIG; }

// A name from the root of drive C:, with or without the drive.
bool typed_from_root(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
    return !name.empty() && (name.front() == '\\' || name.front() == '/');
}

// How the user finds `path`; empty for the working folder itself.
std::string shown(const std::string& path, const FileFailure& failure, FileSystem& file_system) {
    if (failure.device || typed_from_root(failure.name)) return path;
    const std::optional<std::string> directory = file_system.current_directory();
    if (!directory) return path;
    const std::string relative = std::filesystem::path(path).lexically_relative(*directory).string();
    return relative == "." ? std::string() : relative;
}

std::string folder_words(const std::string& folder) {
    return folder.empty() ? "the working folder" : "the folder " + folder;
}

// The file or folder the failure reached, and what was wrong with it.
std::string what_was_wrong(std::uint16_t code, const FileFailure& failure, FileSystem& file_system) {
    const std::string file = shown(failure.path, failure, file_system);
    const std::string folder =
        folder_words(shown(std::filesystem::path(failure.path).parent_path().string(), failure, file_system));
    switch (failure.barrier) {
        case Barrier::descriptor_alias:
            return "it leads through /proc, whose links reopen files that programs hold open";
        case Barrier::others_link:
            return "the symbolic link " + file + " belongs to another user";
        case Barrier::others_file:
            return "the file " + file + " belongs to another user";
        case Barrier::not_a_file:
            return file + " is a pipe, a socket or a block device, not a file";
        case Barrier::none:
            break;
    }
    const int error = failure.os_error;
    if (error == EMFILE || error == ENFILE) return "too few file handles are free to open it";
    if (failure.in_folder) {
        switch (error) {
            case ENOENT:
            case ENOTDIR:
                return folder + " does not exist";
            case EACCES:
            case EPERM:
                return folder + " is not writable";
            case EROFS:
                return folder + " is on a read-only file system";
            default:
                return is_no_space(error) ? folder + " takes no new file" : folder + " cannot be used";
        }
    }
    if (failure.path.empty() || error == 0) {
        switch (code) {
            case err::bad_file_name:
                return "the name breaks the PC's rules for file names";
            case err::device_unavailable:
                return "there is no such drive or device here";
            case err::bad_file_mode:
                return "the keyboard cannot be written";
            case err::file_already_open:
                return "it is open already";
            case err::path_not_found:
                return "the working folder was removed";
            case err::disk_full:
                return "the disk took only part of the letter";
            case err::out_of_memory:
                return "no memory is left for it";
            default:
                return "writing " + (file.empty() ? std::string("it") : file) + " failed";
        }
    }
    switch (error) {
        case EACCES:
        case EPERM:
            return (failure.device ? "the device " : "the file ") + file + " may not be written";
        case EAGAIN:
            return "another process holds " + file + " locked";
        case EROFS:
            return file + " is on a read-only file system";
        case EISDIR:
            return file + " is a folder";
        case ELOOP:
            return file + " is a loop of symbolic links";
        case ENOENT:
        case ENXIO:
        case ENODEV:
            return "the device " + file + " is not there";
        default:
            return is_no_space(error) ? "the disk is full" : "writing " + file + " failed";
    }
}

}  // namespace

std::string failure_line(std::uint16_t code, const std::optional<FileFailure>& failure, FileSystem& file_system) {
    const std::string number = "error " + std::to_string(code_number(code));
    if (!failure) return "apply: " + std::string(message_text(code)) + " (" + number + ")";
    const char* said = failure->os_error != 0 ? strerrordesc_np(failure->os_error) : nullptr;
    const std::string why = said != nullptr ? said : std::string(message_text(code));
    return "apply: cannot write " + failure->name + ": " + what_was_wrong(code, *failure, file_system) + " (" + why +
           ", " + number + ")";
}

}  // namespace runtime
