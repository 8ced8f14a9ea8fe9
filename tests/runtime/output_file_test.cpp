#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_rig.h"
#include "support/files.h"
#include "support/lock_holder.h"
#include "support/non_regular_files.h"

namespace {

using namespace runtime::err;
using file_test::error_of;
using testing_support::read_file;
using testing_support::write_file;
using Calls = std::vector<std::string>;

struct OutputFileTest : ::testing::Test {
    testing_support::TemporaryFolder directory;
    file_test::FileRig rig;
    runtime::FileTable& files = rig.files;
    testing_support::TestFileSystem& file_system = rig.file_system;
};

int mode_of(const char* path) {
    struct stat status {};
    ::stat(path, &status);
    return static_cast<int>(status.st_mode & 07777);
}

TEST_F(OutputFileTest, FileNumbers) {
    EXPECT_EQ(error_of([&] { files.open_output("A", 0); }), bad_file_name_or_number);
    EXPECT_EQ(error_of([&] { files.open_output("A", 256); }), bad_file_name_or_number);
    // The name is checked before the number.
    EXPECT_EQ(error_of([&] { files.open_output("A;", 0); }), bad_file_name);
    files.open_output("board.app", 1);
    EXPECT_EQ(error_of([&] { files.open_output("OTHER", 1); }), file_already_open);
    EXPECT_EQ(error_of([&] { files.open_output("BOARD.APP", 2); }), file_already_open);
    EXPECT_EQ(error_of([&] { files.open_output("NUL", 1); }), file_already_open);
    files.open_output("SCRN:", 2);
    files.open_output("scrn:", 3);
    for (const int number : {0, 4, 256, -1}) {
        EXPECT_EQ(error_of([&] { files.file_write_text(number, "x"); }), bad_file_name_or_number) << number;
        EXPECT_EQ(error_of([&] { files.file_write_line(number, "x"); }), bad_file_name_or_number) << number;
    }
    files.close_all_files();
    EXPECT_EQ(error_of([&] { files.file_write_line(1, "x"); }), bad_file_name_or_number);
    EXPECT_EQ(error_of([&] { files.close_all_files(); }), std::nullopt);
}

// The bytes reach the system in 512-byte buffers after one cut of the file,
// unchanged: no end-of-file byte, no wrapping of a long line.
TEST_F(OutputFileTest, BuffersOf512AfterOneTruncation) {
    const struct {
        std::string line;
        Calls calls;
    } cases[] = {
        {"", {"truncate", "write 2", "sync", "close"}},
        {std::string(298, 'a'), {"truncate", "write 300", "sync", "close"}},
        {std::string(510, '\x1a'), {"truncate", "write 512", "sync", "close"}},
        {std::string(1198, 'b'), {"truncate", "write 512", "write 512", "write 176", "sync", "close"}},
    };
    for (const auto& c : cases) {
        file_system.calls.clear();
        files.open_output("LETTER.TXT", 1);
        files.file_write_line(1, c.line);
        files.close_all_files();
        EXPECT_EQ(file_system.calls, c.calls) << c.line.size();
        EXPECT_EQ(read_file("LETTER.TXT"), c.line + "\r\n") << c.line.size();
    }
    file_system.calls.clear();
    files.open_output("LETTER.TXT", 1);
    files.close_all_files();
    EXPECT_EQ(file_system.calls, (Calls{"truncate", "sync", "close"}));
    EXPECT_EQ(read_file("LETTER.TXT"), "");
}

// An existing file, found under another case, is the same file: it keeps its
// content and mode until the first flush and then holds the new letter alone,
// readable by its owner only.
TEST_F(OutputFileTest, ExistingFileReplacedAtFirstFlush) {
    write_file("board.app", std::string(3000, 'o'));
    ::chmod("board.app", 0644);
    files.open_output("Board.App", 1);
    files.file_write_line(1, "Dear Coordinator:");
    EXPECT_EQ(read_file("board.app"), std::string(3000, 'o'));
    EXPECT_EQ(mode_of("board.app"), 0644);
    files.close_all_files();
    EXPECT_EQ(read_file("board.app"), "Dear Coordinator:\r\n");
    EXPECT_EQ(directory.files(), Calls{"board.app"});
    EXPECT_EQ(mode_of("board.app"), 0600);
}

TEST_F(OutputFileTest, NewFileIsPrivateToItsOwner) {
    const mode_t previous = ::umask(022);
    files.open_output("board.app", 1);
    ::umask(previous);
    files.close_all_files();
    EXPECT_EQ(mode_of("BOARD.APP"), 0600);
}

// A letter that replaces a file of the user's own ends readable and writable
// by its owner only, whatever the mode was; a device keeps its mode, and a
// file of someone else's is refused even to root, and stays as it was.
TEST_F(OutputFileTest, ReplacedFileOfTheUsersOwnIsPrivateToItsOwner) {
    for (const int found : {0644, 0666, 0755, 0640, 0604, 04755}) {
        write_file("BOARD.APP", "old letter");
        ::chmod("BOARD.APP", static_cast<mode_t>(found));
        files.open_output("board.app", 1);
        files.file_write_line(1, "Dear Coordinator:");
        files.close_all_files();
        EXPECT_EQ(mode_of("BOARD.APP"), 0600) << std::oct << found;
    }
    if (::geteuid() == 0) {
        write_file("OTHERS.APP", "old letter");
        ::chmod("OTHERS.APP", 0644);
        ASSERT_EQ(::chown("OTHERS.APP", 65534, 65534), 0);
        EXPECT_EQ(error_of([&] { files.open_output("others.app", 1); }), permission_denied);
        EXPECT_EQ(mode_of("OTHERS.APP"), 0644);
        EXPECT_EQ(read_file("OTHERS.APP"), "old letter");
    }
    const int null_mode = mode_of("/dev/null");
    files.open_output("NUL", 1);
    files.file_write_line(1, "Dear Coordinator:");
    files.close_all_files();
    EXPECT_EQ(mode_of("/dev/null"), null_mode);
}

// The disk takes only part of a buffer: the file is closed and out of the
// table, holding the full buffers and the part the disk took.
TEST_F(OutputFileTest, DiskFull) {
    file_system.disk_space = 1000;
    const std::string letter(1300, 'x');
    files.open_output("BOARD.APP", 1);
    EXPECT_EQ(error_of([&] { files.file_write_text(1, letter); }), disk_full);
    EXPECT_EQ(read_file("BOARD.APP"), letter.substr(0, 1000));
    EXPECT_EQ(file_system.calls.back(), "close");
    EXPECT_EQ(error_of([&] { files.file_write_text(1, "x"); }), bad_file_name_or_number);
    files.open_output("BOARD.APP", 1);  // the path is free again
}

TEST_F(OutputFileTest, FullCharacterDeviceIsAnIoError) {
    files.open_output("\\DEV\\FULL", 1);
    files.file_write_text(1, "A");  // held in the one-byte buffer
    EXPECT_EQ(error_of([&] { files.file_write_text(1, "B"); }), device_io_error);
    EXPECT_EQ(error_of([&] { files.file_write_text(1, "x"); }), bad_file_name_or_number);
}

// A write the system refuses loses that buffer, and nothing more is written
// to the file; it stays open until it is closed.
TEST_F(OutputFileTest, RefusedWrites) {
    const struct {
        int os_error;
        std::uint16_t error;
    } cases[] = {{EIO, device_io_error}, {ENOMEDIUM, disk_not_ready}, {EROFS, permission_denied},
                 {EAGAIN, permission_denied}, {EBADF, path_file_access_error}};
    for (const auto& c : cases) {
        files.open_output("BOARD.APP", 1);
        files.file_write_text(1, "lost");
        file_system.write_error = c.os_error;
        EXPECT_EQ(error_of([&] { files.close_all_files(); }), c.error) << c.os_error;
        files.open_output("BOARD.APP", 1);
        files.file_write_text(1, std::string(512, 'k'));
        file_system.write_error = c.os_error;
        file_system.calls.clear();
        EXPECT_EQ(error_of([&] { files.file_write_text(1, "next"); }), c.error) << c.os_error;
        files.file_write_line(1, "after");
        files.close_all_files();
        EXPECT_EQ(file_system.calls, (Calls{"truncate", "sync", "close"})) << c.os_error;
        EXPECT_EQ(read_file("BOARD.APP"), "") << c.os_error;
    }
}

// A truncation the system refuses leaves an existing file as it was, whether
// it fails at the first full buffer or at close.
TEST_F(OutputFileTest, RefusedTruncation) {
    const struct {
        std::size_t letter;
        Calls calls;
    } cases[] = {{300, {"truncate", "close"}}, {1300, {"truncate", "sync", "close"}}};
    const std::string old_letter(2000, 'o');
    for (const auto& c : cases) {
        write_file("BOARD.APP", old_letter);
        file_system.calls.clear();
        file_system.truncate_error = EIO;
        EXPECT_EQ(error_of([&] {
            files.open_output("board.app", 1);
            files.file_write_text(1, std::string(c.letter, 'n'));
            files.close_all_files();
        }), device_io_error) << c.letter;
        files.close_all_files();
        EXPECT_EQ(file_system.calls, c.calls) << c.letter;
        EXPECT_EQ(read_file("BOARD.APP"), old_letter) << c.letter;
    }
}

// Where a disk file is expected, only a regular file will do: a pipe (with a
// reader or without), a socket or a directory is refused untouched.
TEST_F(OutputFileTest, OnlyRegularFilesAreDiskFiles) {
    std::filesystem::create_directory("FOLDER");
    testing_support::Fifo read_pipe("READ.FIF");
    const testing_support::Fifo unread_pipe("UNREAD.FIF", false);
    const testing_support::BoundSocket socket("SOCKET");
    for (const std::string name : {"FOLDER", "READ.FIF", "UNREAD.FIF", "SOCKET"}) {
        EXPECT_EQ(error_of([&] {
            files.open_output(name, 1);
            files.file_write_text(1, std::string(600, 'x'));
            files.close_all_files();
        }), path_file_access_error) << name;
        EXPECT_EQ(error_of([&] { files.file_write_text(1, "x"); }), bad_file_name_or_number) << name;
    }
    EXPECT_TRUE(file_system.calls.empty());
    EXPECT_EQ(read_pipe.drain(), "");
}

// Closing waits for the data to be on the disk; when that fails, the file is
// released and the failure raised.
TEST_F(OutputFileTest, SyncFailureAtClose) {
    const struct {
        int os_error;
        std::uint16_t error;
    } cases[] = {{EIO, device_io_error}, {ENOSPC, disk_full}, {EDQUOT, disk_full}};
    for (const auto& c : cases) {
        file_system.calls.clear();
        files.open_output("BOARD.APP", 1);
        files.file_write_line(1, "Dear Coordinator:");
        file_system.sync_error = c.os_error;
        EXPECT_EQ(error_of([&] { files.close_all_files(); }), c.error) << c.os_error;
        EXPECT_EQ(file_system.calls, (Calls{"truncate", "write 19", "sync", "close"})) << c.os_error;
        EXPECT_EQ(error_of([&] { files.file_write_text(1, "x"); }), bad_file_name_or_number);
        file_system.sync_error = 0;
    }
}

// A failure at close stops there; the files not yet reached stay open.
TEST_F(OutputFileTest, CloseAllStopsAtTheFailingFile) {
    files.open_output("ONE", 1);
    files.open_output("TWO", 2);
    file_system.sync_error = EIO;
    EXPECT_EQ(error_of([&] { files.close_all_files(); }), device_io_error);
    file_system.sync_error = 0;
    files.file_write_line(2, "still open");
    files.close_all_files();
    EXPECT_EQ(read_file("TWO"), "still open\r\n");
}

TEST_F(OutputFileTest, OpenFailures) {
    const struct {
        int open_error;
        int create_error;
        std::uint16_t error;
    } cases[] = {
        {EACCES, 0, path_file_access_error},  // a read-only file
        {EPERM, 0, path_file_access_error},
        {ETXTBSY, 0, permission_denied},
        {EROFS, 0, permission_denied},
        {ENOMEDIUM, 0, disk_not_ready},
        {EIO, 0, device_io_error},
        {EMFILE, 0, too_many_files},
        {ENFILE, 0, too_many_files},
        {0, EACCES, path_file_access_error},
        {0, ENOSPC, too_many_files},  // a full directory
        {0, EROFS, permission_denied},
    };
    for (const auto& c : cases) {
        if (c.open_error != 0) file_system.open_errors = {c.open_error};
        file_system.create_error = c.create_error;
        EXPECT_EQ(error_of([&] { files.open_output("BOARD.APP", 1); }), c.error) << c.open_error << c.create_error;
        EXPECT_EQ(error_of([&] { files.file_write_text(1, "x"); }), bad_file_name_or_number);
        EXPECT_TRUE(directory.files().empty());
    }
}

// An open that fails after it made the file removes it again: an empty file
// left behind, perhaps one this user cannot write, would fail the next run.
// A file that was there stays.
TEST_F(OutputFileTest, AFailedOpenRemovesTheFileItMade) {
    file_system.lock_error = EAGAIN;
    EXPECT_EQ(error_of([&] { files.open_output("board.app", 1); }), permission_denied);
    EXPECT_TRUE(directory.files().empty());
    write_file("BOARD.APP", "old letter");
    EXPECT_EQ(error_of([&] { files.open_output("board.app", 1); }), permission_denied);
    EXPECT_EQ(read_file("BOARD.APP"), "old letter");
}

// Two runs never write one file at once: a file another process holds locked
// is refused.
TEST_F(OutputFileTest, FileLockedByAnotherProcess) {
    write_file("BOARD.APP", "theirs");
    {
        const testing_support::LockHolder holder("BOARD.APP");
        EXPECT_EQ(error_of([&] { files.open_output("board.app", 1); }), permission_denied);
    }
    EXPECT_EQ(read_file("BOARD.APP"), "theirs");
    files.open_output("board.app", 1);
    files.close_all_files();
    EXPECT_EQ(read_file("BOARD.APP"), "");
}

TEST_F(OutputFileTest, NullDeviceStoresNothing) {
    files.open_output("NUL", 1);
    files.file_write_line(1, "Dear Coordinator:");
    files.close_all_files();
    EXPECT_TRUE(directory.files().empty());
    // A character device: a byte at a time, never cut, never synced.
    Calls calls(19, "write 1");
    calls.push_back("close");
    EXPECT_EQ(file_system.calls, calls);
}

// The console through the reserved name: one byte at a time, as standard
// output, without byte 26.
TEST_F(OutputFileTest, ConsoleDevice) {
    files.open_output("con.txt", 1);
    files.file_write_text(1, "A\x1a" "B");
    EXPECT_EQ(rig.console.standard_output, "A");
    files.file_write_line(1, "C");
    EXPECT_EQ(rig.console.standard_output, "ABC\r\n");
    files.file_write_text(1, "D");
    files.close_all_files();
    EXPECT_EQ(rig.console.standard_output, "ABC\r\nD");
    EXPECT_TRUE(rig.console.screen.empty());
}

TEST_F(OutputFileTest, ScreenAndStandardOutputDevices) {
    files.open_output("SCRN:anything", 1);
    files.open_output("cons:", 2);
    files.file_write_text(1, "Dear");
    files.file_write_line(1, " Coordinator:");
    files.file_write_line(2, "Dear Coordinator:");
    files.close_all_files();
    EXPECT_EQ(rig.console.screen, "Dear Coordinator:<line end>");
    EXPECT_EQ(rig.console.standard_output, "Dear Coordinator:\r\n");
}

TEST_F(OutputFileTest, PrinterAndSerialPorts) {
    file_system.ports_present = true;
    const struct {
        std::string name;
        int speed;
        char parity;
        int data_bits;
        int stop_bits;
    } serial_cases[] = {
        {"COM1:", 300, 'E', 7, 1},
        {"com2:9600,n,8,1", 9600, 'N', 8, 1},
        {"COM1: 1200 , O ,, 2", 1200, 'O', 7, 2},
        {"COM1:,,5", 300, 'E', 5, 1},
    };
    for (const auto& c : serial_cases) {
        file_system.serial_settings.clear();
        files.open_output(c.name, 1);
        ASSERT_EQ(file_system.serial_settings.size(), 1u) << c.name;
        const runtime::SerialSettings& s = file_system.serial_settings.front();
        EXPECT_EQ(s.speed, c.speed) << c.name;
        EXPECT_EQ(s.parity, c.parity) << c.name;
        EXPECT_EQ(s.data_bits, c.data_bits) << c.name;
        EXPECT_EQ(s.stop_bits, c.stop_bits) << c.name;
        files.close_all_files();
    }
    for (const std::string name : {"COM1:9601", "COM1:9600,X", "COM1:9600,N,9", "COM1:9600,N,8,3", "COM1:1,2,3,4,5"}) {
        EXPECT_EQ(error_of([&] { files.open_output(name, 1); }), bad_file_name) << name;
    }

    file_system.written.clear();
    files.open_output("COM1:9600,N,8,1", 1);
    files.open_output("LPT1:bin", 2);
    files.file_write_line(1, "to modem");
    files.file_write_line(2, "to printer");
    files.close_all_files();
    EXPECT_EQ(file_system.written, "to modem\rto printer\r\n");
}

}  // namespace
