#pragma once

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// Another process holding the write lock on a file while the object lives.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& path) {
        int ready[2];
        int done[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(done), 0);
        child_ = ::fork();
        if (child_ == 0) {
            ::close(done[1]);
            const int fd = ::open(path.c_str(), O_WRONLY);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char locked = ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &locked, 1);
            char end;
            (void)!::read(done[0], &end, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        char locked = 0;
        EXPECT_EQ(::read(ready[0], &locked, 1), 1);
        EXPECT_EQ(locked, 'y');
        ::close(ready[0]);
    }
    ~LockHolder() {
        ::close(done_);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }

private:
    pid_t child_ = -1;
    int done_ = -1;
};

}  // namespace testing_support
