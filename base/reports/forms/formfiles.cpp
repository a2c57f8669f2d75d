/*
 * Turns the form names held in a FormatPref record into file names and full paths in the data
 * directory, and reads that record, inserting one with default names when none is stored.
 * FormNameValid decides which names are allowed: FormFileName and FormNamePath both call it, and
 * FormFilePathOf reaches it by splitting off the extension and passing the rest to FormNamePath.
 * The functions that fill a buffer empty it first, so a refused name leaves an empty string
 * behind.
 */
#include "reports/forms/formfiles.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "records/formatpref_record.h"
#include "records/pref_record.h"

namespace {

// A name's position is its index in formNames, so the order must hold. FormTypeMap's 14, 15 and 16
// line up with CHKLIST, BOM and PLAINRCT.
constexpr const char* kDefaultNames[kFormSlotsDefined] = {
    "PACKLIST", "PO",      "MERCHREC", "PURCHRET", "INVOICE",  "SALESRET", "STATE",
    "STATEBAL", "BIPOPROD", "BIPOSHIP", "INVPROD",  "CUSTLETT", "VENDLETT", "CVLABEL",
    "CHKLIST",  "BOM",      "PLAINRCT", "DEFCHECK", "QUOTES"};

}  // namespace

// Missing arguments or a slot out of range give 0 with an empty out; a refused name gives -1 after
// a message. No size is passed, so out must hold the trimmed name plus five bytes.
int FormFileName(int slot, char* out, const void* record) {
  if (!out) return 0;
  out[0] = 0;
  if (!record || slot < 0 || slot >= kFormSlots) return 0;
  const FormatPref* r = static_cast<const FormatPref*>(record);
  const char* name = r->formNames[slot];
  size_t len = strnlen(name, sizeof r->formNames[slot]);
  size_t start = 0;
  while (start < len && name[start] == ' ') ++start;
  while (len > start && name[len - 1] == ' ') --len;
  const std::string trimmed(name + start, len - start);
  if (!FormNameValid(trimmed.c_str())) {
    MsgShow(kMsgFormNameInvalid, kMsgOwnHelp);
    return -1;
  }
  // The 5 is .FMT plus the null: "  PO " has start 2 and len 4, so the limit is 7 bytes, just
  // enough for PO.FMT.
  std::snprintf(out, len - start + 5, "%s.FMT", trimmed.c_str());
  return 0;
}

// Dots, slashes and blanks are refused, so a form name cannot lead out of the data directory.
bool FormNameValid(const char* name) {
  if (!name || !*name) return false;
  for (const char* p = name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!(std::isalnum(c) && c < 0x80) && c != '_' && c != '-') return false;
  }
  return true;
}

bool FormNamePath(const char* name, const char* extension, char* out, size_t size) {
  if (out && size) out[0] = 0;
  if (!FormNameValid(name)) {
    MsgShow(kMsgFormNameInvalid, kMsgOwnHelp);
    return false;
  }
  if (!out) return false;
  std::string path = DataPath();
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  path += extension ? extension : "";
  // Equal sizes are refused too, because the terminating null needs one more byte.
  if (path.size() >= size) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

// FormNamePath appends the extension unchecked, so it is tested here. The split is at the last
// dot: A.B.FMT leaves the name A.B, which is then refused for its dot.
bool FormFilePathOf(const char* fileName, char* out, size_t size) {
  if (out && size) out[0] = 0;
  const std::string file = fileName ? fileName : "";
  const size_t dot = file.rfind('.');
  std::string name = file, extension;
  if (dot != std::string::npos) {
    name = file.substr(0, dot);
    extension = file.substr(dot);
    // The size counts the dot, so one to three characters may follow it; a lone dot has size 1 and
    // fails.
    bool plain = extension.size() >= 2 && extension.size() <= 4;
    for (size_t i = 1; plain && i < extension.size(); ++i)
      plain = std::isalnum(static_cast<unsigned char>(extension[i])) && static_cast<unsigned char>(extension[i]) < 0x80;
    if (!plain) {
      name = file;  // refused below with the whole name
      extension.clear();
    }
  }
  return FormNamePath(name.c_str(), extension.c_str(), out, size);
}

int FormFormatsInit(void* record) {
  if (!record) return 0;
  FormatPref* r = static_cast<FormatPref*>(record);
  // This wipes the key as well, so FormFormatsGet sets it again before inserting. Slots from
  // kFormSlotsDefined up stay empty.
  std::memset(r, 0, sizeof *r);
  for (int i = 0; i < kFormSlotsDefined; ++i)
    std::snprintf(r->formNames[i], sizeof r->formNames[i], "%s", kDefaultNames[i]);
  return 0;
}

int FormFormatsGet(int16_t handle, void* record) {
  if (!record) return nx::kInvalidOperation;
  FormatPref* r = static_cast<FormatPref*>(record);
  std::memset(r, 0, sizeof *r);
  std::memcpy(r->key, kPrefKeyFormat, sizeof r->key);
  FileHandle gnrl;
  int st = gnrl.Use(handle, kFileGnrl, nx::kModeNormal, OpenReport::kAllButMissing);
  if (st != 0) return st;
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyFormat, kPrefKeySize);
  st = NxRead(nx::kOpGetEqual, gnrl.get(), key, r, sizeof *r);
  if (st == nx::kKeyNotFound) {
    FormFormatsInit(r);
    std::memcpy(r->key, kPrefKeyFormat, sizeof r->key);
    // The read was given this same buffer and may have changed it, so the key is filled in again
    // for the insert.
    std::memcpy(key, kPrefKeyFormat, kPrefKeySize);
    st = NxWrite(nx::kOpInsert, gnrl.get(), key, r, sizeof *r);
    if (st != 0) MsgDbError(st, 1, nx::kOpInsert, kFileGnrl, 0);
  } else if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
  }
  return st;
}
