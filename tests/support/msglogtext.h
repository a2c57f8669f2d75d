// The company's Message Log as the runs left it, to look for what they
// logged.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "core/datafiles.h"
#include "core/msglog.h"

namespace msglogtext {

inline std::string Read() {
  std::ifstream in(std::string(DataPath()) + "/" + kMsgLogFileName, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace msglogtext
