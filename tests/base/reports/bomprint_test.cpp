// Printing the lines of a recorded assembly transaction on the company's
// bill-of-materials form: the print itself, the caller's header, and the
// refusals before anything starts.
#include "core/codekeys.h"
#include "reports/bomprint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "formtextout.h"
#include "processes.h"
#include "reports/forms/bomwork.h"
#include "writertest.h"

namespace bomprint_test {

using namespace wt;

class BomPrint : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    Create({kProductFile, kServiceFile, kAssemblyHeaderFile, kAssemblyLineFile});
    for (const char* code : {"K", "A"}) {
      TagProduct p{};
      ItemCodeForm(p.code, code);
      p.buyFraction = 1;
      Insert(kProductFile, p);
    }
    TagAssmHeader h{};
    std::strcpy(h.TranNumber, "         7");
    ItemCodeForm(h.AssemblyCode, "K");
    std::strcpy(h.Reference, "FILED");
    h.Quantity = 2;
    Insert(kAssemblyHeaderFile, h);
    TagAssmDetail d{};
    std::strcpy(d.TranNumber, "         7");
    ItemCodeForm(d.ComponentCode, "A");
    d.Needed = 2;
    Insert(kAssemblyLineFile, d);
    TransInfoPref info{};
    std::memcpy(info.key, kPrefKeyTransInfo, 16);
    for (TransInfoEntry& e : info.entries) e = {'D', 'N', 'N', 'N', 'N', 'N', 'N', 6, 1, 'N', 'N'};
    PutPref(kPrefKeyTransInfo, &info, sizeof info);
    std::ofstream(dir_ + "/BOM.FMT") << "BILL {REF......}\n{COMP_CODE} {NEEDED....}\n";
    out_ = dir_ + "/bom.txt";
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
};

TEST_F(BomPrint, ARecordedTransactionPrintsItsLines) {
  formtextout::TextOutput text(out_);
  ScreenRecorder screens;
  EXPECT_EQ(BomPrintAssembly("         7", 0, nullptr), 1) << screens.All();
  EXPECT_EQ(Out(), "BILL FILED\nA           2.0000\n");
  EXPECT_FALSE(formtextout::WorkFilesLeft(dir_));

  // The caller's header in memory is printed as it is.
  TagAssmHeader mine{};
  ItemCodeForm(mine.AssemblyCode, "K");
  std::strcpy(mine.Reference, "MEMORY");
  EXPECT_EQ(BomPrintAssembly("         7", 0, &mine), 1);
  EXPECT_EQ(Out(), "BILL MEMORY\nA           2.0000\n");
}

// Two stations printing bills at once: each prints its own, from work files
// of its own, and none is left behind.
TEST_F(BomPrint, TwoProcessesPrintTheirOwnBills) {
  TagAssmHeader h{};
  std::strcpy(h.TranNumber, "         8");
  ItemCodeForm(h.AssemblyCode, "K");
  std::strcpy(h.Reference, "EIGHT");
  Insert(kAssemblyHeaderFile, h);
  TagProduct b{};
  ItemCodeForm(b.code, "B");
  Insert(kProductFile, b);
  TagAssmDetail d{};
  std::strcpy(d.TranNumber, "         8");
  ItemCodeForm(d.ComponentCode, "B");
  d.Needed = 5;
  Insert(kAssemblyLineFile, d);
  const std::string base = out_;
  ASSERT_TRUE(testproc::InProcesses(2, [&](int i) {
    formtextout::TextOutput text(base + std::to_string(i));
    ScreenRecorder screens;
    for (int round = 0; round < 5; ++round) {
      if (BomPrintAssembly(i == 0 ? "         7" : "         8", 0, nullptr) != 1) return 1;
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
    EXPECT_EQ(BomPrintAssembly("         7", 0, nullptr), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgBomNoTransInfo)) << screens.All();
  }
  EXPECT_FALSE(std::ifstream(out_).good());
}

}  // namespace bomprint_test
