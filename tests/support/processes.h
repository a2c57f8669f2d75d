// Several stations at once: fn(i) runs in n forked processes (none may
// inherit an open file: close them first); true when every one exited 0.
#pragma once
#include <functional>

namespace testproc {

bool InProcesses(int n, const std::function<int(int)>& fn);

}  // namespace testproc
