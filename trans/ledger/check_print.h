// Check printing: the print-checks run over one bank account's unprinted
// (or, in reprint, printed) computer checks, the on-line print of one check
// just saved, their layouts through the report writer, and the texts a
// check carries (amount in words and in figures, payee name and city line).
#pragma once
#include <cstdint>
#include <string>

#include "core/screenfields.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "reports/writer/repinfo.h"

inline constexpr int kCmdPrintChecksRight = 213;
inline constexpr char kCheckPrintScreenName[] = "RSPrintCheck";
inline constexpr char kCheckOnlineScreenName[] = "RSOLPrintCheck";

inline constexpr int kMsgCheckRecordLocked = 551;  // a record was changed or locked by another user
inline constexpr int kMsgCheckNothing = 656;
inline constexpr int kMsgCheckNumberBelowNext = 651;
inline constexpr int kMsgCheckNotBank = 89;
inline constexpr int kMsgCheckRangeReversed = 652;
inline constexpr int kMsgCheckAccountBusy = 654;  // another station prints this account's checks

// ---- Texts ------------------------------------------------------------------------
// "** ONE HUNDRED DOLLARS AND 00 CENTS **" (stars), or without the marks.
std::string CheckAmountWords(double amount, bool stars);
// The amount with thousands marks, filled on the left with '*' to 12.
std::string CheckAmountStars(double amount);
// "SMITH, JOHN" as "JOHN SMITH"; a name without a comma unchanged.
std::string PayeeNameNatural(const char* name);
// "City, ST 12345" of the payee block.
std::string CityStateZipText(const NameAddressBlock& block);
// The "SelectChecks" setting of "Forms": not 0 moves the payee block and the
// memo of the normal layout one line up.
int SelectChecksGet();
// A number right-aligned in 8 characters.
std::string CheckNumberText(int32_t number);

// ---- Layouts ------------------------------------------------------------------------
enum class CheckForm { kNormal, kOcr };

struct CheckLayout {
  bool captions = false;   // stub headings and labels
  int selectChecks = 0;
  int16_t lineFile = 0;    // ZORCHTD, for the stub lines
};

// The parts of the normal layout, each from the report's current line.
void CheckStubPrint(TagRepInfo* report, const CheckLayout& layout, const TagCashHeader& header, bool lower);
void CheckBodyPrint(TagRepInfo* report, const CheckLayout& layout, const TagCashHeader& header);
void CheckOcrStubPrint(TagRepInfo* report, const CheckLayout& layout, const TagCashHeader& header, bool lower);
void CheckOcrBodyPrint(TagRepInfo* report, const CheckLayout& layout, const TagCashHeader& header);
// One copy of a check in the form's layout, page ended.
void CheckPrintCopy(TagRepInfo* report, const CheckLayout& layout, const TagCashHeader& header, CheckForm form);

// ---- Runs ---------------------------------------------------------------------------
// The file handles a run works on (the screens' file set).
struct CheckFiles {
  int16_t header = 0;   // ZORCHTH
  int16_t lines = 0;    // ZORCHTD
  int16_t reg = 0;      // ZORCHCK
  int16_t account = 0;  // ZORACCT
};

// Starts the run's report: 1 started. Null is the "Report Layout" dialog
// with the test print on F8.
using CheckReportStarter = int (*)(TagRepInfo* report, void* argument);
// Whether the user broke off; null polls the keyboard.
using CheckBreakPoll = int (*)(void* argument);

struct CheckRun {
  CheckFiles files;
  char bankAccount[11] = {};
  int32_t checkDate = 0;
  int copies = 1;
  char order = 'T';          // 'C' payee code, 'T' transaction number
  bool reprint = false;
  char fromNumber[9] = {};   // right-aligned 8, or blank: no bound
  char toNumber[9] = {};
  int32_t nextNumber = 0;    // the first number; the next one after the run
  CheckForm form = CheckForm::kNormal;
  char customForm[260] = {};  // a custom form's name: its checks print on it
  CheckReportStarter starter = nullptr;
  void* starterArgument = nullptr;
  CheckBreakPoll breakPoll = nullptr;
  void* breakArgument = nullptr;
  // Out.
  int printed = 0;
  bool lockFlag = false;     // a write met a record changed or locked elsewhere
  bool refused = false;      // another station holds the account
};

// Whether the run takes the header (and gives a blank bank account the
// run's); stop is set for a header that ends the walk.
bool CheckSelectForPrint(const CheckRun& run, TagCashHeader* header, bool* stop);
// The register entry of a voided check number ("FIRST VOID" without a
// header). 0, or the failing status.
int CheckRegisterVoid(const char* bankAccount, const char* checkNumber, int32_t date, const TagCashHeader* header,
                      bool* lockFlag);
// The check form of the run's bank account (its own entry, else the
// company's way): the form kind, or a custom form's name.
void CheckFormChoose(CheckRun* run);
// The print-checks run: 1 ended; 32 the bank account is not valid.
int CheckPrintRun(CheckRun* run);
// The one header of the on-line screen, numbered run->nextNumber.
int CheckPrintOnlineRun(CheckRun* run, TagCashHeader* header);
// The test print of the report set-up: one number used and voided.
int CheckAlignmentPrint(CheckRun* run, const TagRepInfo& chosen);

// ---- Screens ------------------------------------------------------------------------
// Both screens open at the same place; the on-line one is shorter.
inline constexpr int kCheckWindowTop = 4;
inline constexpr int kCheckWindowLeft = 12;
inline constexpr int kCheckWindowRight = 67;
inline constexpr int kCheckPrintWindowBottom = 19;
inline constexpr int kCheckOnlineWindowBottom = 11;
// Their fields, in the order of the layouts.
const FieldBindings& CheckPrintFieldTable();
const FieldBindings& CheckOnlineFieldTable();
// Command 213: 0.
int CheckPrintScreen();
// The check just saved: 27 when left with Esc, else 0.
int CheckPrintOnline(TagAccount* account, TagCashHeader* header, int32_t* checkDate);
