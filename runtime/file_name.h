#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file_system.h"

namespace runtime {

// Where an open file's bytes go: a disk name, or one of the nine device names.
enum class DeviceKind { disk, kybd, scrn, cons, com1, com2, lpt1, lpt2, lpt3, pipe };

// A name whose first four characters are a device name (any case) followed by
// ':'; what comes after the colon are the device's options.
struct DeviceName {
    DeviceKind kind;
    std::string_view options;
};
std::optional<DeviceName> device_name(std::string_view name);

// One directory or file name of a disk path: from the working directory, as
// the operating system reports it, or typed and normalised (upper case, 8.3).
struct PathComponent {
    std::string text;
    bool typed;
};

// A disk name normalised into its components below the root of drive C:.
struct DiskName {
    std::vector<PathComponent> components;
};

// Normalises a typed disk name; raises 68 for a drive other than C:, 76 for a
// relative name when the working directory is gone, and 64 for a name that
// breaks the naming rules.
DiskName normalise_disk_name(std::string_view name, FileSystem& file_system);

// The host path of a disk name: each typed component, in the file system's
// spelling, is matched without regard to case against what exists; one that
// matches nothing stays as it is.
std::string host_path(const DiskName& name, FileSystem& file_system);

// The operating system's reserved device names, whole or as the last
// component, with or without extension. `unit` counts from 0 (PRN is LPT1,
// AUX is COM1).
struct ReservedDevice {
    enum class Kind { null, console, printer, serial } kind;
    int unit = 0;
};
std::optional<ReservedDevice> reserved_device(const DiskName& name);

}  // namespace runtime
