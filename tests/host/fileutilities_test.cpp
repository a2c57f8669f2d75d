// File > File Utilities as a new user meets it: a file typed or picked from
// the list, Recover, F10; a group run stopped by a key. Headless with key
// scripts and in a terminal.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/openinvoice_record.h"
#include "run.h"

namespace fileutilitiestest {

class FileUtilities : public hostprog::CompanyTest {
 protected:
  FileUtilities() : CompanyTest("utilities") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  // Customers typed on their screen whose active flag was then lost, as an
  // older program or a damaged disk leaves it: a recovery makes it 'A'.
  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* code : {"ALDER", "BIRCH", "CEDAR"}) ASSERT_TRUE(CustomerTyped(code, std::string("Tree ") + code));
    FileHandle h;
    ASSERT_EQ(h.OpenPath((company_ + "/ZORCUST.DB").c_str()), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    TagCustVend c{};
    for (int st = NxRead(nx::kOpGetFirst, h.get(), key, &c, sizeof c); st == 0;
         st = NxRead(nx::kOpGetNext, h.get(), key, &c, sizeof c)) {
      c.activeFlag = ' ';
      ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), key, &c, sizeof c), 0);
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

// A copy of the company with one page of a customer key overwritten, as a
// disk damages it, the records themselves intact: the company opens and names
// the customer file, which Recover rebuilds from its records; the database
// then passes nxdump --verify with every customer there.
TEST_F(FileUtilities, ADamagedCustomerKeyIsNamedAtOpenAndRecoverMakesTheCompanyWhole) {
  // 400 more customers typed on their screen in one sitting, with the
  // shipped STAX and N30.
  std::string script = "Alt+E \"c\"";
  for (int i = 0; i < 400; ++i) {
    char typed[96];
    std::snprintf(typed, sizeof typed, " \"C%04d\" Enter \"Customer number %d\" F10 Enter \"STAX\" Enter \"N30\" F10", i, i);
    script += typed;
  }
  const testrun::Result typed = Keys(script + " Esc");
  ASSERT_EQ(typed.exitCode, 0) << typed.err;
  const std::vector<std::string> before = Customers();
  ASSERT_EQ(before.size(), 403u) << typed.out;
  NxIdle();
  // The copy is made whole (its log moved in) where nothing else has it open.
  const std::string damaged = dir_ + "/DAMAGED", db = damaged + "/" + nx::kFolderDatabase;
  hostprog::FolderCopy(company_, damaged);
  std::filesystem::copy_file(company_ + "/" + nx::kFolderDatabase + "-wal", db + "-wal",
                             std::filesystem::copy_options::overwrite_existing);
  int64_t page = 0, pageSize = 0;
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Read first: a connection that has read nothing has not opened the log,
    // and its checkpoint would move nothing into the database.
    EXPECT_EQ(sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(raw, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr), SQLITE_OK);
    for (auto [sql, out] : {std::pair<const char*, int64_t*>{"SELECT pageno FROM dbstat WHERE pagetype = 'leaf' AND name ="
                                                              " (SELECT 'd' || id || '_i0' FROM nx_files WHERE name ="
                                                              " 'ZORCUST.DB') ORDER BY pageno LIMIT 1 OFFSET 1",
                                                              &page},
                            {"PRAGMA page_size", &pageSize}}) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        *out = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
    }
    sqlite3_close(raw);
  }
  ASSERT_GT(page, 1) << "the customer key spans more than one page";
  ASSERT_FALSE(std::filesystem::exists(db + "-wal"));
  {
    std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp((page - 1) * pageSize);
    f << std::string(size_t(pageSize), char(0x5A));
  }
  testrun::Result verify = testrun::Run({prog_ + "/nxdump", "--verify", damaged});
  EXPECT_EQ(verify.exitCode, 1) << verify.out << verify.err;
  EXPECT_NE(verify.out.find("  ZORCUST.DB "), std::string::npos) << verify.out;

  company_ = damaged;
  const testrun::Result named = Keys("");
  EXPECT_NE(named.out.find("Data files of this company are damaged:"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("ZORCUST.DB  (file 22)"), std::string::npos) << named.out;
  const testrun::Result r = Keys("Enter Alt+F \"u\" \"22\" Tab \"R\" F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("The file recovery is complete."), std::string::npos) << r.out;

  verify = testrun::Run({prog_ + "/nxdump", "--verify", damaged});
  EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
  EXPECT_EQ(Customers(), before);
  EXPECT_EQ(Flags(), std::string(403, 'A'));
  const testrun::Result again = Keys("");
  EXPECT_EQ(again.out.find("are damaged"), std::string::npos) << again.out;
}

// Verify over the whole company: every family runs, and with nothing to
// remove the run ends on its message.
TEST_F(FileUtilities, VerifyOnAGroupRunsEveryFamilyAndEndsWithItsMessage) {
  const testrun::Result r = Keys("Alt+F \"u\" \"A\" Tab \"V\" F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("The verification is complete."), std::string::npos) << r.out;
}

// An invoice typed with the ledger on whose open item was then lost, as a
// damaged disk loses a record: Verify on the receivables group makes the
// item again, links it from the invoice, shows the Message Log in the
// preview, and the books agree again.
TEST_F(FileUtilities, VerifyRebuildsALostOpenItemAndShowsItsMessageLog) {
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script :
       {"Alt+E \"p\" \"WIDGET\" Enter \"Widget\" Tab*23 \"125\" F10 Esc",
        "Alt+T Down*4 Enter Enter Enter Enter \"WIDGET\" Enter Enter \"R1\" Enter \"5\" Enter \"60\" Enter \"6100\" F10",
        "Alt+E \"c\" \"WALK\" Enter \"Walk Stores\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+D \"i\" Enter Enter \"WALK\" Enter F10 \"WIDGET\" Enter Enter \"1\" Enter \"1\" Enter Enter Enter F10 F10 "
        "Esc Esc Esc Esc Esc Esc"}) {
    const testrun::Result typed = Keys(script);
    ASSERT_EQ(typed.exitCode, 0) << script << "\n" << typed.err;
  }
  const std::vector<TagBiPoHeader> typed = All<TagBiPoHeader>("ZORINHD.DB");
  ASSERT_EQ(typed.size(), 1u);
  const int32_t itemId = typed[0].openItemId;
  const std::string number = hostprog::Trim(typed[0].docNumber, sizeof typed[0].docNumber);
  ASSERT_GT(itemId, 0);
  {
    FileHandle h;
    ASSERT_EQ(h.OpenPath((company_ + "/ZORAROP.DB").c_str()), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    TagOpenInvoice d{};
    int lost = 0;
    for (int st = NxRead(nx::kOpGetFirst, h.get(), key, &d, sizeof d); st == 0;
         st = NxRead(nx::kOpGetNext, h.get(), key, &d, sizeof d))
      if (d.recordId == itemId) lost += NxWrite(nx::kOpDelete, h.get(), key, &d, sizeof d) == 0;
    ASSERT_EQ(lost, 1);
  }
  // The script ends on the receivables' Message Log preview, which the
  // program prints.
  const testrun::Result r = Keys("Alt+F \"u\" \"L\" Tab \"V\" F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Open item made again from its source"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(number), std::string::npos) << r.out;
  bool made = false;
  for (const TagOpenInvoice& d : All<TagOpenInvoice>("ZORAROP.DB"))
    made = made || (d.recordId == itemId && hostprog::Trim(d.invoiceNumber, sizeof d.invoiceNumber) == number);
  EXPECT_TRUE(made) << r.out;
  const std::vector<TagBiPoHeader> invoices = All<TagBiPoHeader>("ZORINHD.DB");
  ASSERT_EQ(invoices.size(), 1u);
  EXPECT_EQ(invoices[0].openItemId, itemId);
  EXPECT_BOOKS_AGREE(company_);
}

// An invoice typed with the ledger on whose only line is back-ordered comes
// to nothing: saved twice it keeps no ledger transaction, so Verify over the
// whole company finds no header without lines to remove, and the books
// agree before and after.
TEST_F(FileUtilities, ABackOrderedInvoiceBooksNothingAndVerifyKeepsTheBooks) {
  ASSERT_TRUE(LedgerOnLine());
  const std::string invoice =
      "Alt+D \"i\" Enter Enter \"WALK\" Enter F10 \"WIDGET\" Enter Enter \"1\" Enter \"1\" Enter Enter Enter F10 F10 "
      "Esc Esc Esc Esc Esc Esc";
  for (const std::string& script :
       {std::string("Alt+E \"p\" \"WIDGET\" Enter \"Widget\" Tab*23 \"125\" F10 Esc"),
        std::string("Alt+E \"c\" \"WALK\" Enter \"Walk Stores\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc"), invoice,
        std::string("Alt+D \"i\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc")}) {
    const testrun::Result typed = Keys(script);
    ASSERT_EQ(typed.exitCode, 0) << script << "\n" << typed.err;
    const std::vector<TagBiPoHeader> invoices = All<TagBiPoHeader>("ZORINHD.DB");
    if (invoices.empty()) continue;
    ASSERT_EQ(invoices.size(), 1u) << typed.out;
    EXPECT_DOUBLE_EQ(invoices[0].total, 0) << typed.out;
    EXPECT_EQ(invoices[0].glTranKey, 0) << typed.out;
    EXPECT_BOOKS_AGREE(company_);
  }
  const std::vector<TagBiPoDetail> lines = All<TagBiPoDetail>("ZORINDT.DB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].QtyBackOrdered, 1);
  const testrun::Result r = Keys("Alt+F \"u\" \"A\" Tab \"V\" F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("had no lines"), std::string::npos) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace fileutilitiestest
