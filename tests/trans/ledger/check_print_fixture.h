// The cash company for the check-printing tests: bank account 1010 numbering
// from 1001, unprinted computer checks with their register entries, and the
// report writer's engine recorded, the run's report on a text file.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cash_post_company.h"
#include "ledger/check_print.h"
#include "panelkit/files.h"
#include "reports/writer/writer.h"
#include "screens.h"
#include "writertest.h"

namespace checkprinttest {

// The run over the cash company, its report on a text file of the test's.
class CheckRunTest : public cashposttest::CashPost {
 protected:
  void SetUp() override {
    CashPost::SetUp();
    if (HasFatalFailure()) return;
    SystemPref(false, true);
    output_.Install();
    path_ = Path() + "/checks.txt";
    Bank("1010", 'Y', 0, 1001);
  }
  void TearDown() override {
    output_.Restore();
    CashPost::TearDown();
  }
  std::string Path() const { return SharedStateGet()->companyFolder; }

  int32_t NextOf(const char* number) {
    char key[11] = {};
    PkTextPadCopy(key, number, 10);
    return ReadBack<TagAccount>(kAcctFile, key, 10).nextCheckNumber;
  }

  // An unprinted computer check of account 1010 with its register entry.
  void Check(const char* number, const char* bank = "1010", double amount = 100, char mode = kCashModeComputer,
             int lines = 1) {
    TagCashHeader h = Payment(number, "", amount, 0, mode);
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
