// Printing the lines of a recorded assembly transaction on the company's
// bill-of-materials form: the print itself, the caller's header, and the
// refusals before anything starts.
#include "core/codekeys.h"
#include "reports/bomprint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/auditlog.h"
#include "fieldtypist.h"
#include "formtextout.h"
#include "maint/forms/formsetup_screen.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "posting/assembly/assembly_lines.h"
#include "processes.h"
#include "reports/forms/bomwork.h"
#include "writertest.h"

namespace bomprint_test {

using namespace wt;

// The lines-per-item field of the forms set-up screen.
constexpr int kFormSetupFieldLines = 8;

class BomPrint : public WriterTest {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Bill Print Company");
    if (HasFatalFailure()) return;
    output_.Install();
    // K is built of one A; two K make the filed transaction.
    for (const char* code : {"K", "A"}) mastertyped::Product(code, {});
    mastertyped::Bill("K", {{"A", "1"}});
    filed_ = Saved("K", 2, "FILED");
    {
      // The form prints one line per component.
      fieldtypist::Typist keys("\"A\" Enter", {{kFormSetupFieldLines, "\"1\" Enter"}}, "F10 Esc");
      EXPECT_EQ(EditFormSetup(), 0);
      EXPECT_EQ(keys.Missed(), "") << keys.All();
    }
    std::ofstream(dir_ + "/BOM.FMT") << "BILL {REF......}\n{COMP_CODE} {NEEDED....}\n";
    out_ = dir_ + "/bom.txt";
  }
  // units of the assembly saved unposted with the reference, as the assembly
  // transactions command saves it: its number.
  static std::string Saved(const char* assembly, int units, const char* reference) {
    company::OpenedFiles f(
        {kAssemblyFile, kAssemblyHeaderFile, kAssemblyLineFile, kProductFile, kServiceFile, kFileGnrl});
    const AssmTranFiles files{f[0], f[1], f[2], f[3], f[4], f[5]};
    char item[15] = {};
    std::memcpy(item, assembly, std::strlen(assembly));
    std::vector<AssmTranRow> rows;
    EXPECT_EQ(AssmRowsBuild(files, item, units, kAssmDirectionAssemble, nullptr, &rows), 0);
    TagAssmHeader h{};
    EXPECT_TRUE(AssmTranNumberNext(files.gnrl, true, h.TranNumber));
    std::memcpy(h.AssemblyCode, item, sizeof h.AssemblyCode);
    std::snprintf(h.Reference, sizeof h.Reference, "%s", reference);
    h.TranDate = 20240310;
    h.Direction = kAssmDirectionAssemble;
    h.Quantity = units;
    h.BuyFraction = 1;
    AuditLog audit;
    EXPECT_EQ(AssmTranSave(files, &audit, &h, rows, nullptr), 0);
    return h.TranNumber;
  }
  std::string Out() { return Trimmed(Read(out_)); }
  static std::string Trimmed(const std::string& text) {
    std::string out, line;
    for (char c : text) {
      if (c == '\r') continue;
      if (c != '\n') {
        line += c;
        continue;
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
      line.clear();
    }
    return out;
  }
  std::string out_;
  std::string filed_;
};

TEST_F(BomPrint, ARecordedTransactionPrintsItsLines) {
  formtextout::TextOutput text(out_);
  ScreenRecorder screens;
  EXPECT_EQ(BomPrintAssembly(filed_.c_str(), 0, nullptr), 1) << screens.All();
  EXPECT_EQ(Out(), "BILL FILED\nA           2.0000\n");
  EXPECT_FALSE(formtextout::WorkFilesLeft(dir_));

  // The caller's header in memory is printed as it is.
  TagAssmHeader mine{};
  ItemCodeForm(mine.AssemblyCode, "K");
  std::strcpy(mine.Reference, "MEMORY");
  EXPECT_EQ(BomPrintAssembly(filed_.c_str(), 0, &mine), 1);
  EXPECT_EQ(Out(), "BILL MEMORY\nA           2.0000\n");
}

// Two stations printing bills at once: each prints its own, from work files
// of its own, and none is left behind.
TEST_F(BomPrint, TwoProcessesPrintTheirOwnBills) {
  // L is built of five B.
  for (const char* code : {"L", "B"}) mastertyped::Product(code, {});
  mastertyped::Bill("L", {{"B", "5"}});
  const std::string eight = Saved("L", 1, "EIGHT");
  const std::string base = out_;
  ASSERT_TRUE(testproc::InProcesses(2, [&](int i) {
    formtextout::TextOutput text(base + std::to_string(i));
    ScreenRecorder screens;
    for (int round = 0; round < 5; ++round) {
      if (BomPrintAssembly(i == 0 ? filed_.c_str() : eight.c_str(), 0, nullptr) != 1) return 1;
      const std::string printed = Trimmed(Read(base + std::to_string(i)));
      if (printed != (i == 0 ? "BILL FILED\nA           2.0000\n" : "BILL EIGHT\nB           5.0000\n")) return 2;
    }
    return 0;
  }));
  EXPECT_FALSE(formtextout::WorkFilesLeft(dir_));
}

TEST_F(BomPrint, RefusalsBeforeAnyPrint) {
  formtextout::TextOutput text(out_);
  {
    ScreenRecorder screens({kPkKeyEnter});
    EXPECT_EQ(BomPrintAssembly("   ", 0, nullptr), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgBomNoNumber)) << screens.All();
  }
  DeletePref(kPrefKeyTransInfo);
  {
    ScreenRecorder screens({kPkKeyEnter});
    EXPECT_EQ(BomPrintAssembly(filed_.c_str(), 0, nullptr), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgBomNoTransInfo)) << screens.All();
  }
  EXPECT_FALSE(std::ifstream(out_).good());
}

}  // namespace bomprint_test
