#pragma once

// Permissions do not stop root, which the tests may run as: what must be
// refused for want of a permission is tried as the user nobody, in a child
// process of its own.

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// The exit status of a child that ran `check` as nobody: 0 when it held, 1
// when it did not, 2 when the child could not become nobody, -1 when it
// could not be run.
inline int asNobody(const std::function<bool()> &check)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const uid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
