// The operation-status object of the automatic purchase orders as the engine
// drives it, and the generated-orders report it writes, in the preview and
// in a text file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "inventory/autopo_status.h"
#include "panelkit/files.h"
#include "panelkit/text.h"
#include "writertest.h"

namespace autopostatustest {
using namespace wt;

// Takes the same path as the engine: the callback is fetched from the object and given the hook's
// own user pointer, so a test reaches the status object only through what it registered. The
// result is the hook's answer, nonzero for handled.
int Send(const PoOpStatus& s, int32_t type, intptr_t a = 0, intptr_t b = 0) {
  const ProgressHook* hook = s.GetHook();
  return hook->callback(hook->user, type, a, b);
}

// Starts from a zeroed record, so fields not set here stay 0. The total is derived, never passed
// in: 100.5 + 10.05 gives 110.55.
AutoPoOrder Order(const char* number, const char* vendor, const char* name, int32_t lines, double amount, double tax) {
  AutoPoOrder o{};
  PkTextCopy(o.orderNumber, sizeof o.orderNumber, number);
  PkTextCopy(o.vendorCode, sizeof o.vendorCode, vendor);
  PkTextCopy(o.vendorName, sizeof o.vendorName, name);
  o.count = lines;
  o.amount = amount;
  o.tax = tax;
  o.total = amount + tax;
  return o;
}

class GenOrders : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    ChooseOutputs();
    // The subtitle's date comes from here: 20240315 is printed as 03/15/2024.
    session_.selection.orderDate = 20240315;
  }
  // Two orders written through the hook as the engine writes them.
  void TwoOrders() {
    // Local on purpose: the object is destroyed on return, after the end has been sent, so callers
    // see whatever its destructor adds as well.
    PoOpStatus status;
    Send(status, kHookOrdersBegin, reinterpret_cast<intptr_t>(&session_));
    for (const AutoPoOrder* o : {&first_, &second_})
      Send(status, kHookOrderDone, reinterpret_cast<intptr_t>(&session_), reinterpret_cast<intptr_t>(o));
    Send(status, kHookOrdersEnd, reinterpret_cast<intptr_t>(&session_));
  }
  // Keeps the order of sending and drops fonts, positions and other commands, so a test can
  // compare the printed words alone.
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const Sent& s : Rec().sent)
      if (s.op == rp::kRpOpCommand && (s.code == rp::kRpText || s.code == rp::kRpPlainText)) out.push_back(s.Text());
    return out;
  }
  // The file's lines below the company heading (which carries the clock).
  std::vector<std::string> FileLines(const std::string& path) const {
    return ReportLinesFrom(Read(path), "Generated Purchase Orders");
  }

  AutoPoSession session_{};
  // The amounts are chosen so that the sums differ from both orders' own figures: 120.50, 12.05
  // and 132.55.
  AutoPoOrder first_ = Order("1001", "V1", "First Vendor", 2, 100.5, 10.05);
  AutoPoOrder second_ = Order("1002", "V2", "Second Vendor", 1, 20, 2);
};

TEST_F(GenOrders, TheHookAnswersEveryTypeAndTheReportOpensOnlyBetweenItsBeginAndEnd) {
  {
    // The block destroys the object before the recorder is checked, so a report written on
    // destruction would show up too.
    PoOpStatus status;
    // Before an open: no dialog for a text or a step.
    EXPECT_TRUE(Send(status, kHookText, reinterpret_cast<intptr_t>("Writing purchase orders.")));
    EXPECT_TRUE(Send(status, kHookStep, 1, 1));
    EXPECT_EQ(status.Dialog(), nullptr);
    // An end without a begin writes nothing.
    EXPECT_TRUE(Send(status, kHookOrdersEnd, reinterpret_cast<intptr_t>(&session_)));
    EXPECT_TRUE(Send(status, kHookOrderDone, reinterpret_cast<intptr_t>(&session_),
                     reinterpret_cast<intptr_t>(&first_)));
    // A type the hook does not know is still answered with true.
    EXPECT_TRUE(Send(status, 99));
    EXPECT_FALSE(status.Report().IsOpen());
    EXPECT_TRUE(Send(status, kHookOpen, 0, 2));
    EXPECT_NE(status.Dialog(), nullptr);
  }
  EXPECT_TRUE(Rec().sent.empty());
  // With no object behind the user value the hook answers false, even for an open.
  EXPECT_FALSE(PoOpStatusHookProc(0, kHookOpen, 0, 1));

  // Begin, two orders, end, then the object goes: one totals line, the sums
  // of the two orders.
  TwoOrders();
  const std::vector<std::string> texts = Texts();
  int totals = 0;
  // 110.55 + 22.00 makes 132.55, which no order line holds, so each match is a totals line. A
  // second one would mean the destructor closed the report again after the end message.
  for (const std::string& t : texts) totals += t.find("132.55") != std::string::npos;
  EXPECT_EQ(totals, 1) << ::testing::PrintToString(texts);
  size_t ends = 0;
  for (const Sent& s : Rec().sent) ends += s.op == rp::kRpOpEnd;
  EXPECT_EQ(ends, 1u);
}

TEST_F(GenOrders, AnOpenReportEndsWithTheObject) {
  {
    // No end message is sent in this block; leaving it must finish the report.
    PoOpStatus status;
    Send(status, kHookOrdersBegin, reinterpret_cast<intptr_t>(&session_));
    Send(status, kHookOrderDone, reinterpret_cast<intptr_t>(&session_), reinterpret_cast<intptr_t>(&first_));
    EXPECT_TRUE(status.Report().IsOpen());
  }
  const std::vector<std::string> texts = Texts();
  int totals = 0;
  // With one order its total equals the grand total, so the same figure is expected twice.
  for (const std::string& t : texts) totals += t.find("110.55") != std::string::npos;
  EXPECT_EQ(totals, 2) << "the order's line and the totals line\n" << ::testing::PrintToString(texts);
  EXPECT_EQ(Rec().sent.back().op, rp::kRpOpEnd);
}

TEST_F(GenOrders, TwoOrdersInThePreview) {
  TwoOrders();
  const std::vector<std::string> texts = Texts();
  std::vector<std::string> body;
  bool seen = false;
  for (const std::string& t : texts) {
    // Stays true once the title is met, which skips the company heading before it.
    seen = seen || t == "Generated Purchase Orders";
    if (seen) body.push_back(t);
  }
  // Cells arrive one by one, left to right. Money is padded to 12 characters and the line count to
  // 3; the last three cells are the totals.
  const std::vector<std::string> golden = {
      "Generated Purchase Orders", "Orders dated 03/15/2024",
      "Order No.", "Vendor", "Vendor Name", "Lines", "      Amount", "         Tax", "       Total",
      "1001", "V1", "First Vendor", "  2", "      100.50", "       10.05", "      110.55",
      "1002", "V2", "Second Vendor", "  1", "       20.00", "        2.00", "       22.00",
      "      120.50", "       12.05", "      132.55",
  };
  EXPECT_EQ(body, golden) << ::testing::PrintToString(texts);
}

TEST_F(GenOrders, TwoOrdersInAFile) {
  // The output choice must be in place before the begin message opens the report.
  g_chosenKind = kRepTextFile;
  g_nextFormat = kRepFormatText;
  const std::string path = dir_ + "/orders.prn";
  ASSERT_EQ(PkFileCreate(path.c_str(), &g_nextHandle), 0);
  TwoOrders();
  // Column widths are 15, 15, 40 and four times 12, with one space between. The amount column
  // therefore starts at 15+1+15+1+40+1+12+1 = 86, where the double rule begins; 120.50,
  // right-aligned in 12, starts at 92.
  const std::string rule = "--------------- --------------- ---------------------------------------- ------------ "
                           "------------ ------------ ------------";
  const std::vector<std::string> golden = {
      std::string(55, ' ') + "Generated Purchase Orders",
      std::string(56, ' ') + "Orders dated 03/15/2024",
      "",
      "Order No.       Vendor          Vendor Name                              Lines              Amount          Tax"
      "        Total",
      rule,
      "1001            V1              First Vendor                               2                100.50        10.05"
      "       110.55",
      "1002            V2              Second Vendor                              1                 20.00         2.00"
      "        22.00",
      std::string(86, ' ') + "============ ============ ============",
      std::string(92, ' ') + "120.50        12.05       132.55",
  };
  EXPECT_EQ(FileLines(path), golden) << Read(path);
}

TEST(GenOrdersSubtitle, TheDateTakesThePlaceOfTheOnePercentSAndNothingElseIsAFormat) {
  const struct {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"Orders dated %s", "Orders dated 03/15/2024"},
      {"%s", "03/15/2024"},
      {"No date here", "No date here"},
      // Another conversion stands as written; a second %s too.
      {"%d%% of %n on %s, %s", "%d%% of %n on 03/15/2024, %s"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GenOrdersSubtitle(c.pattern, "03/15/2024"), c.expected) << c.pattern;
  // A pattern without %s passes through, but the result is cut: 400 characters come back as 319.
  EXPECT_EQ(GenOrdersSubtitle(std::string(400, 'x').c_str(), "d").size(), 319u);
}

}  // namespace autopostatustest
