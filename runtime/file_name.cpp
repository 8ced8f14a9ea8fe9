#include "runtime/file_name.h"

#include <algorithm>
#include <array>

#include "runtime/run_error.h"

namespace runtime {
namespace {

constexpr std::size_t max_path_length = 128;
constexpr std::size_t base_length = 8;
constexpr std::size_t extension_length = 3;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) { return upper(c); });
    return result;
}

// A typed name separates with either; the system's own paths with "/" alone,
// where a backslash is part of a folder's name.
constexpr std::string_view typed_separators = "\\/";
constexpr std::string_view system_separators = "/";

bool is_separator(char c) { return typed_separators.find(c) != std::string_view::npos; }

bool is_forbidden(char c) {
    constexpr std::string_view forbidden = "\"+,:;<=>[]|";
    return static_cast<unsigned char>(c) < 32 || forbidden.find(c) != std::string_view::npos;
}

// Splits at the separators; a leading one gives no empty first piece.
std::vector<std::string> split_path(std::string_view path, std::string_view separators) {
    std::vector<std::string> pieces;
    if (!path.empty() && separators.find(path.front()) != std::string_view::npos) path.remove_prefix(1);
    std::string piece;
    for (const char c : path) {
        if (separators.find(c) != std::string_view::npos) {
            pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.push_back(std::move(piece));
    return pieces;
}

// Base name of eight characters and extension of three: a ninth character
// without a dot starts the extension, a further dot is refused, and a long
// extension is cut.
std::string shape_8_3(std::string_view component) {
    std::string base;
    std::string extension;
    bool in_extension = false;
    for (const char c : component) {
        if (c == '.') {
            if (in_extension) raise_error(err::bad_file_name);
            in_extension = true;
        } else if (!in_extension && base.size() < base_length) {
            base += c;
        } else {
            in_extension = true;
            if (extension.size() < extension_length) extension += c;
        }
    }
    return extension.empty() ? base : base + "." + extension;
}

}  // namespace

std::optional<DeviceName> device_name(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, DeviceKind>, 9> devices{{
        {"KYBD", DeviceKind::kybd},
        {"SCRN", DeviceKind::scrn},
        {"CONS", DeviceKind::cons},
        {"COM1", DeviceKind::com1},
        {"COM2", DeviceKind::com2},
        {"LPT1", DeviceKind::lpt1},
        {"LPT2", DeviceKind::lpt2},
        {"LPT3", DeviceKind::lpt3},
        {"PIPE", DeviceKind::pipe},
    }};
    if (name.size() < 5 || name[4] != ':') return std::nullopt;
    const std::string head = upper(name.substr(0, 4));
    for (const auto& [text, kind] : devices) {
        if (head == text) return DeviceName{kind, name.substr(5)};
    }
    return std::nullopt;
}

DiskName normalise_disk_name(std::string_view name, FileSystem& file_system) {
    if (name.size() >= 2 && name[1] == ':') {
        if (upper(name[0]) != 'C') raise_error(err::device_unavailable);
        name.remove_prefix(2);
    }
    DiskName result;
    std::vector<PathComponent>& components = result.components;
    if (name.empty() || !is_separator(name.front())) {
        // On Linux a working directory that cannot be told has been removed.
        const std::optional<std::string> directory = file_system.current_directory();
        if (!directory) raise_error(err::path_not_found);
        for (std::string& piece : split_path(*directory, system_separators)) {
            if (!piece.empty()) components.push_back({std::move(piece), false});
        }
    }

    std::string typed;
    for (const char c : name) {
        if (is_forbidden(c)) raise_error(err::bad_file_name);
        typed += upper(c);
    }
    if (!name.empty()) {
        for (std::string& piece : split_path(typed, typed_separators)) {
            if (piece == ".") continue;
            if (piece == "..") {
                if (components.empty()) raise_error(err::bad_file_name);
                components.pop_back();
                continue;
            }
            if (!piece.empty() && piece.front() == '.') raise_error(err::bad_file_name);
            components.push_back({std::move(piece), true});
        }
    }

    // The limit counts the drive, its root and the typed components; the
    // working directory is the host's and is not counted.
    std::size_t length = 2;
    for (PathComponent& component : components) {
        if (!component.typed) continue;
        component.text = shape_8_3(component.text);
        length += 1 + component.text.size();
    }
    if (length > max_path_length) raise_error(err::bad_file_name);
    if (typed.find_first_of("*?") != std::string::npos) raise_error(err::bad_file_name);
    return result;
}

std::string host_path(const DiskName& name, FileSystem& file_system) {
    std::string path;
    for (const PathComponent& component : name.components) {
        const std::string directory = path.empty() ? "/" : path;
        std::string found = component.text;
        if (component.typed && !component.text.empty()) {
            // Upper-casing touches only the letters a to z, which every
            // encoding of a name spells as those bytes.
            found = file_system.host_name(component.text);
            std::vector<std::string> entries = file_system.directory_entries(directory);
            std::sort(entries.begin(), entries.end());
            const auto exact = std::find(entries.begin(), entries.end(), found);
            const auto same_letters = std::find_if(entries.begin(), entries.end(),
                                                   [&](const std::string& entry) { return upper(entry) == found; });
            if (exact == entries.end() && same_letters != entries.end()) found = *same_letters;
        }
        path += '/';
        path += found;
    }
    return path.empty() ? "/" : path;
}

std::optional<ReservedDevice> reserved_device(const DiskName& name) {
    using Kind = ReservedDevice::Kind;
    static constexpr std::array<std::pair<std::string_view, ReservedDevice>, 11> reserved{{
        {"NUL", {Kind::null, 0}},
        {"CON", {Kind::console, 0}},
        {"PRN", {Kind::printer, 0}},
        {"LPT1", {Kind::printer, 0}},
        {"LPT2", {Kind::printer, 1}},
        {"LPT3", {Kind::printer, 2}},
        {"AUX", {Kind::serial, 0}},
        {"COM1", {Kind::serial, 0}},
        {"COM2", {Kind::serial, 1}},
        {"COM3", {Kind::serial, 2}},
        {"COM4", {Kind::serial, 3}},
    }};
    if (name.components.empty() || !name.components.back().typed) return std::nullopt;
    const std::string& last = name.components.back().text;
    const std::string_view base = std::string_view(last).substr(0, last.find('.'));
    for (const auto& [text, device] : reserved) {
        if (base == text) return device;
    }
    return std::nullopt;
}

}  // namespace runtime
