// The credit check of a sale: whether a customer stays within his credit
// limit and has no past-due invoices, and what to do when he does not: stop,
// go on, or ask on a warning or error screen, where an error may be
// overridden with the company's credit-override password.
//
// Callers set the customer, the "0System" copy and the open handles they
// have; then call the credit-limit check with the amount and invoice number
// of the sale, then (when it lets them go on) the past-due check, and read
// GetAction. One object serves a whole batch: the modes and the answers made
// to stick survive from one check to the next.
#pragma once
#include <cstdint>

#include "core/filehandle.h"
#include "records/custvend_record.h"
#include "records/systempref_record.h"

// Check results.
inline constexpr int kCreditNotChecked = 0;
inline constexpr int kCreditWithinRule = 1;
inline constexpr int kCreditRuleBroken = 2;
inline constexpr int kCreditStop = 0;
inline constexpr int kCreditGoOn = 1;
// Modes: 0 stop, 1 go on, 2 the warning screen, 3 (any value above 2) the
// error screen.
inline constexpr int kCreditModeStop = 0;
inline constexpr int kCreditModeGoOn = 1;
inline constexpr int kCreditModeWarn = 2;
inline constexpr int kCreditModeError = 3;

// "0System" flag 24: 'N' means a credit error cannot be overridden.
inline constexpr int kSysOptCreditOverride = 24;

// Help texts of the choices in batch mode.
inline constexpr int kMsgCreditLimitErrorBatch = 1239;
inline constexpr int kMsgCreditLimitWarnBatch = 1240;
inline constexpr int kMsgPastDueErrorBatch = 1241;
inline constexpr int kMsgPastDueWarnBatch = 1242;
inline constexpr int kMsgCreditPasswordWrong = 1543;

// Fields of the credit-limit screens.
inline constexpr int kCreditFieldLimit = 1;
inline constexpr int kCreditFieldBalance = 2;
inline constexpr int kCreditFieldAvailable = 3;
inline constexpr int kCreditFieldCustomer = 4;
inline constexpr int kCreditFieldGoOn = 5;      // "Continue" on the warning, "Override" on the error
inline constexpr int kCreditFieldStop = 6;
inline constexpr int kCreditFieldView = 7;
inline constexpr int kCreditFieldHelp = 8;
inline constexpr int kCreditFieldSticks = 9;    // batch: the answer holds for the rest of the batch
// Fields of the past-due screens.
inline constexpr int kPastDueFieldCustomer = 1;
inline constexpr int kPastDueFieldStop = 2;
inline constexpr int kPastDueFieldView = 3;
inline constexpr int kPastDueFieldHelp = 4;
inline constexpr int kPastDueFieldGoOn = 5;
inline constexpr int kPastDueFieldSticks = 6;
// The override-password screen.
inline constexpr int kCreditPasswordField = 1;

class CBaseCreditCheck {
 public:
  CBaseCreditCheck();
  // The caller's open handles of ZORCUST, ZORAROP and ZORAROH (0 or -1: none).
  CBaseCreditCheck(short customerHandle, short openItemHandle, short headerHandle);
  ~CBaseCreditCheck();
  CBaseCreditCheck(const CBaseCreditCheck&) = default;
  CBaseCreditCheck& operator=(const CBaseCreditCheck&) = default;

  // Keeps the number and reads the customer; true when read.
  bool SetCustNo(const char* customer);
  // Adopt a caller's open handle (never closed here), first closing the file
  // when the object had opened it.
  void SetCustHdl(short handle);
  void SetOInvHdl(short handle);
  void SetOIHdHdl(short handle);
  void SetSysPref(const TagSystemPref* sys);
  // Batch mode: the screens are the batch variants, whose yes/no field makes
  // an answer stick.
  void SetBatchProcess(bool batch) { batch_ = batch; }

  // False only when the check could not run (no customer, a file that cannot
  // be opened); the outcome is in GetProblem and GetAction.
  bool CustAvailableCreditOk(double amount, const char* invoice, int mode);
  bool CustPastDueInvoicesOk(const char* invoice, int mode);

  int GetProblem() const { return problem_; }
  int GetAction() const { return action_; }
  const char* GetCustNo() const { return custNo_; }
  int GetCreditMode() const { return creditMode_; }
  int GetPastDueMode() const { return pastDueMode_; }

 private:
  bool OpenCustomerTable();
  int OpenOInvoiceTable();
  int OpenOInvoHdrTable();
  bool ReadCust();
  // Unposted open items of the customer's invoices due on or after date (0:
  // all), the invoice given passed over.
  int CalcOpenInvNoPosted(double* total, const char* invoice, int32_t date);
  // The answer of a screen: go on or stop, and whether it sticks.
  bool CreditLimitScreen(int mode, bool* sticks);
  bool PastDueScreen(int mode, bool* sticks);
  // The action of a broken rule by mode, screen and an answer that sticks.
  void Decide(int mode, int32_t* keptMode, bool* sticks, bool (CBaseCreditCheck::*screen)(int, bool*));

  char custNo_[11] = {};
  SharedOnCopy<FileHandle> cust_;
  SharedOnCopy<FileHandle> openItems_;
  SharedOnCopy<FileHandle> headers_;
  TagCustVend customer_{};
  TagSystemPref sys_{};
  int32_t problem_ = kCreditNotChecked;
  int32_t action_ = kCreditStop;
  int32_t creditMode_ = -1;
  int32_t pastDueMode_ = -1;
  bool batch_ = false;
  bool creditSticks_ = false;
  bool pastDueSticks_ = false;
  // The figures the credit-limit screen shows.
  double shownLimit_ = 0;
  double shownBalance_ = 0;
};

// The override-password screen ("RSCRCHKPASSWORD"): true when the password
// typed matches the company's credit-override password; a wrong one shows
// message 1543 and the user stays; Esc gives false.
bool CreditOverridePassword();
