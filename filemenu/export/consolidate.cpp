// The file is built whole in memory and written only when its debits and
// credits agree, so a failed or unbalanced run never leaves a file that the
// parent company could import. Accounts and descriptions are always quoted
// with inner quotes doubled, so any text reads back through the transfer
// import as it was written.
#include "export/consolidate.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "records/account_record.h"
#include "records/periodspref_record.h"
#include "reports/writer/writer.h"

namespace {

// Returned by ConsolidateExport for each failure that ends without a file; the screen compares the
// result with 1 only, so any other value keeps the form open.
constexpr int kRunFailed = 128;
constexpr int kReportColumn = 2;
constexpr int kReportLineMax = 131;
constexpr char kButtonContinueOnly[] = "\x01 Continue";

// MsgAsk needs somewhere to put the answer, but with a single button there is nothing to decide,
// so choice is dropped.
void ShowContinue(int message) {
  int choice = 1;
  MsgAsk(message, kMsgOwnHelp, &choice, kButtonContinueOnly);
}

// Record fields may fill their whole array without a terminator, so strnlen stops at size. Only
// blanks are trimmed, and a field of nothing but blanks gives an empty string, which callers treat
// as missing.
std::string Trim(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  const size_t begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// Any type not named here falls on the credit side, so a new debit type must be added or its
// amounts land in the wrong total.
bool DebitSide(uint8_t type) {
  return type == kAcctTypeAsset || type == kAcctTypeExpense || type == kAcctTypeOtherDr;
}

// Periods from 13 on belong to next year, which begins in slot 14 whatever
// the number of periods this year has.
int PeriodShift(int first) {
  if (first <= 12) return 0;
  PeriodsRec periods{};
  PrefReadMode quiet;
  quiet.report = false;
  if (PrefRead(0, &periods, quiet) != 0) return 0;
  // With 12 periods the shift is 13 - 12 = 1, so period 13 reads slot 14. A year of 13 periods
  // needs no shift, and a count out of range or an unreadable preference also gives 0.
  return periods.periodCount < 13 && periods.periodCount > 0 ? 13 - periods.periodCount : 0;
}

// The whole balance ignores first, last and shift. Otherwise the chosen periods are summed; slots
// count from 1, hence the index slot - 1, and a slot outside the array is passed over.
double AccountAmount(const TagAccount& a, const ConsolidateRequest& request, int shift) {
  if (request.wholeBalance) return a.balance;
  double sum = 0;
  for (int p = request.first; p <= request.last; ++p) {
    const int slot = p >= 13 ? p + shift : p;
    if (slot >= 1 && slot <= kAccountPeriodSlots) sum += a.periodAmounts[slot - 1];
  }
  return sum;
}

std::string AmountText(double amount) {
  char text[40];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  int handle = -1;
  if (PkFileCreateNew(path.c_str(), &handle) != 0) {
    MsgShow(kMsgConsCannotCreate, kMsgOwnHelp);
    return false;
  }
  int32_t written = 0;
  // A short write counts as a failure even when the call returns 0, and the data is synced before
  // the close so that a late disk error still shows up here.
  const bool ok = PkFileWrite(handle, bytes.data(), static_cast<int32_t>(bytes.size()), &written) == 0 &&
                  written == static_cast<int32_t>(bytes.size()) && PkFileSync(handle) == 0;
  // The close comes first in the condition so the handle is released even when writing failed. The
  // partial file is then deleted, which keeps the promise that a failed run leaves nothing behind.
  if (PkFileClose(handle) != 0 || !ok) {
    PkFileDelete(path.c_str());
    MsgShow(kMsgConsWriteFailed, kMsgOwnHelp);
    return false;
  }
  return true;
}

void PrintUnbalanced(const std::string& text) {
  TagRepInfo report{};
  report.wide = 1;
  if (ReportOutputStart(&report, kConsErrorReport) != 1) return;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    char line[80 + kReportLineMax];
    // Each line is cut at 131 characters and padded to at least 70. The buffer of 211 bytes
    // therefore holds the longest line and its terminator.
    std::snprintf(line, sizeof line, "%-70s", text.substr(pos, std::min<size_t>(end - pos, kReportLineMax)).c_str());
    ReportWriteText(&report, line, kReportColumn, 1);
    // Steps over the CR LF. For a last line without one, pos passes the end of the text and the
    // loop stops.
    pos = end + 2;
  }
  ReportNewPage(&report);
  ReportEnd(&report);
}

}  // namespace

bool ConsolidateText::Balanced() const { return AmountText(debits) == AmountText(credits); }

int ConsolidatePathClean(const char* typed, std::string* path) {
  std::string p = Trim(typed ? typed : "", std::string::npos);
  if (p.empty()) return kMsgConsNoPath;
  // Runs after the trim, so only inner blanks change: "/tmp/my file.txt" becomes
  // "/tmp/my_file.txt". It comes before the folder test so that the folder tested is the one the
  // file will go to.
  for (char& c : p)
    if (c == ' ') c = '_';
  if (p.front() != '/') return kMsgConsNotAbsolute;
  const size_t slash = p.find_last_of('/');
  // A file directly under the root has its only slash at position 0, where substr would give an
  // empty folder name.
  const std::string folder = slash == 0 ? "/" : p.substr(0, slash);
  // A path ending in a slash names no file and gets the same refusal as a missing folder. The
  // caller's path is set only after this last test.
  if (slash + 1 == p.size() || !PkFolderExists(folder.c_str())) return kMsgConsBadFolder;
  *path = p;
  return 0;
}

int ConsolidateRangeCheck(int first, int last) {
  // With the order settled first, testing the low end of first and the high end of last covers
  // both periods.
  if (last < first) return kMsgConsRangeReversed;
  if (first < 1 || last > kConsPeriodMax) return kMsgConsPeriodOutside;
  return 0;
}

std::string ConsolidateQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

int ConsolidateBuild(const ConsolidateRequest& request, ConsolidateText* out) {
  *out = {};
  FileHandle accounts;
  const int opened = accounts.Open(kAcctFile, nx::kModeNormal, OpenReport::kAll);
  if (opened != 0) return opened;
  const double fraction = request.ownership / 100.0;
  const int shift = request.wholeBalance ? 0 : PeriodShift(request.first);
  std::string body;
  TagAccount a{};
  char key[64] = {};
  // An end of file on the first read means the ledger has no accounts. Any other error skips the
  // loop and is reported below it.
  int st = NxRead(nx::kOpGetFirst, accounts.get(), key, &a, sizeof a);
  if (st == nx::kEndOfFile) return kMsgConsNoAccounts;
  for (; st == 0; st = NxRead(nx::kOpGetNext, accounts.get(), key, &a, sizeof a)) {
    // Only detail accounts are exported; accounts with a zero amount or no target number are left
    // out further down.
    if (a.accountClass != kAcctClassDetail) continue;
    const double amount = AccountAmount(a, request, shift);
    if (amount == 0) continue;
    std::string target = Trim(a.consolidationNumber, sizeof a.consolidationNumber);
    if (!request.selectOnly) target = Trim(a.accountNumber, sizeof a.accountNumber);
    if (target.empty()) continue;
    // Each line is rounded to cents before it is added, so the totals match the printed lines
    // exactly: 10.01 at 33 percent is 3.3033, written and added as 3.30.
    const double written = std::round(amount * fraction * 100.0) / 100.0;
    // The side follows the account type and not the sign, so an overdrawn asset stays a D line
    // with a negative amount.
    const bool debit = DebitSide(a.accountType);
    (debit ? out->debits : out->credits) += written;
    body += ConsolidateQuoted(target) + "," + ConsolidateQuoted(Trim(a.description, sizeof a.description)) + "," +
            (debit ? 'D' : 'C') + "," + AmountText(written) + "\r\n";
    ++out->accounts;
  }
  // A read that broke off midway must not pass for a complete ledger. The status is returned
  // before any text is set, though the totals may already hold part of the sum.
  if (st != nx::kEndOfFile) {
    MsgDbError(st, 0, nx::kOpGetNext, kAcctFile, 0);
    return st;
  }
  if (out->accounts == 0) return kMsgConsNoAccounts;
  // An empty reference goes out as one blank, so the header keeps something between its commas.
  const std::string reference = request.reference.empty() ? " " : request.reference;
  char header[64];
  std::snprintf(header, sizeof header, "%8d", static_cast<int>(request.date));
  out->text = request.journal + "," + reference + "," + header + "\r\n" + body;
  // The totals line is added only to an unbalanced text, which ConsolidateExport prints and does
  // not write to disk.
  if (!out->Balanced()) {
    char totals[96];
    std::snprintf(totals, sizeof totals, "%s  %.2f       %s  %.2f,\r\n", "Total Dr:", out->debits, "Total Cr:",
                  out->credits);
    out->text += totals;
  }
  return 0;
}

int ConsolidateExport(const ConsolidateRequest& request) {
  // Zero means the file is there. Testing before the build refuses an existing file without
  // reading the ledger.
  if (PkFileExists(request.path.c_str()) == 0) {
    MsgShow(kMsgConsFileExists, kMsgOwnHelp);
    return kRunFailed;
  }
  ConsolidateText built;
  const int st = ConsolidateBuild(request, &built);
  if (st != 0) {
    // Only the empty result still needs a message here, since ConsolidateBuild has a failed read
    // reported itself.
    if (st == kMsgConsNoAccounts) MsgShow(kMsgConsNoAccounts, kMsgOwnHelp);
    return kRunFailed;
  }
  if (!built.Balanced()) {
    ShowContinue(kMsgConsUnbalanced);
    PrintUnbalanced(built.text);
    return 1;
  }
  if (!WriteFile(request.path, built.text)) return kRunFailed;
  ShowContinue(kMsgConsDone);
  return 1;
}
