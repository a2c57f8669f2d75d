/*
 * Reads a layout file into the context's field descriptors, completes them from the column
 * dictionary, compares field numbers with those a type requires, and writes a layout back to disk.
 * ImportLayoutRead has to run before ImportFieldsDescribe: the first leaves bare field numbers
 * closed by an entry of -1, and the second fills in the rest by walking to that entry. The text
 * format is left to ImportLayoutScan and ImportLayoutText; the code here adds file handling and
 * messages. Return values differ: ImportFieldsFromDict gives 0 for success, while the other
 * functions that return a result give 1 or true.
 */
#include "import/import_layout.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dictionary.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "import/import_parse.h"
#include "import/import_record.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"

namespace {

constexpr unsigned kBoxIconStop = 0x10;

// The lists follow one another in the order of these cases, so vendors use 402 + 1 = 403 and
// assets 406. 0 stands for a type without a list.
int RequiredList(int type) {
  switch (type) {
    case kImportCustomers: return kListRequiredCustomers;
    case kImportVendors: return kListRequiredCustomers + 1;
    case kImportProducts: return kListRequiredCustomers + 2;
    case kImportServices: return kListRequiredCustomers + 3;
    case kImportAssets: return kListRequiredCustomers + 4;
    default: return 0;
  }
}

// Text lists count from 1. Reading stops at the first entry that fails, so the result can be
// shorter than the list's count.
std::vector<std::string> ListEntries(int list) {
  std::vector<std::string> out;
  const int n = PkTextListCount(list);
  for (int i = 1; i <= n; ++i) {
    char text[256];
    if (PkTextListGet(list, i, text, sizeof text) != 0) break;
    out.push_back(text);
  }
  return out;
}

}  // namespace

// Keep -2 first in each list: the editor treats entry 0 as "All" and copies the real fields from
// entry 1 on.
const std::vector<int32_t>& ImportLayoutOffered(int type) {
  static const std::vector<int32_t> customers = {-2, 1,  53, 54, 55, 56, 58, 59, 60, 11, 61, 62, 63, 64,
                                                 65, 66, 14, 6,  5,  67, 2,  3,  4,  13, 7,  10, 21, 18};
  static const std::vector<int32_t> vendors = {-2, 1,  53, 54, 55, 56, 58, 59, 60, 11, 61, 62, 63,
                                               64, 65, 14, 5,  67, 70, 2,  3,  4,  8,  9,  16, 21};
  static const std::vector<int32_t> products = {-2, 1,  2,  8,  9,  26, 5,  31, 35, 36, 6,  33, 10,
                                                13, 42, 43, 41, 11, 14, 12, 15, 7,  34, 39, 18, 19,
                                                20, 21, 22, 23, 16, 17, 27, 29, 32, 84, 85};
  static const std::vector<int32_t> services = {-2, 1, 2, 3, 8, 9, 11, 4, 14, 12};
  static const std::vector<int32_t> assets = {-2, 1, 2, 13, 15, 4, 3, 5, 6, 14, 22, 19, 16, 8, 9, 10, 23, 24, 26};
  static const std::vector<int32_t> none;
  switch (type) {
    case kImportCustomers: return customers;
    case kImportVendors: return vendors;
    case kImportProducts: return products;
    case kImportServices: return services;
    case kImportAssets: return assets;
    default: return none;
  }
}

int ImportLayoutRead(ImportContext* c) {
  c->fields.clear();
  c->fieldCount = 0;
  ImportLayoutReader& r = c->reader;
  if (PkFileOpen(c->layoutPath, kPkFileRead, &r.handle) != 0) {
    MsgShow(kMsgLayoutCannotOpen, 1);
    return 0;
  }
  std::memset(r.buffer, 0, sizeof r.buffer);
  int32_t got = 0;
  // One byte less than the buffer is read, so the cleared last byte ends the text for the scan. An
  // empty file counts as unreadable.
  const bool read = PkFileRead(r.handle, r.buffer, kImportLayoutReadMax - 1, &got) == 0 && got > 0;
  r.size = got;
  r.position = 0;
  const int handle = r.handle;
  // The local copy owns the handle from here, so the reader does not keep a number that is closed
  // below.
  r.handle = -1;
  if (!read) {
    r.lastError = kMsgLayoutCannotRead;
    MsgShow(kMsgLayoutCannotRead, 1);
    ImportFileClose(handle, kMsgLayoutCannotClose);
    return 0;
  }
  std::vector<int32_t> numbers;
  // A field number is an int16 of the dictionary; a larger one is no field.
  const int refused = ImportLayoutScan(c->type, r.buffer, [&numbers](int32_t n) {
    if (n < INT16_MIN || n > INT16_MAX) return kMsgLayoutBadNumber;
    numbers.push_back(n);
    return 0;
  });
  r.lastError = refused;
  if (refused) {
    MsgShow(refused, 1);
    ImportFileClose(handle, kMsgLayoutCannotClose);
    return 0;
  }
  // The descriptors are filled only after a good close, so each earlier return leaves the context
  // with no fields.
  if (!ImportFileClose(handle, kMsgLayoutCannotClose)) return 0;
  for (int32_t n : numbers) {
    DictFieldDesc d{};
    d.fieldNumber = int16_t(n);
    c->fields.push_back(d);
  }
  // The end entry is not counted: "22:1,53,54." gives four entries and a fieldCount of 3.
  DictFieldDesc end{};
  end.fieldNumber = -1;
  c->fields.push_back(end);
  c->fieldCount = int32_t(numbers.size());
  return 1;
}

int ImportFieldsFromDict(const char* fileName, DictFieldDesc* fields) {
  int16_t raw = 0;
  if (int st = DictOpen(&raw)) return st;
  FileHandle dict = FileHandle::Adopt(raw);
  for (DictFieldDesc* d = fields; d->fieldNumber != -1; ++d) {
    const int number = d->fieldNumber;
    if (int st = DictFieldRead(dict.get(), number, fileName, d)) return st;
  }
  return 0;
}

int ImportFieldsDescribe(ImportContext* c) {
  // The type is checked before it leads to an index into kDataFiles.
  if (c->fields.empty() || c->type <= 0 || c->type >= kDataFileCount) return 0;
  return ImportFieldsFromDict(kDataFiles[DictLayoutFile(c->type)].name, c->fields.data()) == 0;
}

int ImportRequiredFieldsCheck(int type, const int32_t* fields) {
  const std::vector<std::string> required = ListEntries(RequiredList(type));
  std::vector<std::string> missing;
  for (const std::string& entry : required) {
    // An entry starts with its field number, where atoi stops at the first other character; the
    // whole entry is what the box shows.
    const int number = std::atoi(entry.c_str());
    bool found = false;
    for (const int32_t* f = fields; f && *f != -1; ++f) found = found || *f == number;
    if (!found) missing.push_back(entry);
  }
  // An empty list of requirements is a failure, not a pass, because it may mean that the list
  // could not be read.
  if (!required.empty() && missing.empty()) return 1;
  std::string text;
  const std::vector<std::string> head = ListEntries(kListRequiredMissing);
  for (size_t i = 1; i < head.size(); ++i) text += head[i] + "\n";
  for (size_t i = 0; i < missing.size(); ++i) text += (i ? "\n" : "") + missing[i];
  PkMessageBoxAnswer(nullptr, text.c_str(), PkAppTitle(), kPkFlagsOk | kBoxIconStop, 0);
  return 0;
}

bool ImportLayoutPath(const char* name, std::string* path) {
  char t[kImportPathSize];
  PkTextCopy(t, sizeof t, name ? name : "");
  PkTextTrim(t);
  if (!*t || std::strpbrk(t, "/\\")) return false;
  std::string p = DataPath();
  if (!p.empty() && p.back() != '/') p += '/';
  p += t;
  const size_t n = std::strlen(t), e = std::strlen(kImportLayoutExt);
  // "cust" gets the extension, while "cust.ipt" is kept as typed.
  if (n < e || strcasecmp(t + n - e, kImportLayoutExt) != 0) p += kImportLayoutExt;
  *path = p;
  return true;
}

int LayoutFileWrite(const char* path, int type, const std::vector<int32_t>& fields) {
  const std::string text = ImportLayoutText(type, fields);
  const std::string work = std::string(path) + ".TMP";
  int handle = -1;
  if (PkFileCreate(work.c_str(), &handle) != 0) {
    MsgShow(kMsgLayoutCannotCreate, 1);
    return 0;
  }
  int32_t written = 0;
  // The sync is part of the test, so the rename below cannot replace the old layout before the new
  // text was flushed.
  const bool whole = PkFileWrite(handle, text.data(), int32_t(text.size()), &written) == 0 &&
                     written == int32_t(text.size()) && PkFileSync(handle) == 0;
  // Closed even after a failed write, so that the handle is released before the work file is
  // deleted.
  const bool closed = PkFileClose(handle) == 0;
  int message = !whole ? kMsgLayoutShortWrite : !closed ? kMsgLayoutCannotClose : 0;
  if (!message && PkFileRename(work.c_str(), path) != 0) message = kMsgLayoutCannotCreate;
  if (!message) return 1;
  PkFileDelete(work.c_str());
  MsgShow(message, 1);
  return 0;
}
