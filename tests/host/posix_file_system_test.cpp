#include "host/process/posix_file_system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/process/device_modes.h"

#include "support/spare_pty.h"

namespace {

using host::Charset;

// Names of code-page-437 bytes as the host spells them.
TEST(PosixFileSystem, SpellsNamesInTheLocalesEncoding) {
    const struct {
        Charset charset;
        std::string name;
        std::string spelled;
    } cases[] = {
        {Charset::utf8, "BOARD.APP", "BOARD.APP"},
        {Charset::utf8, "B\x81.APP", "B\xc3\xbc.APP"},
        {Charset::utf8, "\x9a\xe1\x7f", "\xc3\x9c\xc3\x9f\x7f"},
        {Charset::utf8, "\xc4\xff", "\xe2\x94\x80\xc2\xa0"},
        {Charset::cp437, "B\x81.APP", "B\x81.APP"},
        {Charset::other, "B\x81.APP", "B\x81.APP"},
    };
    for (const auto& c : cases) {
        host::PosixFileSystem file_system(c.charset);
        EXPECT_EQ(file_system.host_name(c.name), c.spelled) << c.name;
    }
}

bool same(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetospeed(&a) == cfgetospeed(&b) && cfgetispeed(&a) == cfgetispeed(&b);
}

// A terminal set up as the letter's device has its settings back once closed.
TEST(PosixFileSystem, TerminalDevicesGetTheirSettingsBackAtClose) {
    const runtime::SerialSettings modem{9600, 'N', 8, 1};
    for (const bool serial : {false, true}) {
        const testing_support::SparePty pty;
        const termios found = pty.modes();
        host::PosixFileSystem file_system;
        const runtime::OsResult opened = file_system.open_for_writing(pty.path(), false).result;
        ASSERT_FALSE(opened.failed()) << pty.path();
        const int handle = static_cast<int>(opened.value);
        EXPECT_EQ(file_system.kind(handle), runtime::FileKind::character_device);
        EXPECT_FALSE((serial ? file_system.configure_serial(handle, modem) : file_system.set_raw(handle)).failed());
        EXPECT_FALSE(same(pty.modes(), found)) << "nothing was set up";
        EXPECT_FALSE(file_system.close(handle).failed());
        EXPECT_TRUE(same(pty.modes(), found)) << (serial ? "serial" : "raw");
    }
}

// With the table of settings to give back full, a terminal is not changed:
// setting it up fails instead of leaving it changed for good.
TEST(PosixFileSystem, TerminalIsLeftAloneWhenItsSettingsCannotBeKept) {
    const testing_support::SparePty pty;
    const termios found = pty.modes();
    std::vector<int> filled;
    for (int fd = 100000; host::kept_device_modes(fd) == nullptr && host::keep_device_modes(fd, found); ++fd) {
        filled.push_back(fd);
    }
    host::PosixFileSystem file_system;
    const runtime::OsResult opened = file_system.open_for_writing(pty.path(), false).result;
    ASSERT_FALSE(opened.failed()) << pty.path();
    const int handle = static_cast<int>(opened.value);
    EXPECT_TRUE(file_system.set_raw(handle).failed());
    EXPECT_TRUE(file_system.configure_serial(handle, runtime::SerialSettings{}).failed());
    EXPECT_TRUE(same(pty.modes(), found));
    for (const int fd : filled) host::forget_device_modes(fd);
    EXPECT_FALSE(file_system.close(handle).failed());
}

// A terminal that went away before its settings could be given back makes
// the close fail (the run time reports the device as failed): nothing is dropped.
TEST(PosixFileSystem, SettingsThatCannotBeGivenBackFailTheClose) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ::grantpt(master);
    ::unlockpt(master);
    const std::string path = ::ptsname(master);
    host::PosixFileSystem file_system;
    const runtime::OsResult opened = file_system.open_for_writing(path, false).result;
    ASSERT_FALSE(opened.failed()) << path;
    const int handle = static_cast<int>(opened.value);
    ASSERT_FALSE(file_system.set_raw(handle).failed());
    ::close(master);
    EXPECT_TRUE(file_system.close(handle).failed());
}

}  // namespace
