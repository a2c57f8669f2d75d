#include "glpost_company.h"

#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "glsave.h"
#include "screens.h"
#include "transmenu.h"  // the Transactions library's export macro, before its screens
#include "inventory/assembly_screen.h"
#include "posting/ledger/journal.h"
#include "records/account_record.h"

namespace glposttest {

std::string Num(int n) {
  char out[kTransNumberSize];
  std::snprintf(out, sizeof out, "%*d", kTransNumberChars, n);
  return out;
}

void GLPostFolder::BuildsTyped(std::initializer_list<const char*> products, const std::function<void()>& first) {
  const int32_t start = SharedStateGet()->startDate, working = SharedStateGet()->workingDate, today = PkProgramDate();
  SessionDatesSet(PkDayNumber(20240315), PkDayNumber(20240315));
  if (first) first();
  for (const char* product : products) {
    ScreenRecorder keys(std::string("Enter \"BUILD\" Enter Enter Enter \"") + product + "\" Enter \"1\" Enter F10 Esc");
    EXPECT_EQ(AssemblyTranEntry(), 0);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  SharedStateGet()->startDate = start;
  SharedStateGet()->workingDate = working;
  PkProgramDateSet(today);
}

void GLPostFolder::SetUp() {
  TypedLedgerFolder::SetUp();
  if (HasFatalFailure() || typed_) return;
  // The ledger writer opens the code files beside the ledger's.
  Create({kCashHeaderFile, kCheckRegFile, kTaxFile, kProductFile, kServiceFile, kBillingCodeFile, kPurchaseCodeFile});
  PeriodsRec p = TwelvePeriods(2024);
  PutPref(kPrefKeyPeriods, &p, sizeof p);
  SystemOptions({});
  EntryPrefs("");
}

TagGLHeader GLPostFolder::Header(const char* journal, int number, int32_t date, char reversing) {
  TagGLHeader h{};
  PkTextPadCopy(h.journalCode, journal, kJournalCodeChars);
  std::string n = Num(number);
  std::memcpy(h.transNumber, n.c_str(), kTransNumberSize);
  h.transDate = date;
  std::strcpy(h.reference, "REF");
  h.postedFlag = 'N';
  h.deletedFlag = 'N';
  h.reversingFlag = reversing;
  return h;
}

TagGLHeader GLPostFolder::Entry(const char* journal, int number, int32_t date, const std::vector<Line>& lines,
                                char reversing) {
  build::GLEntry e{.journal = journal, .date = date, .reference = "REF", .reversing = reversing};
  for (const Line& l : lines) e.lines.push_back({l.account.c_str(), l.side, l.amount});
  const TagGLHeader h = glsave::Save(e).header;
  EXPECT_EQ(std::string(h.transNumber, kTransNumberChars), Num(number)) << journal << ": the counter's number";
  return h;
}

TagGLHeader GLPostFolder::UncheckedEntry(const char* journal, int number, int32_t date,
                                         const std::vector<Line>& lines, char reversing) {
  TagGLHeader h = Header(journal, number, date, reversing);
  char code[kJournalCodeSize] = {}, given[kTransNumberSize] = {};
  std::snprintf(code, sizeof code, "%s", journal);
  EXPECT_EQ(JournalNextNumber(kJournalReserve, jrnl_.get(), code, given), 0);
  EXPECT_EQ(std::string(given), Num(number)) << journal << ": the counter's number";
  EXPECT_EQ(NxWrite(nx::kOpInsert, headers_.get(), nullptr, &h, sizeof h), 0);
  int16_t i = 0;
  for (const Line& l : lines) {
    TagLedgerDetail d{};
    std::memcpy(d.journalCode, h.journalCode, kGLTranKeySize);
    d.lineNumber = i++;
    PkTextPadCopy(d.account, l.account.c_str(), kAccountNumberSize - 1);
    d.side = l.side;
    d.amount = l.amount;
    d.date = date;
    EXPECT_EQ(NxWrite(nx::kOpInsert, lines_.get(), nullptr, &d, sizeof d), 0);
  }
  return h;
}

bool GLPostFolder::Stored(const char* journal, int number, TagGLHeader* out) {
  char key[256] = {};
  PkTextPadCopy(key, journal, kJournalCodeChars);
  std::string n = Num(number);
  std::memcpy(key + kJournalCodeSize, n.c_str(), kTransNumberSize);
  NxSetDefaults(headers_.get(), 0, -1);
  return NxRead(nx::kOpGetEqual, headers_.get(), key, out, sizeof *out) == 0;
}

std::vector<TagLedgerDetail> GLPostFolder::LinesOf(const TagGLHeader& h) {
  std::vector<TagLedgerDetail> out;
  for (const TagLedgerDetail& d : All<TagLedgerDetail>(kGLLineFile))
    if (std::memcmp(d.journalCode, h.journalCode, kGLTranKeySize) == 0) out.push_back(d);
  return out;
}

}  // namespace glposttest
