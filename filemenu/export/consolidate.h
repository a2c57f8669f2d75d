// Command 117: the ledger balances of the company's detail accounts written
// as a comma file that a parent company reads back through the ledger
// transfer import as one journal entry.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int kMsgConsCannotCreate = 5;
inline constexpr int kMsgConsBadDate = 13;
inline constexpr int kMsgConsNoPath = 23;
inline constexpr int kMsgConsNoJournal = 51;
inline constexpr int kMsgConsFileExists = 195;
inline constexpr int kMsgConsNoAccounts = 199;
inline constexpr int kMsgConsNotAbsolute = 235;
inline constexpr int kMsgConsSystemJournal = 569;
inline constexpr int kMsgConsBadFolder = 721;
inline constexpr int kMsgConsUnbalanced = 1211;
inline constexpr int kMsgConsDone = 1213;
inline constexpr int kMsgConsRangeReversed = 3611;
inline constexpr int kMsgConsPeriodOutside = 3613;
inline constexpr int kMsgConsWriteFailed = 3615;
inline constexpr char kConsErrorReport[] = "Console Error";
inline constexpr int kConsPeriodMax = 26;

struct ConsolidateRequest {
  std::string journal;     // the parent company's journal code
  std::string reference;
  int32_t date = 0;        // stored date
  std::string path;        // as ConsolidatePathClean gave it
  double ownership = 100;  // percent
  bool selectOnly = false; // only accounts with a consolidation number
  bool wholeBalance = true;
  int first = 0, last = 0; // periods when not the whole balance
};

// What the run wrote, for the caller and the tests.
struct ConsolidateText {
  std::string text;   // the lines, each ended CR LF
  double debits = 0, credits = 0;
  int accounts = 0;
  bool Balanced() const;
};

// The typed path trimmed, blanks made '_'. 0; 23 blank; 235 not absolute;
// 721 its folder does not exist.
int ConsolidatePathClean(const char* typed, std::string* path);
// 0; 3611 last before first; 3613 a period outside 1 to 26.
int ConsolidateRangeCheck(int first, int last);
// A text in double quotes, a quote inside doubled.
std::string ConsolidateQuoted(const std::string& text);
// Builds the file's text from ZORACCT (open by the caller's company). 0;
// 199 nothing to write; or the record manager's status (reported).
int ConsolidateBuild(const ConsolidateRequest& request, ConsolidateText* out);
// The whole run: 1 done (balanced file written, or unbalanced and printed as
// "Console Error" with no file left); 128 a failure that leaves no file.
int ConsolidateExport(const ConsolidateRequest& request);
