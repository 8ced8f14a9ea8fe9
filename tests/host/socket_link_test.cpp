/*
 * Runs a SocketLink on one end of a TCP connection while the test plays the caller on the other,
 * and checks the bytes on the wire and the sizes, counts and results the link reports. A test
 * builds the pair first, then the link on its server end, in telnet or raw mode. What the caller
 * sends takes effect when the link reads, so the order is send, read through the link, then look
 * at its state or at what came back. The stall tests shrink the buffers so that writes stop
 * partway.
 */
#include "host/link/socket_link.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "support/tcp_pair.h"

namespace host {
namespace {

using testing_support::TcpPair;

// Telnet commands as they stand on the wire: 0xFF, a verb (0xFD is DO, 0xFC is WONT), then the
// option, 0x18 for the terminal type and 0x06 for the timing mark.
const std::string do_ttype = "\xff\xfd\x18";
const std::string do_timing_mark = "\xff\xfd\x06";
const std::string wont_timing_mark = "\xff\xfc\x06";
const std::string wont_ttype = "\xff\xfc\x18";

// What the caller has been sent so far, waiting up to `ms` for the first byte.
std::string caller_reads(int fd, int ms = 1000) {
    // Comes back empty when nothing arrived in time and also when the connection has ended; the
    // two look the same to a test.
    std::string got;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, ms) <= 0) return got;
    char buffer[65536];
    for (;;) {
        // MSG_DONTWAIT makes recv fail once the socket is drained, which ends the loop. Bytes that
        // arrive later are left for the next call, so tests that expect a long run call this
        // repeatedly and add up.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) return got;
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

// An ASSERT in a helper returns from the helper alone: a short send marks the test failed, but the
// test's next lines still run.
void caller_sends(int fd, std::string_view bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
}

// What the server's end reads once the caller's bytes are there.
std::string server_reads(SocketLink& link) {
    pollfd ready{link.fd(), POLLIN, 0};
    ::poll(&ready, 1, 1000);
    char buffer[4096];
    // One read, not a loop. Commands without data give an empty string, and so does a hang-up,
    // because results of 0 and below are folded together.
    const int n = link.read_some(buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// So that a caller who stalls stalls the writes soon.
void small_send_buffer(int fd) {
    const int size = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

// write_all moves the view it is given past what it has taken. Here that is this function's own
// copy, so a test that must go on from where a write stopped calls write_all with its own view.
// The name hides the system's write inside this namespace, hence ::write further down.
Link::WriteResult write(SocketLink& link, std::string_view bytes, int timeout_ms = -1) {
    return link.write_all(bytes, -1, timeout_ms);
}

// The set-up sends the opening with the first write; the give-back, the
// restore bytes.
TEST(SocketLink, OpensWithTelnetAndDoublesIacOrSendsRaw) {
    for (const bool telnet : {true, false}) {
        TcpPair pair;
        ASSERT_TRUE(pair.connected());
        SocketLink link(pair.server(), telnet, 0);
        ASSERT_FALSE(link.set_up("\033[0m").failed());
        // The literal is split because a hex escape runs on through further hex digits: "\xffb"
        // would be one escape, not 0xFF and a b.
        ASSERT_EQ(write(link, "a\xff" "b\r"), Link::WriteResult::done);
        link.give_back();
        // The length is given because option 0 puts NUL bytes in the string, which would otherwise
        // end it early. Five commands of three bytes make 15.
        const std::string opening("\xff\xfb\x01\xff\xfb\x03\xff\xfd\x1f\xff\xfb\x00\xff\xfd\x00", 15);
        EXPECT_EQ(caller_reads(pair.caller()),
                  telnet ? opening + "a\xff\xff" "b\r\033[0m" : "a\xff" "b\r\033[0m") << telnet;
    }
}

TEST(SocketLink, ReadsTheCallersDataAndAnswersItsRequestsAtOnce) {
    TcpPair pair;
    SocketLink link(pair.server(), true, 0);
    caller_sends(pair.caller(), do_ttype + "x\xff\xff\r\n");
    EXPECT_EQ(server_reads(link), "x\xff\r");
    // set_up was not called, so no opening precedes the refusal, and nothing was written, so it
    // was the read that sent it.
    EXPECT_EQ(caller_reads(pair.caller()), wont_ttype);
}

TEST(SocketLink, RawReadsTakeEveryByte) {
    TcpPair pair;
    SocketLink link(pair.server(), false, 0);
    caller_sends(pair.caller(), do_ttype + "x\r\n");
    // The same request is plain data on a raw link, and the line feed after the CR stays.
    EXPECT_EQ(server_reads(link), do_ttype + "x\r\n");
}

TEST(SocketLink, TheSizeIsTheCallersNawsElseTheFallbackRowsElse80x25) {
    struct Case {
        int fallback_rows;
        std::string naws;
        int rows, columns;
    };
    // The four bytes after 0x1F are columns, then rows, high byte first: 00 84 00 32 is 132
    // columns by 50 rows. A zero leaves that dimension to its default, so 00 84 00 00 with 24
    // fallback rows gives 24 by 132.
    const Case cases[] = {
        {0, "", 25, 80},
        {24, "", 24, 80},
        {24, std::string("\xff\xfa\x1f\x00\x84\x00\x32\xff\xf0", 9), 50, 132},
        {24, std::string("\xff\xfa\x1f\x00\x84\x00\x00\xff\xf0", 9), 24, 132},
        {0, std::string("\xff\xfa\x1f\x00\x00\x00\x00\xff\xf0", 9), 25, 80},
    };
    for (const Case& c : cases) {
        TcpPair pair;
        SocketLink link(pair.server(), true, c.fallback_rows);
        if (!c.naws.empty()) {
            caller_sends(pair.caller(), c.naws + "x");
            // The link learns the size from the bytes it reads, so this has to come before size();
            // the data itself is of no interest.
            server_reads(link);
        }
        const Link::WindowSize size = link.size();
        EXPECT_EQ(size.rows, c.rows) << testing::PrintToString(c.naws);
        EXPECT_EQ(size.columns, c.columns) << testing::PrintToString(c.naws);
    }
}

TEST(SocketLink, ANawsOfANewSizeIsAResize) {
    TcpPair pair;
    SocketLink link(pair.server(), true, 0);
    const std::string naws_132x50("\xff\xfa\x1f\x00\x84\x00\x32\xff\xf0", 9);
    caller_sends(pair.caller(), naws_132x50 + "x");
    server_reads(link);
    EXPECT_TRUE(link.take_size_change());
    // Asking clears the change, so one resize is reported once.
    EXPECT_FALSE(link.take_size_change());
    caller_sends(pair.caller(), naws_132x50 + "y");
    server_reads(link);
    EXPECT_FALSE(link.take_size_change()) << "the same size again";
}

// A caller that closed, or reset, the connection is gone for reads and
// writes; the write raises no SIGPIPE, which would end this test.
TEST(SocketLink, ACallerWhoHungUpIsGone) {
    for (const bool reset : {false, true}) {
        TcpPair pair;
        SocketLink link(pair.server(), true, 0);
        if (reset) {
            // Lingering for zero seconds makes close() drop the connection with a reset in place
            // of the orderly end.
            const linger abort{1, 0};
            ::setsockopt(pair.caller(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        pair.close_caller();
        pollfd ready{link.fd(), POLLIN, 0};
        ::poll(&ready, 1, 1000);
        char buffer[16];
        // The orderly end, for which recv gives 0, is reported as -1 just like the reset.
        EXPECT_EQ(link.read_some(buffer, sizeof buffer), -1) << (reset ? "reset" : "closed");
        Link::WriteResult result = Link::WriteResult::done;
        // After an orderly close the first writes may still succeed, since the kernel accepts them
        // before the other end's reset comes back; so the write is repeated until it fails.
        for (int i = 0; i < 100 && result == Link::WriteResult::done; ++i) {
            result = write(link, std::string(4096, 'x'), 1000);
        }
        EXPECT_EQ(result, Link::WriteResult::gone) << (reset ? "reset" : "closed");
    }
}

// Undoes the doubling of 0xFF; counts WONT TTYPE where it comes between.
std::string undouble(std::string_view wire, int& refusals) {
    // Pairs are consumed whole, which keeps the scan aligned: x FF FF FF FC 18 FF FF gives x FF FF
    // and one refusal. A refusal put between the halves of a pair would leave FC 18 in the data,
    // and the comparison would fail.
    std::string data;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        if (wire[i] != '\xff') {
            data += wire[i];
        } else if (wire.substr(i, 3) == wont_ttype) {
            ++refusals;
            i += 2;
        } else {
            data += wire[++i];
        }
    }
    return data;
}

// A caller that takes bytes slowly: writes that stop at their time limit,
// and replies owed meanwhile, lose nothing and never part a doubled 0xFF
// from its other half.
TEST(SocketLink, WritesThatStopWhenTheCallerStallsLoseNothing) {
    TcpPair pair(4096);
    SocketLink link(pair.server(), true, 0);
    small_send_buffer(pair.server());
    std::string data;
    // Two bytes in three are 0xFF and are doubled on the wire, so a write that stops has a good
    // chance of stopping inside a pair.
    for (int i = 0; i < 200000; ++i) data += i % 3 == 0 ? 'x' : '\xff';
    std::string_view rest(data);
    std::string wire;
    int requests = 0;
    while (!rest.empty()) {
        // With a limit of 0 the write takes what fits and returns; `rest` then starts at the first
        // byte not taken.
        const Link::WriteResult result = link.write_all(rest, -1, 0);
        ASSERT_NE(result, Link::WriteResult::gone);
        if (requests < 12) {
            caller_sends(pair.caller(), do_ttype);
            ++requests;
            // Reading the request makes the link owe a refusal while its writes may be stalled.
            server_reads(link);
        }
        wire += caller_reads(pair.caller(), 100);
    }
    // The link may still hold bytes it took but could not send, so writes of nothing push these
    // out until one reports done.
    for (int i = 0; i < 100 && write(link, "", 0) != Link::WriteResult::done; ++i) {
        wire += caller_reads(pair.caller(), 100);
    }
    wire += caller_reads(pair.caller(), 100);
    int refusals = 0;
    // Compared inside EXPECT_TRUE so that a failure does not print 200000 bytes.
    EXPECT_TRUE(undouble(wire, refusals) == data) << "the data differs";
    EXPECT_EQ(refusals, 8) << "a refusal for each request, eight at most";
}

TEST(SocketLink, AByteOnTheInterruptDescriptorStopsAStalledWrite) {
    TcpPair pair(4096);
    SocketLink link(pair.server(), true, 0);
    small_send_buffer(pair.server());
    int wake[2];
    ASSERT_EQ(::pipe(wake), 0);
    // The byte is there before the write starts and is not read by the test.
    ASSERT_EQ(::write(wake[1], "x", 1), 1);
    const std::string data(1 << 20, 'x');
    std::string_view rest(data);
    EXPECT_EQ(link.write_all(rest, wake[0]), Link::WriteResult::interrupted);
    EXPECT_FALSE(rest.empty());
    // Some bytes went out although the descriptor was readable from the start: the interrupt ends
    // a write that stalls, not one that can go on.
    EXPECT_LT(rest.size(), data.size());
    ::close(wake[0]);
    ::close(wake[1]);
}

TEST(SocketLink, UnsentBytesAreThoseTheCallerHasNotTaken) {
    TcpPair pair(4096);
    SocketLink link(pair.server(), false, 0);
    small_send_buffer(pair.server());
    const std::string data(100000, 'x');
    std::string_view rest(data);
    // The result is not checked, as the write is expected to run out of time; what matters is how
    // far `rest` moved.
    link.write_all(rest, -1, 100);
    const std::size_t written = data.size() - rest.size();
    const std::optional<int> unsent = link.unsent();
    ASSERT_TRUE(unsent.has_value());
    EXPECT_GT(*unsent, 0);
    EXPECT_LE(*unsent, static_cast<int>(written));
    std::size_t taken = 0;
    for (int i = 0; i < 100 && taken < written; ++i) taken += caller_reads(pair.caller(), 100).size();
    // The count drops when the caller's side acknowledges the bytes, which can be shortly after
    // they were read, so it is given up to about 100 ms.
    for (int i = 0; i < 100 && link.unsent() != 0; ++i) ::usleep(1000);
    EXPECT_EQ(link.unsent(), 0);
}

// The caller's kernel has taken every byte (its receive buffer is large), so
// the socket counts none unsent; a timing mark tells what the caller has read.
TEST(SocketLink, OverTelnetUnsentBytesAreThoseBeforeTheLastMarkTheCallerAnswered) {
    TcpPair pair;
    SocketLink link(pair.server(), true, 0);
    ASSERT_EQ(write(link, std::string(1000, 'x')), Link::WriteResult::done);
    // 1000 bytes of data and the 3 of the mark, which this first look sends itself. A second mark
    // would make the next look 1006.
    EXPECT_EQ(link.unsent(), 1003) << "the caller has read nothing yet, nor the mark sent at once";
    EXPECT_EQ(caller_reads(pair.caller()), std::string(1000, 'x') + do_timing_mark);
    EXPECT_EQ(link.unsent(), 1003) << "one mark at a time";
    caller_sends(pair.caller(), wont_timing_mark);
    // The answer counts once the link has read it, and it is not passed on as data. WONT serves as
    // well as WILL: either shows that the caller got as far as the mark.
    EXPECT_EQ(server_reads(link), "");
    EXPECT_EQ(link.unsent(), 0);
    // The write after a look ends with a mark.
    ASSERT_EQ(write(link, "abc"), Link::WriteResult::done);
    EXPECT_EQ(caller_reads(pair.caller()), "abc" + do_timing_mark);
    EXPECT_EQ(link.unsent(), 6);
}

TEST(SocketLink, ACallerThatLeavesAMarkUnansweredIsCountedByTheSocketAlone) {
    TcpPair pair;
    // The last argument is how long the link waits for a mark's answer; the sleep of 100 ms below
    // outlasts it.
    SocketLink link(pair.server(), true, 0, std::chrono::milliseconds(50));
    ASSERT_EQ(write(link, std::string(1000, 'x')), Link::WriteResult::done);
    EXPECT_EQ(link.unsent(), 1003);
    ::usleep(100000);
    EXPECT_EQ(link.unsent(), 0);
    ASSERT_EQ(write(link, "abc"), Link::WriteResult::done);
    EXPECT_EQ(caller_reads(pair.caller()), std::string(1000, 'x') + do_timing_mark + "abc") << "no mark more";
}

TEST(SocketLink, RawNoMarkIsSent) {
    TcpPair pair;
    SocketLink link(pair.server(), false, 0);
    ASSERT_EQ(write(link, "abc"), Link::WriteResult::done);
    EXPECT_EQ(link.unsent(), 0);
    ASSERT_EQ(write(link, "def"), Link::WriteResult::done);
    // A mark would show up here as three more bytes, which a raw caller would take for data.
    EXPECT_EQ(caller_reads(pair.caller()), "abcdef");
}

}  // namespace
}  // namespace host
