#pragma once

#include <cstdint>

namespace runtime {

// True when an errno says the device itself failed: a sharing violation, a
// read-only file system, a missing unit or medium, an I/O error (as opposed
// to a refusal of the request itself).
bool is_device_failure(int os_error);

// The error number a device failure raises: write-protected and sharing 70,
// unknown unit 68, not ready 71 (24 for a character device), unknown medium
// 72 (57 for a character device), anything else 57.
std::uint16_t device_failure_error(int os_error, bool character_device);

}  // namespace runtime
