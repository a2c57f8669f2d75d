// A company with the master files the pick lists and type-ahead lookups
// read: accounts typed on their screen; other records raw bytes with the
// code at 0, put on file as given.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/users.h"
#include "gnrlfile.h"
#include "lookups/lookupprefs.h"
#include "maint/account/account_screen.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "records/account_record.h"
#include "records/acctnumber.h"
#include "records/interfacepref_record.h"
#include "usersfolder.h"

namespace mastertest {

// Keys the file has, as a peer opening it sees them.
inline int KeyCount(int file) {
  FileHandle h;
  if (h.Open(file, nx::kModeReadOnly) != 0) return -1;
  uint8_t stat[8192] = {};
  uint16_t got = 0;
  int n = -1;
  if (NxStat(h.get(), stat, sizeof stat, &got) == 0) {
    int16_t keys = 0;
    std::memcpy(&keys, stat + 4, 2);  // file specification: number of keys at 4
    n = keys;
  }
  h.Close();
  return n;
}

class Masters : public users::Company {
 protected:
  void SetUp() override {
    users::Company::SetUp();
    for (int t = 0; t < kLookupTypes; ++t) std::memset(LookupMasterChoiceGet(t), 0, sizeof(LookupMasterChoice));
  }
  void TearDown() override {
    handles_.clear();
    users::Company::TearDown();
  }
  int16_t Open(int file) {
    auto it = handles_.find(file);
    if (it != handles_.end()) return it->second.get();
    if (!DataFileExists(file)) {
      EXPECT_EQ(FileCreate(file, 0, nullptr, nullptr, nullptr), 0) << file;
    }
    FileHandle& h = handles_[file];
    EXPECT_EQ(h.Open(file, nx::kModeNormal), 0) << file;
    return h.get();
  }
  static bool DataFileExists(int file) { return corefiles::DataFileExists(FilePath(file)); }
  // A record of `length` bytes: code at 0, text at textOffset, status byte
  // at statusOffset when given.
  void Put(int file, int length, const char* code, int textOffset = -1, const char* text = nullptr,
           int statusOffset = -1, char status = 'A') {
    std::vector<uint8_t> rec(length, 0);
    std::memcpy(rec.data(), code, std::strlen(code));
    if (textOffset >= 0 && text) std::memcpy(rec.data() + textOffset, text, std::strlen(text));
    if (statusOffset >= 0) rec[statusOffset] = static_cast<uint8_t>(status);
    ASSERT_EQ(NxWrite(nx::kOpInsert, Open(file), nullptr, rec.data(), static_cast<uint16_t>(length)), 0) << code;
  }
  // The code of the handle's current record (get-next then get-previous
  // would move it; the position read keeps it).
  std::string Current(int file, int length) {
    uint32_t at = 0;
    if (NxPosition(nx::kOpGetPosition, Open(file), &at) != 0) return "<none>";
    std::vector<uint8_t> rec(length, 0);
    if (NxRead(nx::kOpGetDirect, Open(file), &at, rec.data(), static_cast<uint16_t>(length)) != 0) return "<bad>";
    return std::string(reinterpret_cast<char*>(rec.data()));
  }
  void StandOn(int file, int length, const char* code) {
    std::vector<uint8_t> rec(length, 0), key(256, 0);
    std::memcpy(key.data(), code, std::strlen(code));
    ASSERT_EQ(NxRead(nx::kOpGetEqual, Open(file), key.data(), rec.data(), static_cast<uint16_t>(length)), 0) << code;
  }
  // An account of level 1 typed on the account screen and saved: described
  // as given (its number when none), inactive when the status is 'I', a bank
  // account when bank is 'Y', of the class given. The account as stored.
  TagAccount Account(const char* number, char status = 'A', char bank = 'N', char cls = 'D',
                     const char* description = nullptr) {
    // The files a deactivation looks through for the account's uses.
    for (int file : {kAcctFile, kTaxFile, kCustomerFile, kVendorFile, kDocReceivingHeaderFile, kBillingCodeFile,
                     kPurchaseCodeFile, kProductFile})
      Open(file);
    // Only a supervisor may mark an account inactive; the deactivation reads
    // the interface record, which this bare company lacks: a new company's
    // (no accounts set).
    SignedOnAs(kAccessSupervisor, nullptr);
    InterfacePref iface{};
    if (status == 'I' && !gnrlfile::Stored(kPrefKeyInterface, &iface)) InterfaceAccounts({});
    std::vector<mastertyped::Typed> fields = {{kAcctFieldDescription, description ? description : number},
                                              {kAcctFieldClass, std::string(1, cls)},
                                              {kAcctFieldLevel, "1"},
                                              {kAcctFieldType, "A"}};
    if (status == 'I') fields.push_back({kAcctFieldInactive, "Y"});
    if (bank == 'Y') fields.push_back({kAcctFieldBank, "Y"});
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, number);
    AccountScreen screen;
    const TagAccount a = mastertyped::TypedOn<TagAccount>(screen, AccountFieldTable(), number, fields, kAcctFile, key);
    EXPECT_EQ(a.activeFlag, status) << number;
    EXPECT_EQ(a.bankFlag, bank) << number;
    EXPECT_EQ(a.accountClass, cls) << number;
    return a;
  }
  int16_t Path(int file) {
    int16_t path = -9, lock = -9;
    NxGetDefaults(Open(file), &path, &lock);
    return path;
  }
  std::map<int, FileHandle> handles_;
};

}  // namespace mastertest
