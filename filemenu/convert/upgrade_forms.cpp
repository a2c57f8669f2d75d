// The form files (.FMT) of older releases: blanks inside a line become the
// byte 183, lines end in CR LF and one NUL closes the file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "convert/upgrade.h"
#include "core/datafiles.h"
#include "core/messages.h"

namespace fs = std::filesystem;

namespace {

inline constexpr char kFormBlank = static_cast<char>(183);
inline constexpr char kEndOfText = 26;

bool IsFormFile(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".FMT";
}

}  // namespace

std::string FormLineRewrite(const std::string& line) {
  std::string out = line;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ' ') continue;
    const char left = i == 0 ? line[i] : line[i - 1];
    const char right = i + 1 < line.size() ? line[i + 1] : '\0';
    if (left != ' ' && left != '}' && right != ' ' && right != '{') out[i] = kFormBlank;
  }
  return out;
}

int FormFileRewrite(const char* path) {
  std::string data;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return 0;
  }
  std::string out;
  std::string line;
  bool open = false;  // a line begun and not yet ended
  for (char c : data) {
    // The end-of-text byte and the NUL a rewrite leaves after the last line
    // both end the form, so a second rewrite changes nothing.
    if (c == kEndOfText || c == 0) break;
    if (c == '\r') continue;
    if (c == '\n') {
      out += FormLineRewrite(line) + "\r\n";
      line.clear();
      open = false;
      continue;
    }
    line += c;
    open = true;
  }
  if (open) out += FormLineRewrite(line) + "\r\n";
  out += '\0';

  const fs::path form(path);
  fs::path work = form;
  work.replace_extension(kUpgradeWorkExtension);
  bool written = false;
  {
    std::ofstream file(work, std::ios::binary | std::ios::trunc);
    if (file) {
      file.write(out.data(), static_cast<std::streamsize>(out.size()));
      file.flush();
      written = static_cast<bool>(file);
    }
  }
  std::error_code ec;
  if (written) fs::rename(work, form, ec);
  if (!written || ec) {
    fs::remove(work, ec);
    MsgShow(kMsgFormFileNotRewritten, -1);
    return 0;
  }
  return 1;
}

int FormFilesRewrite() {
  std::error_code ec;
  fs::directory_iterator it(DataPath(), ec);
  if (ec) return 0;
  for (const fs::directory_entry& entry : it) {
    if (entry.is_regular_file(ec) && IsFormFile(entry.path())) FormFileRewrite(entry.path().c_str());
  }
  return 1;
}
