#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

// A loopback port nothing listens on now.
inline int free_loopback_port() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Both ends of a TCP connection over the loopback: the server's end, as a
// board hands it to a door, and the caller's. `caller_receive_buffer` (when
// above 0) is the caller's SO_RCVBUF, set before it connects.
class TcpPair {
public:
    explicit TcpPair(int caller_receive_buffer = 0) {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(listener);
            return;
        }
        caller_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (caller_receive_buffer > 0) {
            ::setsockopt(caller_, SOL_SOCKET, SO_RCVBUF, &caller_receive_buffer, sizeof caller_receive_buffer);
        }
        if (::connect(caller_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            server_ = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
        ::close(listener);
    }
    ~TcpPair() {
        close_server();
        close_caller();
    }
    TcpPair(const TcpPair&) = delete;
    TcpPair& operator=(const TcpPair&) = delete;

    bool connected() const { return server_ >= 0 && caller_ >= 0; }
    int server() const { return server_; }
    int caller() const { return caller_; }
    void close_server() {
        if (server_ >= 0) ::close(server_);
        server_ = -1;
    }
    void close_caller() {
        if (caller_ >= 0) ::close(caller_);
        caller_ = -1;
    }

private:
    int server_ = -1;
    int caller_ = -1;
};

}  // namespace testing_support
