/*
 * Edits one vendor's payment total for one year in a small form and marks the vendor as a 1099
 * vendor once a total is written. Load shows the current year, and YearExit swaps the record when
 * another year is typed. Save reads the year again and then inserts, updates or deletes. These
 * three go through Read, which leaves in the shared record either the file's copy or a cleared one
 * carrying the year. The vendor handle and record belong to the caller.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/txnscope.h"
#include "maint/custvend/custvend_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

constexpr int kFieldYear = 1, kFieldTotal = 2;
constexpr int kOpOpen = -100;

struct Vend1099Screen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  int16_t vendorHandle = 0;
  // The caller's record. Save sets its 1099 mark only after the commit, so it does not run ahead
  // of the file.
  TagCustVend* vendor = nullptr;
  TagVendPmt record{};
  // -1 until Load has shown a year; afterwards the year that YearExit compares with to detect a
  // change.
  int32_t yearShown = -1;
  FileHandle payments;

  // Get-equal on the vendor's code and the year into the record: 0 found,
  // 4 none (a cleared record with the year), else the shown status.
  int16_t Read(int32_t year);
  void ShowRecord();
  int32_t Load();
  int32_t YearEnter();
  int32_t YearExit();
  int32_t Save();
};

Vend1099Screen* Of(TagForm* form) { return PkController<Vend1099Screen>(form); }
int32_t LoadRoutine(TagForm* form) { return Of(form) ? Of(form)->Load() : kPkGoOn; }
int32_t YearEnterRoutine(TagForm* form) { return Of(form) ? Of(form)->YearEnter() : kPkGoOn; }
int32_t YearExitRoutine(TagForm* form) { return Of(form) ? Of(form)->YearExit() : kPkStay; }
int32_t SaveRoutine(TagForm* form) { return Of(form) ? Of(form)->Save() : kPkStay; }

const FieldBindings& Vend1099FieldTable() {
  static const FieldBindings table = {
      FieldBind(kFieldYear, FieldKind::kInt32, FIELD_AT(TagVendPmt, year), "%4lu", 1, 0)
          .OnExit(&YearExitRoutine)
          .OnEntry(&YearEnterRoutine),
      FieldBind(kFieldTotal, FieldKind::kAmount, FIELD_AT(TagVendPmt, amount), "%12.2f", 1, 0),
  };
  return table;
}

int16_t Vend1099Screen::Read(int32_t year) {
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, vendor->code, sizeof vendor->code);
  // The key is the vendor code at its full stored size, followed directly by the raw bytes of the
  // year.
  std::memcpy(key + sizeof vendor->code, &year, sizeof year);
  // Reading into a local leaves the form's record untouched when the read fails with an error.
  TagVendPmt found{};
  const int16_t st = NxRead(nx::kOpGetEqual, payments.get(), key, &found, sizeof found);
  if (st == nx::kOk) {
    record = found;
    return 0;
  }
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
    record = TagVendPmt{};
    record.year = year;
    return nx::kKeyNotFound;
  }
  MsgDbError(st, 1, nx::kOpGetEqual, kVendPaymentFile, 0);
  return st;
}

void Vend1099Screen::ShowRecord() {
  ShowFields(fields.data(), Vend1099FieldTable(), &record);
  PkFieldRedisplay(fields.data(), 0);
}

// Does its work only once: when a year has been shown already, a further call leaves the form
// alone.
int32_t Vend1099Screen::Load() {
  if (yearShown != -1) return kPkGoOn;
  // Dividing a yyyymmdd date by 10000 drops month and day and leaves the four-digit year.
  const int16_t st = Read(PkToday() / 10000);
  if (st != 0 && st != nx::kKeyNotFound) return kPkStay;
  yearShown = record.year;
  ShowRecord();
  return kPkGoOn;
}

int32_t Vend1099Screen::YearEnter() {
  yearShown = record.year;
  return kPkGoOn;
}

// An unchanged year keeps the total typed so far. A changed one replaces it with that year's
// total, or with zero if there is none.
int32_t Vend1099Screen::YearExit() {
  const int32_t year = static_cast<int32_t>(PkFieldNumber(fields.data(), kFieldYear));
  if (year == yearShown) return kPkGoOn;
  const int16_t st = Read(year);
  if (st != 0 && st != nx::kKeyNotFound) return kPkStay;
  yearShown = year;
  ShowRecord();
  return kPkGoOn;
}

// A failed write keeps the form; the vendor is marked only with a total
// written, in the same transaction, on file and in the caller's record.
int32_t Vend1099Screen::Save() {
  const int32_t year = static_cast<int32_t>(PkFieldNumber(fields.data(), kFieldYear));
  // Read must come before CollectFields: it overwrites the record, and the typed year and total
  // are then laid over the file's copy. The other way round the typed total would be lost. It also
  // places the payments handle on the row to update or delete.
  const int16_t found = Read(year);
  if (found != 0 && found != nx::kKeyNotFound) return kPkStay;
  CollectFields(fields.data(), Vend1099FieldTable(), &record);
  const bool zero = PkIsZero(record.amount);
  int16_t operation = 0;
  // With no row on file, a zero total writes nothing and 600.00 inserts a row. With a row on file,
  // zero deletes it and any other total updates it.
  if (found == nx::kKeyNotFound) {
    if (zero) return kPkEnd;
    operation = nx::kOpInsert;
    // Read's cleared record holds only the year, so an insert has to bring the vendor code itself.
    std::memcpy(record.vendorCode, vendor->code, sizeof record.vendorCode);
  } else {
    operation = zero ? nx::kOpDelete : nx::kOpUpdate;
  }
  TxnScope txn(kVendPaymentFile);
  int16_t st = static_cast<int16_t>(txn.Begin());
  if (st != 0) return kPkStay;
  st = NxWrite(operation, payments.get(), nullptr, &record, sizeof record);
  if (st != nx::kOk) {
    txn.Abort();
    MsgDbError(st, 1, operation, kVendPaymentFile, 0);
    return kPkStay;
  }
  if (operation != nx::kOpDelete) {
    // The read by code below moves the caller's vendor handle. Its place is noted here and read
    // back on every way out of this block, after failures too.
    uint32_t position = 0;
    const bool placed = NxPosition(nx::kOpGetPosition, vendorHandle, &position) == nx::kOk;
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, vendor->code, sizeof vendor->code);
    // The mark is set on a fresh copy from file, so edits the caller has not saved yet are not
    // written along with it.
    TagCustVend now{};
    st = NxRead(nx::kOpGetEqual, vendorHandle, key, &now, sizeof now);
    if (st == nx::kOk) {
      now.vendor1099 = 'Y';
      st = NxWrite(nx::kOpUpdate, vendorHandle, nullptr, &now, sizeof now);
      if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUpdate, kVendorFile, 0);
    } else {
      MsgDbError(st, 1, nx::kOpGetEqual, kVendorFile, 0);
    }
    // A vendor that cannot be marked takes the payment back as well, as both writes share the
    // transaction.
    if (st != nx::kOk) {
      txn.Abort();
      if (placed) NxRead(nx::kOpGetDirect, vendorHandle, &position, &now, sizeof now);
      return kPkStay;
    }
    if (txn.Commit() != 0) {
      if (placed) NxRead(nx::kOpGetDirect, vendorHandle, &position, &now, sizeof now);
      return kPkStay;
    }
    vendor->vendor1099 = 'Y';
    if (placed) NxRead(nx::kOpGetDirect, vendorHandle, &position, &now, sizeof now);
    return kPkEnd;
  }
  // Only a delete gets here; it leaves the vendor's 1099 mark as it is.
  if (txn.Commit() != 0) return kPkStay;
  return kPkEnd;
}

}  // namespace

// Gives 27 when the form was left with Escape, else the last key pressed. kPkStay means there was
// no vendor record or the form could not be set up.
int32_t EditVendor1099(int16_t vendorHandle, TagCustVend* vendor) {
  if (!vendor) return kPkStay;
  Vend1099Screen screen;
  screen.vendorHandle = vendorHandle;
  screen.vendor = vendor;
  screen.fields = FieldTableOf(Vend1099FieldTable());
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (const int st = screen.payments.Open(kVendPaymentFile); st != 0) {
    MsgDbError(st, 1, kOpOpen, kVendPaymentFile, 0);
    PkSessionEnd(&form);
    return kPkStay;
  }
  form.handles[0] = vendorHandle;
  form.handles[1] = screen.payments.get();
  if (!PkTemplateLoad(&form, screen.fields.data(), kFieldYear)) {
    PkSessionEnd(&form);
    return kPkStay;
  }
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyBind(&form.keys, kPkKeyF10, &SaveRoutine);
  PkKeyFinish(&form.keys);
  if (PkWindowOpen(&form.window, 6, 24, 10, 55, 1, 0, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return kPkStay;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", "RSEdit1099");
  PkWindowPrepare(&form.window);
  form.startRoutine = &LoadRoutine;
  form.leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(&form);
  const int32_t result = PkFormEscaped(&form) ? 27 : form.lastKey;
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return result;
}
