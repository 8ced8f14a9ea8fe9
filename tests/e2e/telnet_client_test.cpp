#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/stage_helpers.h"
#include "support/tcp_pair.h"

// The form offered straight on a telnet port, as the systemd units in
// doc/systemd do (Accept=yes, the connection as descriptor 3), reached with
// Debian's own telnet client in a terminal that shows code page 437.

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string letter = read_file(fixture("letter.txt"));
const fs::path telnet = "/usr/bin/telnet";
const fs::path socket_activate = "/usr/bin/systemd-socket-activate";

// systemd-socket-activate --accept on `port`, running `apply --socket 3` for
// each connection in `folder` with standard input and output on /dev/null,
// its exit status written to `folder`/status.
class SocketActivation {
public:
    SocketActivation(int port, const fs::path& folder) : log_(folder / "activate.log") {
        const std::string listen = "127.0.0.1:" + std::to_string(port);
        const std::string command = std::string(APPLY_BINARY) + " --socket 3; echo $? > status";
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            const int null = ::open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            if (::chdir(folder.c_str()) != 0) _exit(126);
            execl(socket_activate.c_str(), socket_activate.c_str(), "--accept", "-l", listen.c_str(), "sh", "-c",
                  command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~SocketActivation() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    SocketActivation(const SocketActivation&) = delete;
    SocketActivation& operator=(const SocketActivation&) = delete;

    // Whether it listens, waiting up to two seconds (it says so on standard error).
    bool listening() const {
        for (int i = 0; i < 200; ++i) {
            if (read_file(log_).find("Listening on") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    fs::path log_;
    pid_t pid_ = -1;
};

TEST(TelnetClient, FillsInTheFormThroughDebiansTelnetUnderSocketActivation) {
    if (!fs::exists(telnet) || !fs::exists(socket_activate)) {
        if (std::getenv("CI") != nullptr) FAIL() << "telnet or systemd-socket-activate missing on CI";
        GTEST_SKIP() << "needs the telnet and systemd packages";
    }
    TemporaryFolder dir;
    const int port = testing_support::free_loopback_port();
    SocketActivation door(port, dir.path());
    ASSERT_TRUE(door.listening()) << read_file(dir / "activate.log");
    Options options;
    options.binary = telnet.string();
    options.arguments = {"127.0.0.1", std::to_string(port)};
    options.cp437 = true;
    Session s(options);
    ASSERT_TRUE(reach_form(s, "BOARD.APP")) << s.screen().text();
    // The form's frame in code page 437, shown as its glyphs.
    EXPECT_NE(s.screen().text().find("\u2550\u2550\u2550"), std::string::npos) << s.screen().text();
    s.send(typed_answers());
    ASSERT_TRUE(s.wait_for_text("Connection closed by foreign host.")) << s.screen().text();
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end);
    for (int i = 0; i < 200 && !fs::exists(dir / "status"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_file(dir / "status"), "0\n");
    EXPECT_EQ(read_file(dir / "BOARD.APP"), letter);
}

}  // namespace
}  // namespace e2e
