// The line in words that standard error gets after an error report: the name
// as typed, what it reached and what was wrong, what the system said and the
// number; a path as the user can find it, and never more of the folders above
// the working folder than the name itself told.
#include "runtime/failure_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "runtime/run_error.h"
#include "support/files.h"
#include "support/test_file_system.h"

namespace {

using runtime::Barrier;
using runtime::FileFailure;
namespace err = runtime::err;

// Each row hands failure_line a finished failure record and compares the whole line. No row
// creates or opens its file, so the wording has to follow from the code, the record and the file
// system object, not from a real failed open.
TEST(FailureLine, SaysWhatTheFailureMetInWords) {
    // Has to outlive the loop: the short names expected below, such as BOARD.APP for here +
    // "/BOARD.APP", hold only while this is the working folder.
    const testing_support::TemporaryFolder dir;
    const std::string here = dir.path().string();
    // A path up here is told as "..", as the user typed it, so the temporary folder's own location
    // must not show up in the line.
    const std::string above = dir.path().parent_path().string();
    const struct {
        // The number printed at the end is this code, not errno: EACCES comes out as error 75 for
        // board.app but as error 24 for COM1.
        std::uint16_t code;
        // In order: the name as typed, the path it reached, the barrier met, errno, whether the
        // folder rather than the file is at fault, and whether it is a device. With EACCES and no
        // barrier, the fifth value alone turns "the file BOARD.APP may not be written" into "the
        // working folder is not writable". Where errno is 0, the words in brackets come from the
        // code instead: 70 gives "Permission denied", 64 gives "Bad file name".
        FileFailure failure;
        // Starts with the typed name unchanged, backslashes and case included, while the reason
        // after it uses the name on disk. That is why "COM1:" is followed by a second colon.
        std::string line;
    } cases[] = {
        {err::path_file_access_error, {"board.app", here + "/BOARD.APP", Barrier::none, EACCES, true},
         "apply: cannot write board.app: the working folder is not writable (Permission denied, error 75)"},
        {err::path_file_access_error, {"\\usr\\x.app", "/usr/X.APP", Barrier::none, EACCES, true},
         "apply: cannot write \\usr\\x.app: the folder /usr is not writable (Permission denied, error 75)"},
        {err::permission_denied, {"..\\x.app", above + "/X.APP", Barrier::none, EROFS, true},
         "apply: cannot write ..\\x.app: the folder .. is on a read-only file system (Read-only file system, error "
         "70)"},
        {err::path_not_found, {"nope\\x.app", here + "/NOPE/X.APP", Barrier::none, ENOENT, true},
         "apply: cannot write nope\\x.app: the folder NOPE does not exist (No such file or directory, error 76)"},
        {err::path_file_access_error, {"board.app", here + "/BOARD.APP", Barrier::none, EACCES, false},
         "apply: cannot write board.app: the file BOARD.APP may not be written (Permission denied, error 75)"},
        {err::path_file_access_error, {"sub\\x", here + "/SUB/X", Barrier::none, EISDIR, false},
         "apply: cannot write sub\\x: SUB/X is a folder (Is a directory, error 75)"},
        {err::permission_denied, {"board.app", here + "/board.app", Barrier::others_file, 0, false},
         "apply: cannot write board.app: the file board.app belongs to another user (Permission denied, error 70)"},
        {err::permission_denied, {"board.app", here + "/BOARD.APP", Barrier::others_link, 0, false},
         "apply: cannot write board.app: the symbolic link BOARD.APP belongs to another user (Permission denied, "
         "error 70)"},
        {err::permission_denied, {"\\dev\\stderr", "/dev/stderr", Barrier::descriptor_alias, 0, true},
         "apply: cannot write \\dev\\stderr: it leads through /proc, whose links reopen files that programs hold "
         "open (Permission denied, error 70)"},
        {err::too_many_files, {"board.app", here + "/BOARD.APP", Barrier::none, EMFILE, false},
         "apply: cannot write board.app: too few file handles are free to open it (Too many open files, error 67)"},
        {err::permission_denied, {"board.app", here + "/BOARD.APP", Barrier::none, EAGAIN, false},
         "apply: cannot write board.app: another process holds BOARD.APP locked (Resource temporarily unavailable, "
         "error 70)"},
        {err::device_unavailable, {"COM1:", "/dev/ttyS0", Barrier::none, ENOENT, false, true},
         "apply: cannot write COM1:: the device /dev/ttyS0 is not there (No such file or directory, error 68)"},
        {err::device_timeout, {"COM1", "/dev/ttyS0", Barrier::none, EACCES, false, true},
         "apply: cannot write COM1: the device /dev/ttyS0 may not be written (Permission denied, error 24)"},
        {err::disk_full, {"board.app", here + "/BOARD.APP", Barrier::none, ENOSPC, false},
         "apply: cannot write board.app: the disk is full (No space left on device, error 61)"},
        {err::bad_file_name, {"my.board.app", "", Barrier::none, 0, false},
         "apply: cannot write my.board.app: the name breaks the PC's rules for file names (Bad file name, error 64)"},
    };
    // One object serves all the rows and the call without a file after them, so no expected line
    // may depend on an earlier call.
    testing_support::TestFileSystem file_system;
    for (const auto& c : cases) {
        EXPECT_EQ(runtime::failure_line(c.code, c.failure, file_system), c.line);
    }
    // A failure that was not a file's: its message and number.
    EXPECT_EQ(runtime::failure_line(err::input_past_end, std::nullopt, file_system),
              "apply: Input past end of file (error 62)");
}

}  // namespace
