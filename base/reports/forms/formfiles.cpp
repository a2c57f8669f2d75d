#include "reports/forms/formfiles.h"

#include <cstdio>
#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "records/formatpref_record.h"
#include "records/pref_record.h"

namespace {

constexpr const char* kDefaultNames[kFormSlotsDefined] = {
    "PACKLIST", "PO",      "MERCHREC", "PURCHRET", "INVOICE",  "SALESRET", "STATE",
    "STATEBAL", "BIPOPROD", "BIPOSHIP", "INVPROD",  "CUSTLETT", "VENDLETT", "CVLABEL",
    "CHKLIST",  "BOM",      "PLAINRCT", "DEFCHECK", "QUOTES"};

}  // namespace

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
  std::snprintf(out, len - start + 5, "%.*s.FMT", int(len - start), name + start);
  return 0;
}

int FormFormatsInit(void* record) {
  if (!record) return 0;
  FormatPref* r = static_cast<FormatPref*>(record);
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
    std::memcpy(key, kPrefKeyFormat, kPrefKeySize);
    st = NxWrite(nx::kOpInsert, gnrl.get(), key, r, sizeof *r);
    if (st != 0) MsgDbError(st, 1, nx::kOpInsert, kFileGnrl, 0);
  } else if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
  }
  return st;
}
