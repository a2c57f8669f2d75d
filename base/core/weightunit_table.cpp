/*
 * Looks up weight units by code or by default flag, converts weights with a unit's factor and
 * tells whether products or documents still name a unit. Codes go through WUnitCodeKey before a
 * read by code and through Bare when two are compared, so blank padding makes no difference. The
 * two used-in checks share UsedIn and differ only in the file, key path and code field they hand
 * it.
 */
#include "core/weightunit_table.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/doc_record.h"
#include "records/product_record.h"

namespace {

constexpr int kCodeChars = kWeightUnitCodeSize - 1;

// The code without its blank padding.
std::string Bare(const char* code, size_t size) {
  // strnlen bounds the read for a field filled to its last byte without a NUL.
  std::string s(code, strnlen(code, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// Whether a record of another file names the unit: read on that file's
// weight-unit key at or after the code. Errors count as in use, so a unit is
// never deleted on a read that could not tell.
template <class Record>
uint8_t UsedIn(const TagWeightUnit* unit, int16_t given, int file, int16_t keyPath,
               char (Record::*codeField)[kWeightUnitCodeSize]) {
  if (!unit) return 0;
  FileHandle file_;
  int st = file_.Use(given, file, nx::kModeNormal, OpenReport::kAll);
  if (st != 0) return 1;
  LookScope keep(file_.get());
  NxSetDefaults(file_.get(), keyPath, -1);
  // A product keeps the unit as typed, a document blank-padded: read from
  // the bare code so that either form is met first.
  char key[nx::kMaxKeyLength] = {};
  WUnitCodeKey(key, unit->code);
  // Walks back from the last code character and stops at the first one that is not blank: "KG"
  // gives k, g and then zeros. A blank code leaves only zeros, and the start check ends the loop.
  for (char* c = key + kCodeChars - 1; c >= key && *c == ' '; --c) *c = 0;
  Record record{};
  st = NxRead(nx::kOpGetGreaterOrEqual, file_.get(), key, &record, static_cast<uint16_t>(sizeof record));
  // A record longer than the buffer still counts as read, since only its code field is compared.
  if (st == nx::kDataBufferLength) st = 0;
  if (st == nx::kEndOfFile) return 0;
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, file, 0);
    return 1;
  }
  // One read settles it, because a match would come first in key order: when the look-up for "kg"
  // lands on "lb", the answer is 0.
  const std::string want = Bare(unit->code, sizeof unit->code);
  const std::string got = Bare(record.*codeField, kWeightUnitCodeSize);
  return want == got ? 1 : 0;
}

}  // namespace

// Blanks come off both ends before the cut, so leading ones use up no width: " KG" becomes "kg",
// blanks up to kCodeChars and a NUL. A null code gives blanks only. out must hold kCodeChars + 1
// bytes.
void WUnitCodeKey(char* out, const char* code) {
  std::string s = code ? Bare(code, kWeightUnitCodeSize) : std::string();
  if (s.size() > size_t(kCodeChars)) s.resize(kCodeChars);
  std::memset(out, ' ', kCodeChars);
  out[kCodeChars] = 0;
  // The cast is needed because tolower is undefined for negative characters other than EOF.
  for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
}

// Tells whether another unit holds the default flag, from the last record in default-key order.
// With "lb" flagged 'Y', "kg" gives 1 and "lb" itself 0. A failed read gives 0 without a message.
uint8_t WeightDefaultExist(const TagWeightUnit* record, int16_t handle) {
  if (!record) return 0;
  LookScope keep(handle);
  NxSetDefaults(handle, kWeightUnitKeyDefault, -1);
  char key[nx::kMaxKeyLength] = {};
  TagWeightUnit last{};
  const int16_t st = NxRead(nx::kOpGetLast, handle, key, &last, sizeof last);
  if (st != 0 || last.defaultFlag != 'Y') return 0;
  return Bare(last.code, sizeof last.code) != Bare(record->code, sizeof record->code) ? 1 : 0;
}

uint8_t WUnitUsedInProduct(const TagWeightUnit* record, int16_t handle) {
  return UsedIn(record, handle, kProductFile, kProductKeyWeightUnit, &TagProduct::weightUnit);
}

uint8_t WUnitUsedInInvHeader(const TagWeightUnit* record, int16_t handle) {
  return UsedIn(record, handle, kDocInvoiceHeaderFile, kBiPoHeaderKeyWeightUnit, &TagBiPoHeader::weightUnit);
}

int32_t GetWUnitDefault(void* record, int16_t handle, uint8_t restorePosition) {
  LookScope path(handle, false);
  uint32_t position = 0;
  // Taken before the reads below move the handle; without a position there is nothing to go back
  // to.
  const bool got = NxPosition(nx::kOpGetPosition, handle, &position) == 0 && position != 0;

  TagWeightUnit unit{};
  char key[nx::kMaxKeyLength] = {};
  key[0] = 'Y';
  NxSetDefaults(handle, kWeightUnitKeyDefault, -1);
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &unit, sizeof unit);
  // The read accepts a flag after 'Y' too, which means that no unit is flagged; end of file sends
  // it to the fallback.
  if (st == 0 && unit.defaultFlag != 'Y') st = nx::kEndOfFile;
  if (st != 0) {
    // Any failure of the first read leads here. If the built-in unit is not on file, the next unit
    // in code order is taken.
    std::memset(key, 0, sizeof key);
    WUnitCodeKey(key, kWeightUnitBuiltIn);
    NxSetDefaults(handle, kWeightUnitKeyCode, -1);
    st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &unit, sizeof unit);
  }
  if (st != 0) MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, kWeightUnitFile, 0);
  else if (record) std::memcpy(record, &unit, sizeof unit);
  // After a failure the old position comes back even when not asked for; a success without
  // restorePosition leaves the handle on the unit found.
  if (got && (restorePosition || st != 0)) NxPosition(nx::kOpRestorePosition, handle, &position);
  return st == 0 ? 1 : 0;
}

uint8_t WUnitIsDefault(const TagWeightUnit* record, int16_t, uint8_t showMessage) {
  // Only the code is compared with the built-in unit's; a unit flagged 'Y' under another code
  // gives 0.
  if (!record || Bare(record->code, sizeof record->code) != kWeightUnitBuiltIn) return 0;
  if (showMessage) MsgShow(kMsgWUnitBuiltIn, 1);
  return 1;
}

uint8_t GetWUnitRecord(const char* code, void* record, int16_t handle, int16_t* status) {
  LookScope keep(handle);
  NxSetDefaults(handle, kWeightUnitKeyCode, -1);

  char key[nx::kMaxKeyLength] = {};
  WUnitCodeKey(key, code);
  TagWeightUnit unit{};
  const int16_t st = NxRead(nx::kOpGetEqual, handle, key, &unit, sizeof unit);
  if (st == 0 && record) std::memcpy(record, &unit, sizeof unit);
  // A caller who passes status gets the failure to handle and no message is shown; with null it is
  // reported here.
  if (status) *status = st;
  else if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, kWeightUnitFile, 0);
  return st == 0 ? 1 : 0;
}

// Applies the unit's factor to the weight. A file that cannot be opened or a code that cannot be
// read also gives 0, the same as a weight of 0.
double WUnitConvert(const char* code, double weight, int16_t handle) {
  FileHandle units;
  if (units.Use(handle < 0 ? int16_t(0) : handle, kWeightUnitFile, nx::kModeNormal, OpenReport::kAll) != 0) return 0;
  TagWeightUnit unit{};
  if (!GetWUnitRecord(code, &unit, units.get(), nullptr)) return 0;
  return PkProduct(weight, unit.factor, 4);
}
