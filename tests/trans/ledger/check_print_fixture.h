// The cash company for the check-printing tests: bank account 1010 numbering
// from 1001, unprinted computer checks typed on the Checks screen with the
// register on, and the report writer's engine recorded, the run's report on a
// text file.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cash_screen_company.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "posting/cash/cash_tran.h"
#include "zormenu.h"
#include "ledger/check_print.h"
#include "panelkit/files.h"
#include "panelkit/sysquery.h"
#include "reports/writer/writer.h"
#include "screens.h"
#include "writertest.h"

namespace checkprinttest {

// What a check typed on the screen carries besides its lines.
struct Payee {
  const char* name = "Acme Supplies";
  const char* address = "";
  const char* city = "";
  const char* state = "";
  const char* zip = "";
  const char* memo = "";
};

// The run over the cash company, its report on a text file of the test's.
class CheckRunTest : public cashposttest::CashScreenCompany {
 protected:
  // Checks are printed with the register on and the ledger off.
  CheckRunTest() : CashScreenCompany({.ledgerOnLine = false}) {}
  void SetUp() override {
    CashScreenCompany::SetUp();
    if (HasFatalFailure()) return;
    output_.Install();
    path_ = Path() + "/checks.txt";
    Bank("1010");
    BankNumbers("1010", 1, 1001);
  }
  void TearDown() override {
    output_.Restore();
    CashScreenCompany::TearDown();
  }
  std::string Path() const { return SharedStateGet()->companyFolder; }

  int32_t NextOf(const char* number) {
    char key[11] = {};
    PkTextPadCopy(key, number, 10);
    return ReadBack<TagAccount>(kAcctFile, key, 10).nextCheckNumber;
  }

  // Types a new transaction on the Checks or Deposits screen and saves it;
  // fails the test unless it took the number.
  void Typed(int32_t command, const char* number, const std::string& keys) {
    Close();
    ScreenRecorder screen(keys + "Esc");
    CashScreenCompany::Run(command);
    EXPECT_EQ(HeaderOf(number).transDate, PkDateMake(2024, 3, 15)) << screen.All();
  }
  // An unprinted check to a ledger payee, by computer unless mode says
  // otherwise, typed on the Checks screen; its lines go to 6000 with stub
  // invoices INV01, INV02, ... The register (on) gives it its entry.
  void Check(const char* number, const char* bank = "1010", double amount = 100, char mode = kCashModeComputer,
             int lines = 1, const Payee& payee = {}, const char* checkNumber = "1044") {
    // The screen wants a bank account and, by computer, a total above zero
    // in no more than 14 lines.
    if (!*bank || (mode == kCashModeComputer && (lines == 0 || lines > 14)))
      return UntypedCheck(number, bank, amount, mode, lines);
    const std::string q = "\"";
    char money[32];
    std::snprintf(money, sizeof money, "%.2f", amount / lines);
    std::string keys = "Enter Enter " + q + (mode == kCashModeComputer ? "C" : "M") + q + " Enter " + q + bank +
                       q + " Enter ";
    if (mode != kCashModeComputer) keys += q + checkNumber + q + " Enter ";
    keys += "\"G\" Enter Enter " + q + payee.name + q + " Enter ";
    for (const char* field : {payee.address, "", payee.city, payee.state, payee.zip, payee.memo})
      keys += (*field ? q + field + q + " " : std::string()) + "Enter ";
    if (mode != kCashModeComputer) {
      char total[32];
      std::snprintf(total, sizeof total, "%.2f", amount);
      keys += q + total + q + " Enter ";
    }
    keys += "\"R1\" Enter ";
    for (int i = 0; i < lines; ++i) {
      char invoice[16];
      std::snprintf(invoice, sizeof invoice, "INV%02d", i + 1);
      keys += "\"6000\" Enter Enter " + q + money + q + " Enter " + q + invoice + q + " Enter " + q + money + q +
              " Enter ";
    }
    Typed(kCmdChecks, number, keys + "F10 ");
  }
  // A deposit of a ledger payee of the account, form 'K' a check or 'C'
  // cash, typed on the Deposits screen with one line to 4000.
  void TypedDeposit(const char* tran, const char* bank, const char* number, double amount, char form,
                    const char* check) {
    const std::string q = "\"";
    char money[32];
    std::snprintf(money, sizeof money, "%.2f", amount);
    Typed(kCmdDeposits, tran,
          "Enter Enter " + q + bank + q + " Enter " + q + number + q + " Enter \"G\" Enter Enter \"Walk-in\" " +
              "Enter Enter Enter Enter Enter Enter " + q + std::string(1, form) + q + " Enter " +
              (*check ? q + check + q + " " : std::string()) + "Enter " + q + money + q +
              " Enter \"R1\" Enter \"4000\" Enter Enter " + q + money + q + " Enter Enter Enter F10 ");
  }
  // The counter's next number, which must be the number given, as the
  // screens draw it.
  static void DrawNumber(const char* number) {
    FileHandle gnrl;
    ASSERT_EQ(gnrl.Open(kFileGnrl), 0);
    char drawn[kCashTransNumberSize] = {};
    ASSERT_TRUE(CashTranNumberNext(gnrl.get(), true, drawn));
    ASSERT_EQ(cashposttest::Trim(drawn), cashposttest::Number(number));
  }
  // Deletes the saved transaction with F6 on its screen.
  void TypedDelete(int32_t command, const char* number) {
    Close();
    ScreenRecorder keys("F6 Enter Esc");
    CashScreenCompany::Run(command, number);
    EXPECT_EQ(HeaderOf(number).deleted, 'Y') << keys.All();
  }
  // A check no screen leaves, written as one was before the typed checks: its
  // number drawn from the counter, its register entry written with it.
  void UntypedCheck(const char* number, const char* bank, double amount, char mode, int lines) {
    TagCashHeader h = Payment(number, "", amount, 0, mode);
    DrawNumber(number);
    std::memset(h.bankAccount, 0, sizeof h.bankAccount);
    if (*bank) PkTextPadCopy(h.bankAccount, bank, 10);
    std::memset(h.checkNumber, 0, sizeof h.checkNumber);
    h.source = kCashSourceGL;
    TagCheckRegister e{};
    PkTextPadCopy(e.bankAccount, *bank ? bank : "1010", 10);
    e.typeLetter = kCheckRegTypeComputer;
    e.typeDigit = '3';
    e.status = 'O';
    e.amount = amount;
    e.sourceLetter = 'H';
    FileHandle r;
    ASSERT_EQ(r.Open(kCheckRegFile), 0);
    ASSERT_EQ(NxWrite(nx::kOpInsert, r.get(), nullptr, &e, sizeof e), 0);
    h.regTranKey = e.tranKey;
    std::vector<TagCashDetail> ds;
    for (int i = 0; i < lines; ++i) {
      TagCashDetail d{};
      std::memcpy(&d, &h, kCashKeySize);
      char text[16];
      std::snprintf(text, sizeof text, "INV%02d", i + 1);
      PkTextPadCopy(d.invoiceNumber, text, 10);
      PkTextPadCopy(d.account, "6000", 10);
      d.kind = h.kind;
      d.source = h.source;
      d.amount = d.grossAmount = amount / lines;
      ds.push_back(d);
    }
    Put(h, ds);
  }

  static int StartOnFile(TagRepInfo* report, void* self) {
    auto* t = static_cast<CheckRunTest*>(self);
    int handle = -1;
    if (PkFileCreate(t->path_.c_str(), &handle) != 0) return 0;
    *report = wt::Direct(kRepTextFile);
    wt::g_nextHandle = handle;
    wt::g_nextFormat = kRepFormatText;
    const int started = ReportOutputStart(report, "Checks");
    if (t->linesPerPage_) report->linesPerPage = t->linesPerPage_;
    return started;
  }
  static int StartOnPreview(TagRepInfo* report, void*) {
    *report = wt::Direct(kRepPreview);
    return ReportOutputStart(report, "Checks");
  }
  // The poll comes once the report runs: before the second check and the third.
  static int BreakOnSecondPoll(void* calls) { return ++*static_cast<int*>(calls) == 2; }

  CheckRun Run(bool reprint = false) {
    Close();
    files_.Open({kCashHeaderFile, kCashLineFile, kCheckRegFile, kAcctFile});
    CheckRun run;
    run.files = {files_[0], files_[1], files_[2], files_[3]};
    PkTextPadCopy(run.bankAccount, "1010", 10);
    run.checkDate = PkDateMake(2024, 3, 20);
    run.reprint = reprint;
    run.nextNumber = NextOf("1010");
    run.starter = &StartOnFile;
    run.starterArgument = this;
    return run;
  }
  int Print(CheckRun* run) {
    ScreenRecorder screens{kPkKeyEnter, kPkKeyEnter, kPkKeyEnter};
    const int rc = CheckPrintRun(run);
    files_.Close();
    return rc;
  }

  // The report file as pages of lines.
  std::vector<std::vector<std::string>> Pages() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    for (char c : s.str()) {
      if (c == '\f') {
        if (!line.empty()) pages.back().push_back(line);
        line.clear();
        pages.emplace_back();
      } else if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pages.back().push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    while (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
  }
  static std::string At(const std::vector<std::string>& page, size_t line, size_t column, size_t width) {
    if (line >= page.size() || column >= page[line].size()) return {};
    return page[line].substr(column, width);
  }
  std::vector<TagCheckRegister> Register() { return All<TagCheckRegister>(kCheckRegFile); }

  company::OpenedFiles files_;
  std::string path_;
  int linesPerPage_ = 0;
  wt::RecordingOutput output_;
};

}  // namespace checkprinttest
