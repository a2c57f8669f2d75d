// The tax-code screen (ZORTXTB, data file 58): the billing percent split over
// up to eight ledger accounts and one purchasing account, each checked
// against the chart of accounts, and the sales and purchase history
// sub-screens.
#pragma once
#include <cstdint>
#include <vector>

#include "core/export.h"
#include "core/screenfields.h"
#include "findery/findery.h"
#include "maint/maintframe.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"
#include "records/taxcode_record.h"

inline constexpr int kRightAddTax = 29;
inline constexpr int kRightChangeTax = 220;
inline constexpr int kRightDeleteTax = 221;

inline constexpr int kMsgTaxAccountMissing = 27;   // a percent without an account
inline constexpr int kMsgTaxCodeMissing = 43;
inline constexpr int kMsgTaxAccountNotFound = 69;
inline constexpr int kMsgTaxDifference = 137;
inline constexpr int kMsgTaxGroupAccount = 145;
inline constexpr int kMsgTaxKeys = 332;
inline constexpr int kMsgTaxNoAccount = 605;       // no billing or no purchasing account
inline constexpr int kMsgTaxDeleteQuestion = 1119;

// Fields of the tax screen; billing entry i (0-7) has its account at
// 4 + 3i, the account's name at 5 + 3i and its percent at 6 + 3i.
inline constexpr int kTaxFieldCode = 1;
inline constexpr int kTaxFieldName = 2;
inline constexpr int kTaxFieldFlag = 3;
inline constexpr int kTaxFieldFirstAccount = 4;
inline constexpr int kTaxFieldBillingTotal = 28;
inline constexpr int kTaxFieldPurchaseAccount = 29;
inline constexpr int kTaxFieldPurchaseName = 30;
inline constexpr int kTaxFieldPurchasePercent = 31;
constexpr int TaxAccountField(int entry) { return 4 + 3 * entry; }
constexpr int TaxPercentField(int entry) { return 6 + 3 * entry; }

// Fields of the history sub-screens: rows of periods 1 to 13, columns amount
// A this year, B this year, A next year, B next year, and their totals.
inline constexpr int kTaxHistFirstAmount = 3;
inline constexpr int kTaxHistLastAmount = 54;
inline constexpr int kTaxHistFirstTotal = 55;

class TaxCodeScreen : public MaintFrame {
 public:
  TaxCodeScreen();
  TagTax& Tax() { return *reinterpret_cast<TagTax*>(Record()); }
  int16_t AccountHandle() const { return form.handles[1]; }
  // "0Interface" must be readable, else the screen does not start.
  bool Prepare() override;

  void Defaults(uint8_t* record) override;
  void Show() override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  int32_t FieldLookup(int field) override;
  void InitKeys() override;
  void MoreKeys() override;

  int32_t AccountExit();
  int32_t TotalExit();
  int32_t NewAccountKey();
  int32_t HistoryKey();

  // One distribution entry: -1 refused (message shown), 0 passed without an
  // account, 1 passed with one.
  int DistributionCheck(const char* account, double percent);

 private:
  // The account's name into the field beside it; false after a message.
  bool ShowAccountName(int accountField, const char* account);

  TagAccount account_{};
  InterfacePref interface_{};
  PeriodsRec periods_{};
};

// The screen's fields and the record members they show.
const FieldBindings& TaxCodeFieldTable();

// With a caller's block the final key cell (0x4400 or 0), else the form's
// last key; 0 when the screen cannot start or the menu right is refused.
ZORBASE_API int32_t EditTaxCode(TagLookUp* caller);
// The sales (sales non-zero) or purchase history of the tax record on the
// open ZORTXTB handle, edited in place: 32 after Esc, 2 after F10, 0 when it
// cannot start.
int32_t EditTaxHistory(int16_t handle, int sales, TagTax* tax, const PeriodsRec* periods);
const FieldBindings& TaxHistoryFieldTable();
