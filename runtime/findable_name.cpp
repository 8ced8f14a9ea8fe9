#include "runtime/findable_name.h"

#include <algorithm>

#include "runtime/file_name.h"
#include "runtime/run_error.h"

namespace runtime {

std::string findable_name(std::string_view name, FileSystem& file_system) {
    if (device_name(name)) {
        std::string device(name.substr(0, 5));
        std::transform(device.begin(), device.end(), device.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
        return device;
    }
    try {
        const DiskName disk_name = normalise_disk_name(name, file_system);
        if (reserved_device(disk_name)) {
            const std::string& last = disk_name.components.back().text;
            return last.substr(0, last.find('.'));
        }
        const std::string path = host_path(disk_name, file_system);
        const std::optional<std::string> directory = file_system.current_directory();
        if (!directory) return path;
        const std::string below = *directory == "/" ? "/" : *directory + "/";
        return path.starts_with(below) ? path.substr(below.size()) : path;
    } catch (const RunError&) {
        // The name opened a moment ago; should the working directory have
        // gone since, the name as typed.
        return std::string(name);
    }
}

}  // namespace runtime
