// The chart-of-accounts screen (ZORACCT, data file 1) and the small screens
// it opens on the account it has just saved: bank settings, beginning
// balance and history; and the prompt for the cost-of-goods-sold account.
//
// The sub-screens work on the caller's open ZORACCT handle and record buffer
// and never open the file themselves.
#pragma once
#include <bitset>
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"
#include "findery/findery.h"
#include "maint/maintframe.h"
#include "records/account_record.h"

// Rights.
inline constexpr int kRightAddAccount = 16;
inline constexpr int kRightChangeAccount = 204;
inline constexpr int kRightDeleteAccount = 205;
inline constexpr int kRightAccountInactive = 226;
inline constexpr int kRightPurgeAccounts = 231;

// Messages of the account screens.
inline constexpr int kMsgAcctNumberMissing = 27;
inline constexpr int kMsgAcctParentMissing = 69;
inline constexpr int kMsgAcctHasAmounts = 103;
inline constexpr int kMsgAcctBalanceGeneral = 119;
inline constexpr int kMsgAcctBalanceInUse = 121;
inline constexpr int kMsgAcctBalanceDifference = 123;
inline constexpr int kMsgAcctCgsGeneral = 145;
inline constexpr int kMsgAcctParentNotGeneral = 147;
inline constexpr int kMsgAcctHasSubAccounts = 207;
inline constexpr int kMsgAcctLevelNotNext = 209;
inline constexpr int kMsgAcctGeneralLevel9 = 211;
inline constexpr int kMsgAcctGeneralBank = 295;
inline constexpr int kMsgAcctOwnParent = 533;
inline constexpr int kMsgAcctNotBank = 571;
inline constexpr int kMsgAcctGeneralCashFlow = 961;
inline constexpr int kMsgAcctHistoryGeneral = 1071;
inline constexpr int kMsgAcctBalanceNotZero = 1075;
inline constexpr int kMsgAcctDeleteQuestion = 1123;
inline constexpr int kMsgAcctCustomerUses = 1705;
inline constexpr int kMsgAcctVendorUses = 1707;
inline constexpr int kMsgAcctPurchaseUses = 1779;
inline constexpr int kMsgAcctVendorSecondUses = 1781;
inline constexpr int kMsgAcctPurgeQuestion = 1873;
inline constexpr int kMsgAcctPurgeKept = 3192;
inline constexpr int kMsgAcctCgsDifference = 7;
inline constexpr int kMsgAcctKeys = 3191;
inline constexpr int kMsgAcctHistoryKeys = 320;

// Fields of the account screen.
inline constexpr int kAcctFieldNumber = 1;
inline constexpr int kAcctFieldDescription = 2;
inline constexpr int kAcctFieldInactive = 3;
inline constexpr int kAcctFieldClass = 4;
inline constexpr int kAcctFieldLevel = 5;
inline constexpr int kAcctFieldParent = 6;
inline constexpr int kAcctFieldType = 7;
inline constexpr int kAcctFieldConsolidation = 8;
inline constexpr int kAcctFieldBank = 9;
inline constexpr int kAcctFieldBalance = 10;
inline constexpr int kAcctFieldCashFlow = 11;

// The screen's state for one run. EditAccount runs one; tests drive one
// directly to look at what the form protected.
class AccountScreen : public MaintFrame {
 public:
  AccountScreen();
  ~AccountScreen() override;

  TagAccount& Acct() { return *reinterpret_cast<TagAccount*>(Record()); }
  bool FieldProtected(int field) const { return field > 0 && field < 16 && protected_[field]; }

  void Defaults(uint8_t* record) override;
  void Show() override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  int32_t FieldLookup(int field) override;
  int32_t DeleteChecks() override;
  void InitKeys() override;
  void MoreKeys() override;
  void Opened() override;
  void Closing() override;

  int32_t CodeExit() override;
  int32_t Lookup() override;
  int32_t Start() override;
  int32_t Purge() override;

  int32_t ClassExit();
  int32_t LevelExit();
  int32_t ParentExit();
  int32_t BeginningBalanceKey();
  int32_t HistoryKey();
  int32_t BankKey();
  int32_t SaveAndStayKey();
  int32_t CheckFormsKey();

  // The checks before a delete (deactivate false) or before an account is
  // made inactive: 0, or 32 after the message of the first that applies.
  int32_t RemovalChecks(const TagAccount& account, bool deactivate, bool show = true);

 private:
  void Protect(int field, bool on);
  void Reread();
  // Opens the fields as for a record read (found) or a new one.
  void FieldsFor(bool found);

  std::bitset<16> protected_;
  bool lacksInactiveRight_ = false;
  AutoFill* numberLookup_ = nullptr;
  AutoFill* parentLookup_ = nullptr;
};

// The screen's fields and the record members they show.
const FieldBindings& AccountFieldTable();

// The chart-of-accounts screen: with a caller's block the final key cell
// (0x4400 after a save, 0x4000 after a delete, else 0), else 0.
ZORBASE_API int32_t EditAccount(TagLookUp* caller);
// Menu command 120: "cdno='1000'" opens that account; no text or a blank one
// runs the screen plainly. Returns 0.
ZORBASE_API int32_t EditAccountByParams(const char* params);

// Bank settings of a detail bank account: 32 after Esc, else 2.
int32_t EditAcctBank(int16_t handle, TagAccount* account);
const FieldBindings& AcctBankFieldTable();
// Edit Forms: the check form of the bank account (its number is what is
// used of the record). kPkStay.
int32_t EditAcctTemplates(const TagAccount* account);
const FieldBindings& AcctFormsFieldTable();
// Beginning balance, posted whole or not at all: 0 when posted, 32 when
// refused, failed or cancelled. The buffer holds the account as re-read.
int32_t EditAcctBalance(int16_t handle, TagAccount* account);
const FieldBindings& AcctBalanceFieldTable();
// History amounts: 0 when the periods or the field list cannot be read, the
// record manager's status when the account cannot, 32 after Esc, else 2.
int32_t EditAcctHistory(int16_t handle, TagAccount* account);
const FieldBindings& AcctHistoryFieldTable();
// The cost-of-goods-sold account (buffer of at least 11 bytes): 1 with the
// number accepted, 0 when cancelled or something could not be read.
int32_t CGSEntryPrompt(char* buffer);
