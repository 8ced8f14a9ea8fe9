#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace testing_support {

// A pseudo-terminal for a program to open by its path, both sides held open
// by the test: its settings last between the program's opening and closing
// it, and what the program writes waits on the master side.
class SparePty {
public:
    SparePty() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        ::grantpt(master_);
        ::unlockpt(master_);
        path_ = ::ptsname(master_);
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~SparePty() {
        ::close(slave_);
        ::close(master_);
    }
    SparePty(const SparePty&) = delete;
    SparePty& operator=(const SparePty&) = delete;

    // "/dev/pts/N".
    const std::string& path() const { return path_; }
    // The path as the program's user types it: "\dev\pts\N".
    std::string typed_path() const {
        std::string typed = path_;
        for (char& c : typed) c = c == '/' ? '\\' : c;
        return typed;
    }
    termios modes() const {
        termios modes{};
        ::tcgetattr(slave_, &modes);
        return modes;
    }
    // Output suspended as by Ctrl-S, or resumed: a write waits meanwhile.
    void stop_output(bool stopped) { ::tcflow(slave_, stopped ? TCOOFF : TCOON); }
    // What was written to the terminal and has not been read yet.
    std::string written() {
        std::string bytes;
        char buffer[4096];
        const int flags = ::fcntl(master_, F_GETFL);
        ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
        ::fcntl(master_, F_SETFL, flags);
        return bytes;
    }

private:
    int master_;
    int slave_ = -1;
    std::string path_;
};

}  // namespace testing_support
