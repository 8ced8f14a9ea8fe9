#include "runtime/device_failure.h"

#include <cerrno>

#include "runtime/run_error.h"

namespace runtime {

bool is_device_failure(int os_error) {
    switch (os_error) {
        case EIO:
        case EROFS:
        case ETXTBSY:
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
        case EMEDIUMTYPE:
            return true;
        default:
            return false;
    }
}

std::uint16_t device_failure_error(int os_error, bool character_device) {
    switch (os_error) {
        case ETXTBSY:
        case EROFS:
            return err::permission_denied;
        case ENXIO:
        case ENODEV:
            return err::device_unavailable;
        case ENOMEDIUM:
            return character_device ? err::device_timeout : err::disk_not_ready;
        case EMEDIUMTYPE:
            return character_device ? err::device_io_error : err::disk_media_error;
        default:
            return err::device_io_error;
    }
}

}  // namespace runtime
