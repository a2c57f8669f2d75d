// Import layouts of the older release: each "*.IPT" of the company folder is
// rewritten with the current type and field numbers into a copy with the
// extension "I60"; only when every layout has been tried do the copies take
// the place of the older files, so a failure never leaves a folder with a
// layout half converted.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "convert/convert_layouts.h"
#include "convert/remap.h"
#include "core/datafiles.h"
#include "core/messages.h"
#include "core/statuswin.h"
#include "panelkit/files.h"

namespace {

inline constexpr int kStatusNameField = 0;
inline constexpr int kStatusKeyField = 1;

bool HasExtension(const std::string& name, const char* extension) {
  const std::string ext = std::string(".") + extension;
  if (name.size() <= ext.size()) return false;
  return std::equal(ext.begin(), ext.end(), name.end() - static_cast<std::ptrdiff_t>(ext.size()),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(b)) == a; });
}

// The files of the company folder with the extension, in name order.
std::vector<std::string> FolderFiles(const char* extension) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(DataPath(), ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (HasExtension(name, extension)) out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string WithExtension(const std::string& path, const char* extension) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot)
                                                                                                   : path;
  return stem + "." + extension;
}

// The older layout's text: 0 with its bytes, or the message that tells why not.
int LayoutRead(const std::string& path, char* text, int* length) {
  *length = 0;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return kMsgOldLayoutFilesOpen;
  int handle = -1;
  if (PkFileOpen(path.c_str(), kPkFileRead, &handle) != 0) return kMsgOldLayoutCannotOpen;
  const auto size = std::filesystem::file_size(path, ec);
  int32_t got = 0;
  const int status = PkFileRead(handle, text, kOldLayoutReadMax, &got);
  PkFileClose(handle);
  if (status != 0 || ec || got <= 0 || static_cast<uintmax_t>(got) < size) return kMsgOldLayoutUnreadable;
  *length = got;
  return 0;
}

}  // namespace

int ImportLayoutTempCreate(const char* path, int* handle, std::string* tempPath) {
  *tempPath = WithExtension(path, kOldLayoutTempExtension);
  return PkFileCreate(tempPath->c_str(), handle);
}

int ImportLayoutTextWrite(int handle, int oldType, const int16_t* fields, int count) {
  const std::string text = ImportLayoutTextConvert(oldType, fields, count);
  int32_t written = 0;
  int status = PkFileWrite(handle, text.data(), static_cast<int32_t>(text.size()), &written);
  if (status == 0 && written != static_cast<int32_t>(text.size())) status = -1;
  if (status == 0) status = PkFileSync(handle);
  return status;
}

int ImportLayoutTempRename() {
  int failed = 0;
  const std::vector<std::string> layouts = FolderFiles(kOldLayoutExtension);
  for (const std::string& temp : FolderFiles(kOldLayoutTempExtension)) {
    // The layout it replaces keeps the letters of its extension ("cust.ipt").
    std::string target = WithExtension(temp, kOldLayoutExtension);
    const std::string stem = WithExtension(temp, "");
    for (const std::string& layout : layouts)
      if (WithExtension(layout, "") == stem) target = layout;
    if (PkFileRename(temp.c_str(), target.c_str()) != 0) {
      MsgShow(kMsgOldLayoutNotReplaced, -1);
      ++failed;
    }
  }
  return failed;
}

int ConvertImportLayouts() {
  StatusWindowSetText(kStatusKeyField, -1, "");
  int failed = 0;
  std::vector<char> text(kOldLayoutBufferSize, 0);
  for (const std::string& path : FolderFiles(kOldLayoutExtension)) {
    StatusWindowSetText(kStatusNameField, -1, std::filesystem::path(path).filename().string().c_str());
    std::fill(text.begin(), text.end(), 0);
    int length = 0;
    if (int message = LayoutRead(path, text.data(), &length); message != 0) {
      MsgShow(message, -1);
      ++failed;
      continue;
    }
    int handle = -1;
    std::string temp;
    if (ImportLayoutTempCreate(path.c_str(), &handle, &temp) != 0) {
      MsgShow(kMsgOldLayoutCannotOpen, -1);
      ++failed;
      continue;
    }
    int type = 0, count = 0;
    int16_t fields[kLayoutFieldsMax] = {};
    ImportLayoutTextParse(&type, length, fields, &count, text.data());
    int status = ImportLayoutTextWrite(handle, type, fields, count);
    if (PkFileClose(handle) != 0 && status == 0) status = -1;
    if (status != 0) {
      MsgShow(kMsgOldLayoutNotConverted, -1);
      PkFileDelete(temp.c_str());
      ++failed;
    }
  }
  failed += ImportLayoutTempRename();
  return failed;
}
