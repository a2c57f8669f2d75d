// Several stations at once: fn(i) runs in n forked processes (none may
// inherit an open file: close them first); true when every one exited 0.
#pragma once
#include <sys/types.h>

#include <functional>

namespace testproc {

bool InProcesses(int n, const std::function<int(int)>& fn);

// fn in a forked process whose exit code is its result. Returns once the
// child has started running fn, so that a test killing it after a random
// while times that from the start of its work, not from the fork, which a
// busy machine may leave waiting. -1 when the child gave no sign within a
// minute (it is killed then).
pid_t ForkStarted(const std::function<int()>& fn);

}  // namespace testproc
