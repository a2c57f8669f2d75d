/*
 * Runs an outside program through PkProgramRun and folds its three outcomes, not started, timed
 * out and ended, into one RunResult, whose output also carries the reason for the first two.
 */
#include "spawn.h"

#include "panelkit/process.h"

namespace rpi {

RunResult RunProgram(const std::vector<std::string>& argv, int timeoutSeconds) {
  RunResult r;
  if (argv.empty()) return r;
  PkRunOptions o;
  o.boundMs = timeoutSeconds * 1000;
  o.searchPath = true;
  o.collectOutput = true;
  o.environment = {"LC_ALL=C"};
  const PkRunResult run = PkProgramRun(argv, o);
  r.started = run.started;
  r.output = run.output;
  if (!run.started) {
    r.output = argv[0] + ": " + PkRunReason(run);
    return r;
  }
  // exitCode stays -1 here, so a caller that tests for 0 sees a failure.
  if (run.timedOut) {
    r.output += (r.output.empty() ? "" : "\n") + argv[0] + ": did not finish in " + std::to_string(timeoutSeconds) + " seconds";
    return r;
  }
  r.exitCode = run.exitCode;
  return r;
}

}  // namespace rpi
