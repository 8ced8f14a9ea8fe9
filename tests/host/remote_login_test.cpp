#include "host/input/remote_login.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <paths.h>
#include <unistd.h>
#include <utmp.h>

#include <cstring>
#include <string>

#include "support/files.h"
#include "support/spare_pty.h"

namespace host {
namespace {

TEST(RemoteHost, IsAnyButEmptyAnXDisplayOrALocalMultiplexer) {
    const std::pair<const char*, bool> cases[] = {
        {"", false},          {":0", false},         {":0.0", false},        {":S.1", false},
        {"tmux(4321).%0", false}, {"mosh [4321]", true},
        {"127.0.0.1 via mosh [4321]", true}, {"192.0.2.7", true},   {"2001:db8::7", true},
        {"bbs.example.org", true}, {"localhost", true}, {"bbs.example.org:S.0", true},
    };
    for (const auto& [host, remote] : cases) {
        EXPECT_EQ(remote_host(host), remote) << '"' << host << '"';
    }
}

// A utmp file of the test's own with records as login, sshd, telnetd and
// mosh write them.
class UtmpFile {
public:
    UtmpFile() { testing_support::write_file(path_, ""); }
    ~UtmpFile() { utmpname(_PATH_UTMP); }

    void add(short type, const std::string& line, const std::string& host) {
        utmp record{};
        record.ut_type = type;
        record.ut_pid = static_cast<pid_t>(1000 + next_id_);
        const std::string id = std::to_string(next_id_++);
        std::strncpy(record.ut_id, id.c_str(), sizeof record.ut_id);
        std::strncpy(record.ut_line, line.c_str(), sizeof record.ut_line);
        std::strncpy(record.ut_user, "sysop", sizeof record.ut_user);
        std::strncpy(record.ut_host, host.c_str(), sizeof record.ut_host);
        ASSERT_EQ(utmpname(path_.c_str()), 0);
        setutent();
        ASSERT_NE(pututline(&record), nullptr) << std::strerror(errno);
        endutent();
    }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_ = "utmp";
    int next_id_ = 1;
};

// The record of the terminal's own line decides; a login that has ended and
// another terminal's records do not count.
TEST(RemoteLoginOn, TheTerminalsLineWithARemoteHost) {
    testing_support::TemporaryFolder directory;
    const testing_support::SparePty remote_pty;
    const testing_support::SparePty local_pty;
    const testing_support::SparePty ended_pty;
    const int fd = ::open(remote_pty.path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const std::string line = terminal_line(fd);
    ::close(fd);
    ASSERT_EQ("/dev/" + line, remote_pty.path());
    const std::string local = local_pty.path().substr(5);
    const std::string ended = ended_pty.path().substr(5);

    UtmpFile utmp;
    EXPECT_FALSE(remote_login_on(utmp.path(), line)) << "no record";
    utmp.add(USER_PROCESS, local, ":0");
    utmp.add(DEAD_PROCESS, ended, "192.0.2.7");
    EXPECT_FALSE(remote_login_on(utmp.path(), line)) << "another line's records";
    EXPECT_FALSE(remote_login_on(utmp.path(), local));
    EXPECT_FALSE(remote_login_on(utmp.path(), ended));
    utmp.add(USER_PROCESS, line, "192.0.2.7");
    EXPECT_TRUE(remote_login_on(utmp.path(), line));
    EXPECT_FALSE(remote_login_on("missing-utmp", line));
    EXPECT_FALSE(remote_login_on(utmp.path(), ""));
}

TEST(TerminalLine, IsEmptyForWhatIsNoTerminal) {
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(terminal_line(fd), "");
    ::close(fd);
    EXPECT_EQ(terminal_line(-1), "");
}

}  // namespace
}  // namespace host
