// Outside programs: started with an argument vector (never a shell), their
// output collected, their exit status checked, their time bounded.
#pragma once
#include <string>
#include <vector>

namespace rpi {

struct RunResult {
  bool started = false;   // false: the program is not there or could not start
  int exitCode = -1;      // -1: it did not end normally (killed, timed out)
  std::string output;     // standard output and error together, the first 8 KB
};

// argv[0] is looked for on PATH. Standard input is /dev/null; the program
// runs with LC_ALL=C so that its messages can be read.
RunResult RunProgram(const std::vector<std::string>& argv, int timeoutSeconds);

}  // namespace rpi
