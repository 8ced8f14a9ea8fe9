// Any typed file name: either the name is refused with 64 "Bad file name",
// 68 "Device unavailable" (a drive other than C:) or 76 "Path not found" (no
// working directory for a relative name), or it becomes a path whose typed components are upper
// case, free of the forbidden characters and of 8.3 shape, within 128
// characters; the host path matches each component to what the directory
// holds or keeps it as typed. Only the working directory and directory
// listings are asked for; nothing is opened. Device names and their options
// are read without failing.
//
// Input: a flags byte (bits 0-1: the working directory), then the name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/device_options.h"
#include "runtime/file_name.h"
#include "runtime/file_system.h"
#include "runtime/run_error.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view text) {
    std::string result;
    for (const char c : text) result += upper(c);
    return result;
}

// A directory tree of mixed-case names that can only be looked at.
class LookOnlyFileSystem : public runtime::FileSystem {
public:
    explicit LookOnlyFileSystem(std::optional<std::string> directory) : directory_(std::move(directory)) {}

    std::optional<std::string> current_directory() override { return directory_; }
    std::vector<std::string> directory_entries(const std::string& directory) override {
        if (directory == "/") return {"home", "Dev", "tmp", "TMP"};
        return {"board.app", "BOARD.APP", "Letters", "readme", "sub dir", "x.y"};
    }

    std::string host_name(std::string_view name) override { return std::string(name); }
    runtime::Reach check(const std::string&, bool) override { std::abort(); }
    runtime::Reach open_for_writing(const std::string&, bool) override { std::abort(); }
    void remove_created(int, const std::string&) override { std::abort(); }
    runtime::OsResult lock_for_writing(int) override { std::abort(); }
    runtime::FileKind kind(int) override { std::abort(); }
    runtime::OsResult set_raw(int) override { std::abort(); }
    runtime::OsResult configure_serial(int, const runtime::SerialSettings&) override { std::abort(); }
    runtime::OsResult read(int, std::span<char>) override { std::abort(); }
    runtime::OsResult write(int, std::string_view) override { std::abort(); }
    runtime::OsResult make_private(int) override { std::abort(); }
    runtime::OsResult truncate(int) override { std::abort(); }
    runtime::OsResult sync(int) override { std::abort(); }
    runtime::OsResult close(int) override { std::abort(); }

private:
    std::optional<std::string> directory_;
};

bool forbidden(char c) {
    return static_cast<unsigned char>(c) < 32 || std::string_view("\"+,:;<=>[]|*?\\/").find(c) != std::string_view::npos;
}

// Upper case, none of the forbidden characters, a base of one to eight
// characters and at most one dot, followed by one to three characters.
bool well_shaped(std::string_view component) {
    for (const char c : component) {
        if ((c >= 'a' && c <= 'z') || forbidden(c)) return false;
    }
    if (component.empty()) return true;
    const std::size_t dot = component.find('.');
    if (dot == std::string_view::npos) return component.size() <= 8;
    const std::string_view extension = component.substr(dot + 1);
    return dot >= 1 && dot <= 8 && !extension.empty() && extension.size() <= 3 &&
           extension.find('.') == std::string_view::npos;
}

std::vector<std::string> host_pieces(const std::string& path) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : path.substr(1)) {
        if (c == '/') {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.push_back(piece);
    return pieces;
}

void check_devices(std::string_view name) {
    const std::optional<runtime::DeviceName> device = runtime::device_name(name);
    if (!device) return;
    check(name.size() >= 5 && name[4] == ':' && device->options == name.substr(5));
    runtime::valid_printer_options(device->options);
    if (const std::optional<runtime::SerialSettings> serial = runtime::serial_options(device->options)) {
        check(serial->speed >= 75 && serial->speed <= 115200);
        check(std::string_view("NEOSM").find(serial->parity) != std::string_view::npos);
        check(serial->data_bits >= 5 && serial->data_bits <= 8);
        check(serial->stop_bits == 1 || serial->stop_bits == 2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::optional<std::string> directories[] = {"/home/sysop/bbs", "/", std::nullopt, "/tmp"};
    const std::optional<std::string>& directory = directories[data[0] % 4];
    const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
    check_devices(name);

    LookOnlyFileSystem file_system(directory);
    const bool has_drive = name.size() >= 2 && name[1] == ':';
    const bool other_drive = has_drive && upper(name[0]) != 'C';
    const std::string_view rest = has_drive ? name.substr(2) : name;
    const bool relative = rest.empty() || (rest[0] != '\\' && rest[0] != '/');
    runtime::DiskName disk_name;
    try {
        disk_name = runtime::normalise_disk_name(name, file_system);
    } catch (const runtime::RunError& e) {
        const std::uint16_t expected = other_drive              ? runtime::err::device_unavailable
                                       : relative && !directory ? runtime::err::path_not_found
                                                                : runtime::err::bad_file_name;
        check(e.code == expected);
        return 0;
    }
    check(!other_drive && (!relative || directory));

    // The working directory's components, then the typed ones.
    std::size_t length = 2;
    bool typed_seen = false;
    for (const runtime::PathComponent& component : disk_name.components) {
        if (!component.typed) {
            check(!typed_seen);
            continue;
        }
        typed_seen = true;
        check(well_shaped(component.text));
        length += 1 + component.text.size();
    }
    check(length <= 128);
    runtime::reserved_device(disk_name);

    // Each component is the name the directory holds under other case, or stays as it is.
    const std::string path = runtime::host_path(disk_name, file_system);
    check(!path.empty() && path[0] == '/');
    if (disk_name.components.empty()) {
        check(path == "/");
        return 0;
    }
    const std::vector<std::string> pieces = host_pieces(path);
    check(pieces.size() == disk_name.components.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const runtime::PathComponent& component = disk_name.components[i];
        check(pieces[i] == component.text || (component.typed && upper(pieces[i]) == component.text));
    }
    return 0;
}
