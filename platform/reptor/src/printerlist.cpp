// The printer list and a printer's device, through CUPS's own commands.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reptor/dialogs.h"
#include "spawn.h"

namespace {

constexpr int kQuerySeconds = 10;

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A final newline adds no empty line, but a blank line in the middle is kept as one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace

// "NAME accepting requests since ..." (LC_ALL=C); others do not take jobs.
int32_t VorReportPrinters(char* out, int32_t size) {
  if (!out || size < 1) return 0;
  // Any failure after this leaves the caller an empty list.
  out[0] = 0;
  const rpi::RunResult r = rpi::RunProgram({"lpstat", "-a"}, kQuerySeconds);
  if (!r.started || r.exitCode != 0) return 0;
  int32_t used = 0, count = 0;
  for (const std::string& line : Lines(r.output)) {
    const size_t blank = line.find(' ');
    // The 20 characters compared are the whole of " accepting requests ", blanks included, right
    // after the name; "NAME not accepting requests" fails at the "n".
    if (blank == std::string::npos || line.compare(blank, 20, " accepting requests ") != 0) continue;
    const std::string name = line.substr(0, blank);
    // The 2 is the name's NUL and the empty string that ends the list. "lp" and "hp2" need 3 + 4 +
    // 1 = 8 bytes: at the second, used is 3 and 3 + 3 + 2 = 8 just fits. The first name that does
    // not fit ends the list.
    if (used + static_cast<int32_t>(name.size()) + 2 > size) break;
    std::memcpy(out + used, name.c_str(), name.size() + 1);
    used += static_cast<int32_t>(name.size()) + 1;
    out[used] = 0;
    ++count;
  }
  return count;
}

// "device for NAME: URI".
int16_t VorReportPrinterPort(const char* printer, char* out, int32_t size) {
  if (!out || size < 1) return 0;
  out[0] = 0;
  const std::string name = Trim(printer ? printer : "");
  // A name is an argument, never an option.
  if (name.empty() || name[0] == '-') return 0;
  const rpi::RunResult r = rpi::RunProgram({"lpstat", "-v", name}, kQuerySeconds);
  if (!r.started || r.exitCode != 0) return 0;
  // The colon belongs to the marker, so asking for "lp" does not pick up the line of "lp2".
  const std::string marker = "device for " + name + ":";
  for (const std::string& line : Lines(r.output)) {
    if (line.compare(0, marker.size(), marker) != 0) continue;
    const std::string uri = Trim(line.substr(marker.size()));
    if (uri.empty()) return 0;
    std::snprintf(out, static_cast<size_t>(size), "%s", uri.c_str());
    return 1;
  }
  return 0;
}
