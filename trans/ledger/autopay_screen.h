// Command 216, the automatic payments: the payment screen "RSCashAutoPay",
// its selection screen "RSCashAutoPaySel" and the manual check-number screen
// "RSCashAutoPayChk", over the AutoPay engine of ZorBase.
#pragma once
#include <vector>

#include "panelkit/panelkit.h"
#include "posting/cash/autopay.h"

inline constexpr char kAutoPayLayout[] = "RSCashAutoPay";
inline constexpr char kAutoPaySelectLayout[] = "RSCashAutoPaySel";
inline constexpr char kAutoPayCheckLayout[] = "RSCashAutoPayChk";
// Windows (screen rows and columns, inclusive).
inline constexpr int kAutoPayWindow[4] = {1, 0, kPkLastWindowRow, 79};
inline constexpr int kAutoPaySelectWindow[4] = {3, 1, 18, 78};
inline constexpr int kAutoPayCheckWindow[4] = {5, 2, 19, 77};

inline constexpr int kMsgAutoPayCheckNumber = 1733;     // a manual check without its number
inline constexpr int kMsgAutoPayReselect = 1735;      // the selection changed: the list starts again
inline constexpr int kMsgAutoPayNoneSelected = 1737;  // nothing selected: change the selection?
inline constexpr int kMsgAutoPayOverCash = 1739;      // payments above the cash available
inline constexpr int kMsgAutoPayLeave = 1741;         // leaving with payments chosen
inline constexpr int kMsgAutoPayTooLarge = 1763;      // an amount above 999999999999
inline constexpr int kMsgAutoPayNegative = 487;
inline constexpr int kMsgAutoPayRange = 205;

// The settings text: null or blank shows the selection screen first. 0.
int AutoPayRun(const char* settings);
// The payment screen over an initialized session; 1 unless left with Esc.
int AutoPayScreen(AutoPaySession* session, bool selectFirst);

// Whether a typed line amount is refused, its message shown: above
// 999999999999 (more than the pictures let through), negative on an ordinary
// line, a positive payment on a credit line.
bool AutoPayAmountRefused(double value, bool credit, bool payment);

// The screens' main field tables (positions from the layouts).
std::vector<FieldTableEntry> AutoPayHeaderFields();
std::vector<FieldTableEntry> AutoPaySelectFields();
std::vector<FieldTableEntry> AutoPayCheckFields();
