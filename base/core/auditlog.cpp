/*
 * Carries out a record's insert, update or delete and logs it in the audit file, both inside one
 * transaction. ADbModify writes the record, then passes through RegMasterTableLog or
 * RegTransactionLog to FillAndRegister, which builds entry_, and RegAuditLog, which numbers and
 * inserts it. The numbers come from a counter in the preferences record, locked while a number is
 * taken. The two file handles opened by InitAuditLog and the user set by SetUser are shared by all
 * these steps, so SetUser has to come before the first logged change.
 */
#include "core/txnscope.h"
#include "core/auditlog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/prefread.h"
#include "core/users.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/transinfopref_record.h"

namespace {

constexpr int kCounterTries = 10;   // a locked counter: tries, 100 ms apart
// Bounds the search for a free entry number, so that repeated clashes end in an error and not in
// an endless loop.
constexpr int kNumberClashTries = 10;

struct EntityName {
  const char* longName;
  const char* shortName;
};

// The position is the entity code: code 1 is the first row. A row inserted in the middle would
// rename every later code in entries already logged. Some names repeat, and the module prefix
// tells them apart: codes 31, 35 and 39 are all "Inventory Adjustments", under ACCT, POS and OE.
constexpr EntityName kEntityNames[] = {
    {"Edit Accounts", "Account"},
    {"Edit Customers", "Customer"},
    {"Edit Vendors", "Vendor"},
    {"Edit Products", "Product"},
    {"Edit Services", "Service"},
    {"Edit Master Items", "Master Item"},
    {"Edit Fixed Assets", "Fixed Asset"},
    {"Edit Purchasing Codes", "Purchasing Code"},
    {"Edit Billing Codes", "Billing Code"},
    {"Edit Salespeople", "Salespeople"},
    {"Edit Messages", "Message"},
    {"Edit Price Breaks", "Price Break"},
    {"Edit Shipping Methods", "Shipping Method"},
    {"Edit Terms", "Term"},
    {"Edit Taxes", "Tax"},
    {"Edit Warehouses", "Warehouse"},
    {"Edit Weight Units", "Weight Unit"},
    {"GL Transaction", "General Ledger"},
    {"AR Transaction", "Accounts Receivable"},
    {"AP Transaction", "Accounts Payable"},
    {"Receipts Transaction", "Cash Receipt"},
    {"Autopay Generate", "Cash Autopay"},
    {"Payment Transaction", "Cash Payment"},
    {"Cash Adjustments", "Cash Adjustment"},
    {"Bank Reconciliation", "Reconciliation"},
    {"Cash Void Checks", "Void Checks"},
    {"Puerchase Receipts Entry", "Merchandise Receipt"},
    {"Puerchase Returns Entry", "Merchandise Return"},
    {"Invoices Entry", "Invoice"},
    {"Sale Return Entry", "Sale Return"},
    {"Inventory Adjustments", "Inventory"},
    {"Assembly Transactions", "Assembly"},
    {"Physical Inventory Entry", "Physical Inventory"},
    {"Sales Register Entry", "Sales Register"},
    {"Inventory Adjustments", "Inventory"},
    {"Assembly Transactions", "Assembly"},
    {"Orders Entry", "Orders"},
    {"Invoices Entry", "Invoice"},
    {"Inventory Adjustments", "Inventory"},
    {"Assembly Transactions", "Assembly"},
    {"Edit Employee", "Employee"},
    {"Edit Federal Tax Table", "Federal Tax"},
    {"Edit Local Tax Table", "Local Tax"},
    {"Edit State Tax", "State Tax"},
};
constexpr int kEntityCodes = static_cast<int>(sizeof kEntityNames / sizeof kEntityNames[0]);

}  // namespace

AuditLog::AuditLog() { InitAuditLog(); }

AuditLog::~AuditLog() { FinalizeAuditLog(); }

// A failed open is reported and kept in openStatus_, but the object lives on. RegAuditLog refuses
// the entry later if a file is not open.
void AuditLog::InitAuditLog() {
  std::memset(user_, 0, sizeof user_);
  kind_ = 0;
  moduleBase_ = 0;
  std::memset(&entry_, 0, sizeof entry_);
  securityGiven_ = 0;
  std::memset(unused_, 0, sizeof unused_);
  entryFailureShown_ = 0;
  int st = audit_.Open(kAuditFile);
  if (st == nx::kOk) st = gnrl_.Open(kFileGnrl);
  openStatus_ = static_cast<int16_t>(st);
  // The second file is opened only after the first, so an open audit file means that the other one
  // failed.
  if (st != nx::kOk) MsgDbError(st, 0, 0, audit_.IsOpen() ? kFileGnrl : kAuditFile, nx::kModeNormal);
}

void AuditLog::FinalizeAuditLog() {
  gnrl_.Close();
  audit_.Close();
}

// Copying at most size - 1 bytes into a zeroed buffer keeps the terminator. A null name clears the
// user.
void AuditLog::SetUser(const char* name) {
  std::memset(user_, 0, sizeof user_);
  if (name) std::strncpy(user_, name, sizeof user_ - 1);
}

// With security on, the record's change stands only if its entry is written too. On failure
// entryFailureShown_ tells the caller whether the user has already seen a message: it stays 0 when
// the record's own write fails, and is 1 for failures of the transaction or the entry.
int16_t AuditLog::ADbModify(ENTITY_TYPE entity, const char* keyText, int16_t operation, int16_t handle,
                            void* keyBuffer, void* data, int16_t dataLength, int16_t loggedOperation) {
  entryFailureShown_ = 0;
  // The override holds for one call: it is taken and reset before any return, so the next call
  // reads the setting from the file again.
  const uint8_t given = securityGiven_;
  securityGiven_ = 0;
  const bool security = given != 0 ? given == kSecurityGivenOn : SecurityIsOn(gnrl_.get());
  if (entity == kEntityNone || !security)
    return NxWrite(operation, handle, keyBuffer, data, dataLength);
  TxnScope txn(kAuditFile);
  if (int begun = txn.Begin()) {
    entryFailureShown_ = 1;
    return static_cast<int16_t>(begun);
  }
  int16_t st = NxWrite(operation, handle, keyBuffer, data, dataLength);
  if (st != nx::kOk) return st;
  // -1 logs the operation carried out; another value logs the change under a different operation.
  const int logged = loggedOperation == -1 ? operation : loggedOperation;
  st = entity >= kEntityMasterFirst && entity <= kEntityMasterLast ? RegMasterTableLog(entity, logged, keyText)
                                                                   : RegTransactionLog(entity, logged, keyText);
  if (st == nx::kOk) st = txn.Commit();
  // Every failure past the record's write was reported where it happened.
  if (st != nx::kOk) entryFailureShown_ = 1;
  // The counter stays locked until the entry is committed, so that no other
  // user reads the number before it is taken for good.
  if (gnrl_.IsOpen()) NxUnlock(nx::kOpUnlockAll, gnrl_.get(), 0);
  return st;
}

int16_t AuditLog::RegMasterTableLog(ENTITY_TYPE entity, int operation, const char* keyText) {
  // Master tables are shared by the modules, so the module's base is added to the code: with a
  // base of 200, code 4 is logged as 204, and GetEntityStringNames splits it again into 200 and 4.
  return FillAndRegister(0, entity + moduleBase_, operation, keyText);
}

int16_t AuditLog::RegTransactionLog(ENTITY_TYPE entity, int operation, const char* keyText) {
  return FillAndRegister(1, entity, operation, keyText);
}

int16_t AuditLog::FillAndRegister(int32_t kind, ENTITY_TYPE entity, int operation, const char* keyText) {
  kind_ = kind;
  std::memset(&entry_, 0, sizeof entry_);
  std::memcpy(entry_.user, user_, sizeof entry_.user - 1);
  entry_.date = PkToday();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // 14:05 is stored as the number 1405, and as "14:05" in timeText.
  entry_.time = tm.tm_hour * 100 + tm.tm_min;
  std::snprintf(entry_.timeText, sizeof entry_.timeText, "%02u:%02u", static_cast<unsigned>(tm.tm_hour) % 24u,
                static_cast<unsigned>(tm.tm_min) % 60u);
  entry_.entity = entity;
  entry_.changeType = operation;
  entry_.zero = 0;
  if (keyText) std::strncpy(entry_.keyText, keyText, sizeof entry_.keyText - 1);
  return RegAuditLog();
}

int16_t AuditLog::RegAuditLog() {
  if (!SecurityIsOn(gnrl_.get())) return nx::kOk;
  if (!audit_.IsOpen() || !gnrl_.IsOpen()) {
    // Told at the open too, but this is why the change is refused now.
    MsgDbError(openStatus_ != nx::kOk ? openStatus_ : nx::kFileNotOpen, 0, 0, audit_.IsOpen() ? kFileGnrl : kAuditFile,
               nx::kModeNormal);
    return nx::kFileNotOpen;
  }
  TxnScope txn(kAuditFile);
  if (int begun = txn.Begin()) return static_cast<int16_t>(begun);
  // Within ADbModify's transaction the counter must stay locked until that one commits, so the
  // lock is released here only when this call began the transaction itself.
  const bool ownLock = txn.Own();
  int16_t st = nx::kDuplicateKey;
  uint32_t floor = 0;
  for (int attempt = 0; attempt < kNumberClashTries && st == nx::kDuplicateKey; ++attempt) {
    char text[16];
    st = ReadAuditLogLastNumbers(gnrl_.get(), 1, text, floor);
    if (st != nx::kOk) break;
    entry_.number = static_cast<int32_t>(std::strtoul(text, nullptr, 10));
    // An entry never replaces another: a number already on file (a counter
    // put back, or wrapped) moves the counter past the highest entry.
    char keyBuf[nx::kMaxKeyLength + 1];
    AuditEntry existing;
    int32_t key = entry_.number;
    st = NxRead(nx::kOpGetEqual, audit_.get(), &key, &existing, sizeof existing);
    if (st == nx::kOk) {
      st = NxRead(nx::kOpGetLast, audit_.get(), keyBuf, &existing, sizeof existing);
      // Say the counter gives 42, which is on file, and the highest entry is 57: floor becomes 57,
      // and the next attempt gets 58 instead of trying 43, 44 and so on.
      if (st == nx::kOk && existing.number > 0) floor = std::max(floor, static_cast<uint32_t>(existing.number));
      floor = std::max(floor, static_cast<uint32_t>(entry_.number));
      st = nx::kDuplicateKey;
      continue;
    }
    // Not found or end of file means that the number is free; any other status is a real error and
    // ends the attempts.
    if (st != nx::kKeyNotFound && st != nx::kEndOfFile) {
      MsgDbError(st, 0, nx::kOpGetEqual, kAuditFile, 0);
      break;
    }
    st = NxWrite(nx::kOpInsert, audit_.get(), keyBuf, &entry_, sizeof entry_);
    if (st == nx::kDuplicateKey) floor = std::max(floor, static_cast<uint32_t>(entry_.number));
    else if (st != nx::kOk) MsgDbError(st, 0, nx::kOpInsert, kAuditFile, 0);
  }
  // A clash is reported only here, after the last attempt, because the earlier ones are retried.
  if (st == nx::kDuplicateKey) MsgDbError(st, 0, nx::kOpInsert, kAuditFile, 0);
  if (st == nx::kOk) st = txn.Commit();
  if (ownLock) NxUnlock(nx::kOpUnlockAll, gnrl_.get(), 0);
  return st;
}

// Gives the number after the stored one, and one above floor if it would not exceed floor. With
// reserve the record is locked and the new counter saved, and the caller has to unlock; without it
// the file stays unchanged.
int16_t AuditLog::ReadAuditLogLastNumbers(int16_t handle, int16_t reserve, char* text, uint32_t floor) {
  FileHandle gnrl;
  if (int st = gnrl.Use(handle, kFileGnrl, nx::kModeNormal, OpenReport::kAll)) return static_cast<int16_t>(st);
  TransInfoPref info;
  int16_t st = static_cast<int16_t>(PrefRead(
      gnrl.get(), &info, {.lockBias = reserve ? nx::kLockMultipleNoWait : int16_t(0), .tries = kCounterTries}));
  if (st == nx::kOk) {
    uint32_t& counter = info.lastNumbers[kAuditCounter];
    // After the largest 32-bit value the counter starts again at 1, so 0 is not given out.
    uint32_t next = counter == UINT32_MAX ? 1 : counter + 1;
    if (next <= floor && floor != UINT32_MAX) next = floor + 1;
    counter = next;
    // The number is padded with blanks to 14 characters, so text needs room for 15 bytes. The
    // callers' strtoul skips the blanks.
    std::snprintf(text, 15, "%14.0f", static_cast<double>(next));
    if (reserve) {
      st = NxWrite(nx::kOpUpdate, gnrl.get(), nullptr, &info, sizeof info);
      if (st != nx::kOk) MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
    }
  }
  return st;
}

// Takes a new number rather than looking at the last one: with the counter at 41 it returns 42 and
// leaves 42 stored. The result is 0 when the counter cannot be read or saved.
int32_t AuditLog::GetLastLogKey() {
  char text[16];
  int16_t st = ReadAuditLogLastNumbers(gnrl_.get(), 1, text);
  if (gnrl_.IsOpen()) NxUnlock(nx::kOpUnlockAll, gnrl_.get(), 0);
  return st == nx::kOk ? static_cast<int32_t>(std::strtoul(text, nullptr, 10)) : 0;
}

void AuditLog::GetEntityStringNames(ENTITY_TYPE entity, char* shortName, char* longName) {
  // 204 splits into base 200 and code 4; an entity below 100 has base 0, and there the code's
  // range decides the module.
  int32_t base = entity >= 100 ? entity / 100 * 100 : 0;
  int32_t code = entity - base;
  const char* module = "";
  if (base == kModuleBasePos) module = "POS ";
  else if (base == kModuleBaseOrders) module = "OE ";
  else if (base == kModuleBasePayroll) module = "PR ";
  else if (base == 0) module = code >= 34 && code <= 36 ? "POS " : code >= 37 && code <= 40 ? "OE " : code >= 41 && code <= 44 ? "PR " : "ACCT ";
  const EntityName* name = code >= 1 && code <= kEntityCodes ? &kEntityNames[code - 1] : nullptr;
  if (longName) std::snprintf(longName, kAuditLongNameSize, "%s%s", module, name ? name->longName : "");
  if (shortName) std::snprintf(shortName, kAuditShortNameSize, "%s", name ? name->shortName : "");
}

// An operation other than these three gives an empty text.
void AuditLog::GetChangeType(int16_t operation, char* out) {
  const char* text = operation == nx::kOpInsert   ? "Insert"
                     : operation == nx::kOpUpdate ? "Update"
                     : operation == nx::kOpDelete ? "Delete"
                                                  : "";
  std::snprintf(out, kAuditChangeTypeSize, "%s", text);
}
