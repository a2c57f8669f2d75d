// The system's printers, through CUPS's own commands.
#include <cstring>
#include <string>

#include "job.h"
#include "spawn.h"

namespace rpi {

namespace {
constexpr int kQuerySeconds = 10;
}

// lpstat -d: "system default destination: NAME", or "no system default
// destination" (LC_ALL=C).
std::string DefaultPrinter() {
  RunResult r = RunProgram({"lpstat", "-d"}, kQuerySeconds);
  if (r.exitCode != 0) return rp::kRpPdfFile;
  const std::string marker = "system default destination:";
  size_t at = r.output.find(marker);
  if (at == std::string::npos) return rp::kRpPdfFile;
  std::string name = r.output.substr(at + marker.size());
  name = name.substr(0, name.find('\n'));
  size_t s = name.find_first_not_of(" \t");
  size_t e = name.find_last_not_of(" \t\r");
  if (s == std::string::npos) return rp::kRpPdfFile;
  return name.substr(s, e - s + 1);
}

}  // namespace rpi

int16_t VorReportGetDefaultPrinter(char* out, int32_t size) {
  std::string name = rpi::DefaultPrinter();
  if (!out || size <= static_cast<int32_t>(name.size())) return 0;
  std::memcpy(out, name.c_str(), name.size() + 1);
  return 1;
}
