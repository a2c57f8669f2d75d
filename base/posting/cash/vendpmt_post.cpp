/*
 * Keeps one payment total per vendor code and year, found by a key of the padded code followed by
 * the year. VendPmt1099Post decides whether a payment counts, reading the vendor itself if the
 * caller has none, while VendPmtAdd makes no such test. Both pad the code with PadCode and end in
 * AddTo, which updates the total on file or starts one. VendPmtPurge walks the same key to delete
 * totals and puts a caller's handle back where it stood.
 */
#include "posting/cash/vendpmt_post.h"

#include <cstring>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

constexpr int kCustVendCodeWidth = 10;

// A NUL ends the code early, so an empty field counts as blank too.
bool CodeBlank(const char* field) {
  for (int i = 0; i < kCustVendCodeWidth && field[i]; ++i)
    if (field[i] != ' ') return false;
  return true;
}

// A code as the files hold it.
void PadCode(char* out, const char* code) {
  CodeStoredForm(out, code ? std::string_view(code, strnlen(code, kCustVendCodeWidth)) : std::string_view(),
                 kCustVendCodeChars);
}

int32_t YearOf(int32_t date) {
  int year = 0, month = 0, day = 0;
  PkDateSplit(date, &year, &month, &day);
  return year;
}

// Adds amount to the total of (code, year) on an open ZORVPMT handle.
int AddTo(int16_t handle, const char* paddedCode, int32_t year, double amount) {
  TagVendPmt rec{};
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, paddedCode, sizeof rec.vendorCode);
  std::memcpy(key + sizeof rec.vendorCode, &year, sizeof year);
  NxSetDefaults(handle, 0, -1);
  // This read makes the total the current record, which the update below rewrites. With 500.00 on
  // file, a payment of 200.00 leaves 700.00, and its void, passed as -200.00, brings back 500.00.
  int16_t st = NxRead(nx::kOpGetEqual, handle, key, &rec, sizeof rec);
  int16_t op = nx::kOpGetEqual;
  if (st == 0) {
    rec.amount += amount;
    op = nx::kOpUpdate;
    st = NxWrite(op, handle, nullptr, &rec, sizeof rec);
  } else if (st == nx::kKeyNotFound) {
    rec = TagVendPmt{};
    std::memcpy(rec.vendorCode, paddedCode, sizeof rec.vendorCode);
    rec.year = year;
    rec.amount = amount;
    op = nx::kOpInsert;
    st = NxWrite(op, handle, nullptr, &rec, sizeof rec);
  }
  // op holds the last operation tried, so a failed read, update or insert is reported as what it
  // was.
  if (st != 0) MsgDbError(st, 1, op, kVendPaymentFile, 0);
  return st;
}

}  // namespace

int VendPmt1099Post(const TagCashHeader* payment, const TagCustVend* vendor, int16_t vendHandle,
                    int16_t vpmtHandle) {
  // Payee types other than customer go on, so a check to a ledger payee counts as well when its
  // code names a 1099 vendor.
  if (payment->payeeType == kCashPayeeCustomer || payment->kind != kCashKindCheck) return 0;
  TagCustVend read{};
  if (!vendor) {
    if (CodeBlank(payment->custVendCode)) return 0;
    FileHandle vendors;
    if (int st = vendors.Use(vendHandle, kVendorFile, nx::kModeNormal, OpenReport::kAll); st != 0) return st;
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, payment->custVendCode, sizeof payment->custVendCode);
    int16_t path = 0, bias = 0;
    NxGetDefaults(vendors.get(), &path, &bias);
    NxSetDefaults(vendors.get(), kCustVendKeyCode, -1);
    int16_t st = NxRead(nx::kOpGetEqual, vendors.get(), key, &read, sizeof read);
    // The key path goes back before the status is looked at, so that a failed read restores it
    // too; the current record is not put back.
    NxSetDefaults(vendors.get(), path, -1);
    if (st == nx::kKeyNotFound) return st;
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, kVendorFile, 0);
      return st;
    }
    vendor = &read;
  }
  if (vendor->vendor1099 != 'Y') return 0;

  FileHandle totals;
  if (int st = totals.Use(vpmtHandle, kVendPaymentFile, nx::kModeNormal, OpenReport::kAll); st != 0) return st;
  char code[kCustVendCodeWidth + 1];
  PadCode(code, vendor->code);
  return AddTo(totals.get(), code, YearOf(payment->transDate), payment->amount);
}

int VendPmtAdd(const char* vendorCode, int32_t year, double amount) {
  FileHandle totals;
  if (int st = totals.Open(kVendPaymentFile, nx::kModeNormal, OpenReport::kAll); st != 0) return st;
  char code[kCustVendCodeWidth + 1];
  PadCode(code, vendorCode);
  return AddTo(totals.get(), code, year, amount);
}

bool VendPmtPurge(const char* vendorCode, int32_t year, int16_t handle) {
  FileHandle file;
  if (file.Use(handle, kVendPaymentFile, nx::kModeNormal, OpenReport::kAll) != 0) return false;
  const int16_t h = file.get();
  int16_t path = 0, bias = 0;
  NxGetDefaults(h, &path, &bias);
  uint32_t position = 0;
  bool hadPosition = false;
  // Only a caller's handle has a position to keep, and it must be taken before the walk moves the
  // handle.
  if (!file.Owns()) {
    int16_t st = NxPosition(nx::kOpGetPosition, h, &position);
    // A handle that stands on no record has no place to go back to.
    if (st == 0) {
      hadPosition = true;
    } else if (st != nx::kInvalidPositioning) {
      MsgDbError(st, 1, nx::kOpGetPosition, kVendPaymentFile, 0);
      return false;
    }
  }
  NxSetDefaults(h, 0, -1);

  const bool byCode = vendorCode && !PkTextIsBlank(vendorCode);
  const bool byYear = year != -1;
  char code[kCustVendCodeWidth + 1] = {};
  if (byCode) PadCode(code, vendorCode);
  char key[nx::kMaxKeyLength] = {};
  TagVendPmt rec{};
  if (byCode) std::memcpy(key, code, sizeof rec.vendorCode);
  // With code and year the walk starts at the one total wanted. With a year alone the code stays
  // zero bytes, so the walk starts at the front and tests the records of all vendors.
  if (byYear) std::memcpy(key + sizeof rec.vendorCode, &year, sizeof year);

  int16_t op = nx::kOpGetGreaterOrEqual;
  int16_t st = NxRead(op, h, key, &rec, sizeof rec);
  bool deleteFailed = false;
  while (st == 0) {
    const int cmp = byCode ? std::memcmp(rec.vendorCode, code, sizeof rec.vendorCode) : 0;
    if (cmp > 0) break;
    // Within one code the years ascend: for 2023 the walk deletes that total, meets 2024 and
    // stops.
    if (byYear && byCode && rec.year > year) break;
    if (cmp == 0 && (!byYear || rec.year == year)) {
      st = NxWrite(nx::kOpDelete, h, nullptr, &rec, sizeof rec);
      if (st != 0) {
        MsgDbError(st, 1, nx::kOpDelete, kVendPaymentFile, 0);
        deleteFailed = true;
        break;
      }
    }
    op = nx::kOpGetNext;
    st = NxRead(op, h, key, &rec, sizeof rec);
  }
  // Running off the end of the file is the normal finish; a failed delete has already been
  // reported.
  const bool failed = st != 0 && st != nx::kKeyNotFound && st != nx::kEndOfFile;
  if (failed && !deleteFailed) MsgDbError(st, 1, op, kVendPaymentFile, 0);
  NxSetDefaults(h, path, -1);
  if (hadPosition) NxPosition(nx::kOpRestorePosition, h, &position);
  return !failed;
}
