/*
 * Forks the activator, connects to its port as a caller, plays one session through and compares
 * the file left behind with the expected letter. Caller owns the connection: each chunk it reads
 * passes through TelnetCaller, which adds the door's data to one growing buffer and yields answers
 * that go straight back on the same socket. Negotiation therefore advances only while the test is
 * inside wait_for or wait_closed. Keys are typed only once the text of their stage has arrived.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e/stage_helpers.h"
#include "support/tcp_pair.h"
#include "e2e/telnet_caller.h"

// The command of doc/systemd/apply-form@.service under systemd's own socket
// activation with one service per connection (systemd-socket-activate
// --accept, as Accept=yes starts it): the connection as descriptor 3,
// standard input and output on /dev/null, a caller speaking telnet.

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The activator needs time after the fork before it listens, so a refused connection is tried
// again on a fresh socket: 200 tries 10 ms apart, about two seconds, then -1. The descriptor
// returned belongs to the calling code.
int connect_to(int port) {
    for (int tries = 0; tries < 200; ++tries) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

// The caller's end: the door's data gathered, telnet answered.
class Caller {
public:
    explicit Caller(int fd) : fd_(fd), telnet_(TelnetCaller::Options{}) {}
    ~Caller() { ::close(fd_); }

    // Reads until `text` has come, or the connection closes, or 10 s pass.
    bool wait_for(std::string_view text) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        // The whole buffer is searched, so text split over two reads is found, and text that came
        // earlier matches at once. The search precedes the test of closed_, so words sent just
        // before the connection closed still count.
        while (data_.find(text) == std::string::npos) {
            if (closed_ || std::chrono::steady_clock::now() > until) return false;
            read_some();
        }
        return true;
    }
    bool wait_closed() {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!closed_ && std::chrono::steady_clock::now() < until) read_some();
        return closed_;
    }
    void type(std::string_view keys) { send(telnet_.keys(keys)); }

private:
    void read_some() {
        pollfd p{fd_, POLLIN, 0};
        // The 100 ms limit hands control back to the waiting loops, which then check their
        // deadline even when the door is silent.
        if (::poll(&p, 1, 100) <= 0) return;
        char chunk[4096];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        // Zero is the end of the stream; a read error, such as a reset, counts as closed too.
        if (n <= 0) {
            closed_ = true;
            return;
        }
        std::string answers;
        telnet_.receive(std::string_view(chunk, static_cast<std::size_t>(n)), data_, answers);
        send(answers);
    }
    void send(const std::string& bytes) {
        if (bytes.empty()) return;
        // Without MSG_NOSIGNAL, sending to a door that has hung up would end the test process by
        // SIGPIPE.
        [[maybe_unused]] const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    int fd_;
    TelnetCaller telnet_;
    std::string data_;
    bool closed_ = false;
};

TEST(SocketActivation, TheServiceCommandServesOneCallerPerConnection) {
    if (std::system("command -v systemd-socket-activate >/dev/null") != 0) {
        if (std::getenv("CI") != nullptr) FAIL() << "no systemd-socket-activate on CI (the systemd package)";
        GTEST_SKIP() << "no systemd-socket-activate here (the systemd package)";
    }
    TemporaryFolder dir;
    const int port = testing_support::free_loopback_port();
    const pid_t activator = ::fork();
    if (activator == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        const std::string listen = "127.0.0.1:" + std::to_string(port);
        ::execlp("systemd-socket-activate", "systemd-socket-activate", "--accept", "-l", listen.c_str(), APPLY_BINARY,
                 "--socket", "3", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    {
        const int fd = connect_to(port);
        ASSERT_GE(fd, 0) << "systemd-socket-activate does not listen on " << port;
        Caller caller(fd);
        ASSERT_TRUE(caller.wait_for("QUORVANE"));
        caller.type("x");
        ASSERT_TRUE(caller.wait_for("What Should I call"));
        caller.type("board.app\r");
        ASSERT_TRUE(caller.wait_for(last_advert_text));
        caller.type(typed_answers());
        // The file is compared only after the door has closed the connection, not while the form
        // is still being answered.
        EXPECT_TRUE(caller.wait_closed());
    }
    EXPECT_EQ(read_file(dir / "BOARD.APP"), read_file(fixture("letter.txt")));
    ::kill(activator, SIGTERM);
    int status = 0;
    ::waitpid(activator, &status, 0);
}

}  // namespace
}  // namespace e2e
