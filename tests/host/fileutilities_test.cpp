// File > File Utilities as a new user meets it: a file typed or picked from
// the list, Recover, F10; a group run stopped by a key. Headless with key
// scripts and in a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/openinvoice_record.h"
#include "run.h"

namespace fileutilitiestest {

class FileUtilities : public hostprog::CompanyTest {
 protected:
  FileUtilities() : CompanyTest("utilities") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  // Customers with a blank active flag, which a recovery makes 'A'.
  void SetUp() override {
    CompanyTest::SetUp();
    for (const char* code : {"ALDER", "BIRCH", "CEDAR"}) {
      TagCustVend c{};
      std::snprintf(c.code, sizeof c.code, "%-10s", code);
      c.activeFlag = ' ';
      Insert("ZORCUST.DB", &c, sizeof c);
    }
  }
  std::string Flags() {
    std::string flags;
    for (const TagCustVend& c : All<TagCustVend>("ZORCUST.DB")) flags += c.activeFlag;
    return flags;
  }
  std::vector<std::string> Customers() {
    std::vector<std::string> codes;
    for (const TagCustVend& c : All<TagCustVend>("ZORCUST.DB")) codes.push_back(hostprog::Trim(c.code, sizeof c.code));
    return codes;
  }
};

TEST_F(FileUtilities, RecoverOfATypedFileEndsWithItsMessage) {
  const std::vector<std::string> before = Customers();
  ASSERT_EQ(Flags(), "   ");
  const testrun::Result r = Keys("Alt+F \"u\" \"22\" Tab \"R\" F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("File Utilities"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The file recovery is complete."), std::string::npos) << r.out;
  EXPECT_EQ(Customers(), before);
  EXPECT_EQ(Flags(), "AAA");
}

TEST_F(FileUtilities, AKeyAnsweredYesStopsAGroupAfterTheCurrentFile) {
  const testrun::Result r = Keys("Alt+F \"u\" \"A\" Tab \"R\" F10 \"x\" Right Enter");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("The run was stopped after the current file."), std::string::npos) << r.out;
}

// The list of F5 shows the files in the table's order: customers are the
// 28th line.
TEST_F(FileUtilities, AFilePickedFromTheListIsRecoveredWhole) {
  const std::vector<std::string> before = Customers();
  const testrun::Result r = Keys("Alt+F \"u\" F5 Down*27 Enter \"R\" F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("The file recovery is complete."), std::string::npos) << r.out;
  EXPECT_EQ(Customers(), before);
  EXPECT_EQ(Flags(), "AAA");
}

TEST_F(FileUtilities, InATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  const std::vector<std::string> before = Customers();
  ASSERT_TRUE(tmux.Start(80, 25, Vantrel() + " '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-f");
  ASSERT_TRUE(tmux.WaitFor("File Utilities...")) << tmux.Pane();
  tmux.Send("u");
  ASSERT_TRUE(tmux.WaitFor("Function:")) << tmux.Pane();
  tmux.Send("F5");
  ASSERT_TRUE(tmux.WaitFor("Chart of Accounts")) << tmux.Pane();
  for (int i = 0; i < 27; ++i) tmux.Send("Down");
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("22    Customers")) << tmux.Pane();
  tmux.Send("R");
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("The file recovery is complete.")) << tmux.Pane();
  tmux.Send("Enter");
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave this screen")) << tmux.Pane();
  tmux.Send("y");
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
  EXPECT_EQ(Customers(), before);
  EXPECT_EQ(Flags(), "AAA");
}

// Verify over the whole company: every family runs, and with nothing to
// remove the run ends on its message.
TEST_F(FileUtilities, VerifyOnAGroupRunsEveryFamilyAndEndsWithItsMessage) {
  const testrun::Result r = Keys("Alt+F \"u\" \"A\" Tab \"V\" F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("The verification is complete."), std::string::npos) << r.out;
}

// An unposted invoice whose open item was lost: Verify on the receivables
// group makes the item again, links it from the invoice and shows the
// Message Log in the preview.
TEST_F(FileUtilities, VerifyRebuildsALostOpenItemAndShowsItsMessageLog) {
  TagBiPoHeader h{};
  h.docType = kDocTypeInvoice;
  DocNumberPut(h.docNumber, "ZLOST");
  std::snprintf(h.custVendCode, sizeof h.custVendCode, "%-10s", "ALDER");
  h.posted = 'N';
  h.deleted = 'N';
  h.openItemId = 90001;
  h.total = 125;
  Insert("ZORINHD.DB", &h, sizeof h);
  TagBiPoDetail line{};
  std::memcpy(&line, &h, kBiPoHeaderKeySize);
  line.LineNo = 1;
  std::memcpy(line.CustVendCode, h.custVendCode, sizeof line.CustVendCode);
  Insert("ZORINDT.DB", &line, sizeof line);
  // The script ends on the receivables' Message Log preview, which the
  // program prints.
  const testrun::Result r = Keys("Alt+F \"u\" \"L\" Tab \"V\" F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Open item made again from its source"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ZLOST"), std::string::npos) << r.out;
  bool made = false;
  for (const TagOpenInvoice& d : All<TagOpenInvoice>("ZORAROP.DB"))
    made = made || (d.recordId == 90001 && hostprog::Trim(d.invoiceNumber, sizeof d.invoiceNumber) == "ZLOST");
  EXPECT_TRUE(made) << r.out;
  const std::vector<TagBiPoHeader> invoices = All<TagBiPoHeader>("ZORINHD.DB");
  ASSERT_EQ(invoices.size(), 1u);
  EXPECT_EQ(invoices[0].openItemId, 90001);
}

}  // namespace fileutilitiestest
