#include "lookupfolder.h"

#include <cstdio>

namespace lookuptest {

std::string History::Field(int offset, int size) const {
  std::string s(reinterpret_cast<const char*>(bytes + offset), strnlen(reinterpret_cast<const char*>(bytes + offset), size));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string TranNumber(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d", n);
  return text;
}

}  // namespace lookuptest
