// The resource compiler's registry: every kind of resource (keys, screens,
// messages, ...) registers a compile routine under its name.
#pragma once
#include <string>
#include <vector>

namespace rc {

// args: the command line after the kind's name. Returns the process exit code.
using CompileFn = int (*)(const std::vector<std::string>& args);

struct Kind {
  const char* name;
  const char* usage;
  CompileFn compile;
};

// Call from a static initialiser of the kind's source file.
bool Register(const Kind& kind);

}  // namespace rc
