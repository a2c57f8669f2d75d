// Starting outside programs: the one way the system starts another program.
// An argument vector goes to the program as it is (never through a shell),
// standard input is /dev/null, and the caller chooses how long to wait.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "panelkit/export.h"

struct PkRunOptions {
  int boundMs = -1;           // longest wait; -1 waits until the program ends
  bool killAtBound = true;    // at the bound: killed (true) or left to run
  bool searchPath = false;    // argv[0] looked for on PATH; else used as given
  bool collectOutput = false; // standard output and error kept; else /dev/null
  size_t outputKept = 8192;   // bytes of output kept at most
  std::vector<std::string> environment;  // "NAME=value" set for the program
};

struct PkRunResult {
  bool started = false;  // false: not there, or could not start (error says why)
  int error = 0;         // errno of the failed start
  bool timedOut = false; // the bound came first
  int exitCode = -1;     // its exit status; -1 when it did not end normally
  std::string output;    // with collectOutput: what it wrote, the first bytes
};

PANELKIT_EXPORT PkRunResult PkProgramRun(const std::vector<std::string>& argv, const PkRunOptions& options = {});

// A reason for people: "not found", "ended with status 3", "killed by signal".
PANELKIT_EXPORT std::string PkRunReason(const PkRunResult& result);
