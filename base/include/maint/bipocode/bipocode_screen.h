// The billing-code (ZORBICD, data file 12) and purchase-code (ZORPOCD, data
// file 37) screen: one screen over both files, told apart by the file number.
// A code names a ledger account that must be an active detail account and not
// one the set-up keeps for other uses.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"
#include "findery/findery.h"
#include "maint/maintframe.h"
#include "records/account_record.h"
#include "records/bipocode_record.h"
#include "records/interfacepref_record.h"

inline constexpr int kRightAddBillCode = 23, kRightChangeBillCode = 224, kRightDeleteBillCode = 223;
inline constexpr int kRightAddPOCode = 22, kRightChangePOCode = 222, kRightDeletePOCode = 225;

inline constexpr int kMsgBiPoCodeMissing = 3901;  // a code is required
inline constexpr int kMsgBiPoAccountMissing = 69;
inline constexpr int kMsgBiPoDifference = 135;
inline constexpr int kMsgBiPoGroupAccount = 145;
inline constexpr int kMsgBiPoDeleteQuestion = 1139;

inline constexpr int kBiPoFieldCode = 1;
inline constexpr int kBiPoFieldDescription = 2;
inline constexpr int kBiPoFieldAccount = 3;
inline constexpr int kBiPoFieldAccountName = 4;
inline constexpr int kBiPoFieldTaxable = 5;
inline constexpr int kBiPoFieldFlag71 = 6;
inline constexpr int kBiPoFieldFlag72 = 7;   // billing codes only
inline constexpr int kBiPoFieldAmount = 8;

// A new code: zeros, taxable 'Y', both flags 'N'.
void BiPoCodeInit(BiPoCodeRec* record);

class BiPoCodeScreen : public MaintFrame {
 public:
  explicit BiPoCodeScreen(int file);
  BiPoCodeRec& Code() { return *reinterpret_cast<BiPoCodeRec*>(Record()); }
  int16_t AccountHandle() const { return form.handles[1]; }
  bool Billing() const { return billing_; }

  bool Prepare() override;
  void Defaults(uint8_t* record) override;
  void Show() override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  int32_t FieldLookup(int field) override;
  void MoreKeys() override;

  // Exit of the account field, also part of showing and saving: 0 for an
  // empty or accepted account (its name shown), else a routine result after
  // the message.
  int32_t AccountCheck();
  int32_t FieldEntry();
  int32_t NewAccountKey();

 private:
  // Whether the set-up keeps the account for other uses (message shown).
  bool AccountRefused(const char* account);

  bool billing_;
  TagAccount account_{};
  InterfacePref interface_{};
  bool interfaceRead_ = false;
};

const FieldBindings& BillCodeFieldTable();
const FieldBindings& POCodeFieldTable();

// The Edit-menu entries: billing codes, purchase codes, and billing codes by
// the launch key "cdno". With a caller's block the final key cell, else 0.
ZORBASE_API int32_t EditBillCode(TagLookUp* caller);
ZORBASE_API int32_t EditPOCode(TagLookUp* caller);
ZORBASE_API int32_t EditBillCodeByParams(const char* params);
