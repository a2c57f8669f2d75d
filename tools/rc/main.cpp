/*
 * Runs the compile routine registered under the first argument and returns its exit code. Routines
 * enter themselves during static initialisation, before main looks one up.
 */
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "rc.h"

namespace rc {

static std::map<std::string, Kind>& Kinds() {
  // Local to the function so that it exists at the first Register call, whatever order the source
  // files are initialised in.
  static std::map<std::string, Kind> kinds;
  return kinds;
}

bool Register(const Kind& kind) {
  Kinds()[kind.name] = kind;
  return true;
}

}  // namespace rc

static void Usage() {
  std::fprintf(stderr, "usage: zorrc KIND ARGS...\n");
  for (const auto& [name, kind] : rc::Kinds()) std::fprintf(stderr, "  zorrc %s %s\n", name.c_str(), kind.usage);
}

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help")) {
    Usage();
    return argc < 2 ? 2 : 0;
  }
  auto it = rc::Kinds().find(argv[1]);
  if (it == rc::Kinds().end()) {
    std::fprintf(stderr, "zorrc: unknown resource kind '%s'\n", argv[1]);
    Usage();
    return 2;
  }
  return it->second.compile(std::vector<std::string>(argv + 2, argv + argc));
}
