#pragma once
// For the tests that kill a process in the middle of its writes: a forked child
// reports its progress as numbers on a pipe, and the parent kills it with SIGKILL
// at the moment it picks.
#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace bl::test {

// Runs `child(report)` in a forked process (which then exits 0; `report` sends one
// number, and exits 4 when the parent is gone). The parent gives each number to
// `killNow`, kills the child the first time it answers true, and goes on reading
// until the child is gone; `status` is what waitpid said.
inline void RunKilledChild(const std::function<void(const std::function<void(int)>& report)>& child,
                           const std::function<bool(int)>& killNow, int& status) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        child([fd = fds[1]](int v) {
            if (write(fd, &v, sizeof v) != sizeof v) _exit(4);
        });
        _exit(0);
    }
    close(fds[1]);
    bool killed = false;
    int v = 0;
    while (read(fds[0], &v, sizeof v) == sizeof v)
        if (killNow(v) && !killed) {
            kill(pid, SIGKILL);
            killed = true;
        }
    close(fds[0]);
    status = 0;
    waitpid(pid, &status, 0);
}

} // namespace bl::test
