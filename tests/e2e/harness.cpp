#include "e2e/harness.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include "console/cp437.h"
#include "console/utf8.h"
#include "support/tcp_pair.h"

extern char** environ;

namespace e2e {
namespace {

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The child's environment: ours without the terminal and locale settings,
// then the session's.
std::vector<std::string> child_environment(const Options& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        const std::string prefix = std::string(name) + "=";
        const auto replaced = [&](const std::string& extra) { return extra.starts_with(prefix); };
        if (name == "TERM" || name == "LANG" || name.starts_with("LC_") || name == "COLORTERM" ||
            name == "LINES" || name == "COLUMNS" || name == "LOCPATH" || name == "NO_COLOR" ||
            name == "MM_CHARSET" || name == "ESCDELAY" || name.starts_with("SSH_") || name == "TERMCAP" ||
            name == "TMUX" || name == "STY" || std::ranges::any_of(options.environment, replaced)) {
            continue;
        }
        env.emplace_back(entry);
    }
    env.push_back("TERM=" + options.term);
    env.push_back("LC_ALL=" + options.locale);
    for (const std::string& extra : options.environment) env.push_back(extra);
    return env;
}

// In the child: forks the program into its own process group, makes that the
// terminal's foreground, waits for it and ends as it ended. Returns in the
// program's process.
void run_as_job(int report_fd) {
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        while (tcgetpgrp(0) != getpid()) usleep(1000);
        return;
    }
    setpgid(job, job);
    tcsetpgrp(0, job);
    ::close(report_fd);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        kill(getpid(), WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// Code page 437 bytes as a terminal that shows them draws them: the
// controls as they are, every byte above 127 as its glyph.
std::string as_utf8(std::string_view data) {
    std::string text;
    for (const char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && byte != 0x7F) {
            text += c;
        } else {
            console::append_utf8(text, console::cp437_to_unicode(byte));
        }
    }
    return text;
}

// In the child, first: no core file, SIGHUP as the options say.
void start_child(const Options& options) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (options.ignore_hangup) std::signal(SIGHUP, SIG_IGN);
}

// In the child, once its terminal or socket is in place: the program with
// the options' standard streams, command line, environment and limits.
[[noreturn]] void exec_program(const Options& options, const std::vector<std::string>& env) {
    if (!options.stdin_path.empty()) {
        const int fd = ::open(options.stdin_path.c_str(), O_RDONLY);
        dup2(fd, 0);
    }
    if (!options.stdout_path.empty()) {
        const int fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
    }
    if (!options.stderr_path.empty()) {
        const int fd = ::open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
    }
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(options.binary.c_str())};
    for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (options.open_files_limit > 0) {
        close_range(3, ~0U, 0);
        const auto limit = static_cast<rlim_t>(options.open_files_limit);
        const rlimit files{limit, limit};
        setrlimit(RLIMIT_NOFILE, &files);
    }
    execve(options.binary.c_str(), argv.data(), envp.data());
    _exit(127);
}

}  // namespace

bool Ending::exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

bool Ending::killed_by(int sig) const { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }

std::string Ending::describe() const {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

Session::Session(Options options)
    : screen_(options.rows, options.columns),
      cp437_(options.cp437),
      read_rate_(options.read_rate),
      answers_(options.answers) {
    if (options.socket) {
        start_on_socket(options);
    } else {
        start_on_pty(options);
    }
    set_nonblocking(master_);
    screen_.on_output([this](std::string_view bytes) { send(bytes); });
}

void Session::start_on_pty(const Options& options) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        std::abort();
    }
    tcgetattr(slave, &modes_before_);
    const std::vector<std::string> env = child_environment(options);
    int report[2];
    if (pipe(report) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
        ::close(master_);
        ::close(report[0]);
        login_tty(slave);
        start_child(options);
        if (options.job_control) run_as_job(report[1]);
        const pid_t self = getpid();
        [[maybe_unused]] const ssize_t n = ::write(report[1], &self, sizeof self);
        ::close(report[1]);
        exec_program(options, env);
    }
    ::close(slave);
    ::close(report[1]);
    if (::read(report[0], &program_, sizeof program_) != sizeof program_) program_ = pid_;
    ::close(report[0]);
}

void Session::start_on_socket(const Options& options) {
    const Options::Socket& socket = *options.socket;
    caller_.emplace(socket.caller);
    const testing_support::TcpPair pair(socket.receive_buffer);
    if (!pair.connected()) {
        std::perror("loopback connection");
        std::abort();
    }
    master_ = fcntl(pair.caller(), F_DUPFD_CLOEXEC, 3);
    Options door = options;
    for (std::string* path : {&door.stdin_path, &door.stdout_path, &door.stderr_path}) {
        if (path->empty()) *path = "/dev/null";
    }
    const std::vector<std::string> env = child_environment(door);
    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        start_child(door);
        if (pair.server() == socket.fd) {
            fcntl(socket.fd, F_SETFD, 0);
        } else {
            dup2(pair.server(), socket.fd);
        }
        exec_program(door, env);
    }
    program_ = pid_;
}

Session::~Session() {
    if (running()) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) ::close(master_);
}

void Session::read_available(int timeout_ms) {
    if (output_closed_) {
        if (timeout_ms > 0) usleep(static_cast<useconds_t>(timeout_ms) * 1000);
        return;
    }
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return;
    char buffer[4096];
    for (;;) {
        std::size_t size = sizeof buffer;
        if (read_rate_ > 0) {
            const auto now = std::chrono::steady_clock::now();
            line_credit_ = std::min(line_credit_ + std::chrono::duration<double>(now - reckoned_).count() * read_rate_,
                                    read_rate_ / 10.0);
            reckoned_ = now;
            size = static_cast<std::size_t>(line_credit_);
            if (size == 0) {
                usleep(static_cast<useconds_t>(std::max(timeout_ms, 1)) * 1000);
                return;
            }
        }
        const ssize_t n = ::read(master_, buffer, size);
        if (n > 0) {
            line_credit_ -= static_cast<double>(n);
            std::string data(buffer, static_cast<std::size_t>(n));
            if (caller_) {
                std::string answers;
                data.clear();
                caller_->receive(std::string_view(buffer, static_cast<std::size_t>(n)), data, answers);
                write_bytes(answers);
            }
            take_output(data);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EIO: no one holds the pty's other side any more; 0 or a reset: the
        // door closed its socket.
        if (n == 0 || errno != EAGAIN) output_closed_ = true;
        return;
    }
}

void Session::take_output(std::string data) {
    output_ += data;
    for (const Options::Answer& answer : answers_) {
        for (std::size_t at = data.find(answer.question); at != std::string::npos;
             at = data.find(answer.question, at)) {
            data.erase(at, answer.question.size());
            send(answer.reply);
        }
    }
    screen_.write(cp437_ ? as_utf8(data) : data);
}

bool Session::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        read_available(10);
    }
}

bool Session::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
    return wait_until([&] { return screen_.text().find(text) != std::string::npos; }, timeout);
}

void Session::pump(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) read_available(5);
}

void Session::send(std::string_view bytes) { write_bytes(caller_ ? caller_->keys(bytes) : std::string(bytes)); }

void Session::write_bytes(std::string_view bytes) {
    while (!bytes.empty() && master_ >= 0) {
        // Over a socket the program may have gone: no SIGPIPE for the test.
        const ssize_t n = caller_ ? ::send(master_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                  : ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            read_available(5);
        } else {
            return;
        }
    }
}

void Session::resize(int rows, int columns) {
    screen_.resize(rows, columns);
    if (caller_) {
        write_bytes(caller_->naws(rows, columns));
        return;
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

void Session::signal(int sig) { kill(program_, sig); }

void Session::hang_up() {
    ::close(master_);
    master_ = -1;
    output_closed_ = true;
}

bool Session::stopped() const {
    std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command name, which stands in parentheses.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

namespace {

// The call a process is blocked in: its number, then its first arguments;
// none while it runs.
struct SystemCall {
    long number = -1;
    std::uint64_t arguments[3] = {};
};

std::optional<SystemCall> system_call(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    SystemCall call;
    in >> call.number >> std::hex >> call.arguments[0] >> call.arguments[1] >> call.arguments[2];
    if (!in) return std::nullopt;
    return call;
}

}  // namespace

bool Session::waiting_for_input() const {
    const std::optional<SystemCall> call = system_call(program_);
    if (!call) return false;
#ifdef SYS_poll
    if (call->number == SYS_poll) return static_cast<int>(call->arguments[2]) < 0;
#endif
    return call->number == SYS_ppoll && call->arguments[2] == 0;
}

bool Session::waiting_in_write() const {
    const std::optional<SystemCall> call = system_call(program_);
    return call && call->number == SYS_write;
}

bool Session::signal_pending(int sig) const {
    std::ifstream status("/proc/" + std::to_string(program_) + "/status");
    const std::uint64_t bit = std::uint64_t{1} << (sig - 1);
    // The signals pending for the thread, then for the whole process, in hex.
    for (std::string line; std::getline(status, line);) {
        if ((line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) &&
            (std::stoull(line.substr(7), nullptr, 16) & bit) != 0) {
            return true;
        }
    }
    return false;
}

bool Session::running() {
    if (ending_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ending_ = Ending{status};
        return false;
    }
    return true;
}

std::optional<Ending> Session::wait_exit(std::chrono::milliseconds timeout) {
    if (!wait_until([this] { return !running(); }, timeout)) return std::nullopt;
    // What the program wrote last is still in the pty.
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (!output_closed_ && std::chrono::steady_clock::now() < until) read_available(10);
    return ending_;
}

termios Session::modes() const {
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
}

void Session::set_modes(const termios& modes) { tcsetattr(master_, TCSANOW, &modes); }

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describe_modes(const termios& m) {
    char text[96];
    std::snprintf(text, sizeof text, "%x:%x:%x:%x", static_cast<unsigned>(m.c_iflag), static_cast<unsigned>(m.c_oflag),
                  static_cast<unsigned>(m.c_cflag), static_cast<unsigned>(m.c_lflag));
    std::string out = text;
    for (const cc_t c : m.c_cc) {
        std::snprintf(text, sizeof text, ":%x", static_cast<unsigned>(c));
        out += text;
    }
    return out;
}

}  // namespace e2e
