// A program that records how it was started: its path and arguments (each
// followed by '|') into <dir>/args and what its standard input held into <dir>/stdin;
// then it ends with the status given.
#pragma once
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace recorder {

inline std::string Write(const std::string& dir, int exitCode = 0, const std::string& name = "recorder") {
  const std::string script = dir + "/" + name;
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > '" << dir << "/args'\ncat > '" << dir
                        << "/stdin'\nexit " << exitCode << "\n";
  chmod(script.c_str(), 0755);
  return script;
}

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace recorder
