// Checks and deposits through commands 211 and 210, headless: a check that
// pays a vendor's invoice saved with its register entry and GL transaction,
// the numbers the header refuses, deletion by kind, and a save that fails
// half-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_keys.h"
#include "cash_screen_company.h"
#include "corefiles.h"
#include "formtextout.h"
#include "ledger/cash_lines.h"
#include "ledger/cash_tran_screen.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "progcopy.h"
#include "run.h"
#include "panelkit/sysquery.h"
#include "posting/openitems/oiheader.h"
#include "records/audit_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "slip_link_fixture.h"
#include "zormenu.h"

namespace cashscreentest {

using cashposttest::Trim;

class CashScreen : public cashposttest::CashScreenCompany {
 protected:
  // A transaction of a ledger payee with one 40.00 line to 6000, typed and
  // saved: a check written by hand or by computer, or a deposit. Its number.
  std::string Distributed(char kind, char mode) {
    const bool deposit = kind == kCashKindDeposit;
    const std::string script = cashkeys::Distributed(kind, mode);
    const size_t before = Headers().size();
    ScreenRecorder keys(script);
    Run(deposit ? kCmdDeposits : kCmdChecks);
    const std::vector<TagCashHeader> headers = Headers();
    EXPECT_EQ(headers.size(), before + 1) << keys.All();
    if (headers.size() != before + 1) return "";
    EXPECT_DOUBLE_EQ(headers.back().amount, 40) << keys.All();
    EXPECT_EQ(LinesOf(headers.back()).size(), 1u) << keys.All();
    const std::string number = Trim(headers.back().transNumber);
    return number.substr(number.find_first_not_of(' '));
  }
  const TagCheckRegister* RegisterEntry(int32_t key) {
    register_ = All<TagCheckRegister>(kCheckRegFile);
    for (const TagCheckRegister& r : register_)
      if (r.tranKey == key) return &r;
    return nullptr;
  }
  // A GL transaction of the key that is not marked deleted.
  bool GLTransaction(int32_t key) {
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (g.tranKey == key) return g.deletedFlag != 'Y';
    return false;
  }
  std::vector<TagCheckRegister> register_;
  // What a save or deletion touches, as bytes.
  std::vector<std::string> Snapshot() {
    return {Bytes<TagCashHeader>(kCashHeaderFile), Bytes<TagCashDetail>(kCashLineFile),
            Bytes<TagCheckRegister>(kCheckRegFile), Bytes<AuditEntry>(kAuditFile),
            Bytes<TagGLHeader>(kGLHeaderFile),      Bytes<TagLedgerDetail>(kGLLineFile),
            Bytes<TagOpenInvoice>(kOIFilePayables)};
  }
  // A new manual check to the vendor for the amount, into its lines.
  static std::string NewCheck(const char* vendor, const char* amount) {
    return std::string("Enter Enter Enter Enter \"1044\" Enter Enter \"") + vendor +
           "\" Enter Enter Enter Enter Enter Enter Enter Enter \"" + amount + "\" Enter \"R1\" Enter ";
  }
};

TEST_F(CashScreen, LeavingTheHeaderReservesTheNumberAndWritesTheCheckWithItsLine) {
  Invoice(kOIFilePayables, "V1", "INV1", 100, 2);
  const uint32_t before = Counter();
  // The number field left blank only peeks at the counter.
  {
    ScreenRecorder keys("Enter Esc Enter");
    Run(kCmdChecks);
    EXPECT_EQ(Counter(), before) << keys.All();
    EXPECT_TRUE(Headers().empty());
  }
  // The files as the lines wait for a key; the save fails here, so the
  // check is never saved and goes when the keys run out (the ledger is on).
  std::vector<TagCashHeader> headers;
  std::vector<TagCashDetail> lines;
  const std::string items = Bytes<TagOpenInvoice>(kOIFilePayables);
  FormProbe keys(NewCheck("V1", "98") + "F7 F10 Esc");
  keys.probe = [&](int, TagForm* form) {
    if (form->currentSlot == 0) return;
    headers = Headers();
    lines = Lines();
  };
  Run(kCmdChecks);
  EXPECT_EQ(Counter(), before + 1) << "leaving the header reserves the number";
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  const TagCashHeader& h = headers[0];
  EXPECT_EQ(h.kind, kCashKindCheck);
  EXPECT_EQ(h.source, kCashSourcePayables);
  EXPECT_DOUBLE_EQ(h.amount, 98);
  ASSERT_EQ(lines.size(), 1u) << keys.All();
  EXPECT_DOUBLE_EQ(lines[0].amount, 98);
  EXPECT_DOUBLE_EQ(lines[0].discount, 2);
  EXPECT_TRUE(Headers().empty()) << keys.All();
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Bytes<TagOpenInvoice>(kOIFilePayables), items) << "the payment it applied is taken back";
  EXPECT_BOOKS_AGREE(dir_);
}

// The payee's name and address follow the payee typed. Once the header is
// written and invoices applied, the payee stays: back up the header the
// cursor passes over it, and the check is saved to the payee it pays.
TEST_F(CashScreen, ThePayeeBringsItsNameAndStaysOnceItsInvoicesAreApplied) {
  Invoice(kOIFilePayables, "V1", "INV1", 100, 0);
  Invoice(kOIFilePayables, "V2", "INV2", 50, 0);
  bool inLines = false;
  std::vector<int> headerAfterLines;
  FormProbe keys(std::string("Enter Enter Enter Enter \"1044\" Enter Enter \"V1\" Enter Up \"V2\" Enter ") +
                 "Enter Enter Enter Enter Enter Enter Enter \"50\" Enter \"R1\" Enter F7 " +
                 "Up Up Up Up Up Up Up Up Up Up Up Up Up Up F10 Esc");
  keys.probe = [&](int, TagForm* form) {
    if (form->currentSlot != 0) inLines = true;
    else if (inLines) headerAfterLines.push_back(PkFieldCurrent(form));
  };
  Run(kCmdChecks);
  EXPECT_FALSE(headerAfterLines.empty()) << keys.All();
  for (int field : headerAfterLines) {
    EXPECT_NE(field, kCashFieldPayee);
    EXPECT_NE(field, kCashFieldPayeeType);
  }
  const std::vector<TagCashHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  EXPECT_EQ(Trim(headers[0].custVendCode), "V2");
  EXPECT_EQ(Trim(headers[0].payee.name), "V2") << "the name follows the payee";
  const std::vector<TagCashDetail> lines = Lines();
  ASSERT_EQ(lines.size(), 1u) << keys.All();
  EXPECT_EQ(Trim(lines[0].invoiceNumber), "INV2");
  EXPECT_DOUBLE_EQ(lines[0].amount, 50);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashScreen, F10SavesTheCheckWithItsRegisterEntryAndLedger) {
  SecurityOn();
  Invoice(kOIFilePayables, "V2", "INV1", 100, 2);
  ScreenRecorder keys(NewCheck("V2", "98") + "F7 F10 Esc");
  Run(kCmdChecks);
  const std::vector<TagCashHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  const TagCashHeader& h = headers[0];
  EXPECT_DOUBLE_EQ(h.discount, 2) << keys.All();
  ASSERT_NE(h.regTranKey, 0) << "the register entry's key is on the header";
  ASSERT_NE(h.glTranKey, 0) << "the GL transaction's key is on the header";
  bool reg = false;
  for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile)) reg = reg || r.tranKey == h.regTranKey;
  EXPECT_TRUE(reg);
  bool gl = false;
  for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile)) gl = gl || g.tranKey == h.glTranKey;
  EXPECT_TRUE(gl);
  const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
  ASSERT_FALSE(audit.empty());
  EXPECT_EQ(audit.back().entity, 23);
  EXPECT_BOOKS_AGREE(dir_);
}

// F10 typed on the header, past the lines' own check, refuses lines that do
// not come to the amount: the check went on file crediting the bank alone.
TEST_F(CashScreen, F10FromTheHeaderRefusesLinesThatDoNotComeToTheAmount) {
  ScreenRecorder keys(
      "Enter Enter \"M\" Enter Enter \"1044\" Enter \"G\" Enter Enter \"Walk-in\" Enter Enter Enter Enter Enter "
      "Enter Enter \"80\" Enter \"R1\" Enter \"6000\" Enter Up Shift+Tab*5 F10");
  Run(kCmdChecks);
  EXPECT_TRUE(keys.SawMessage(2731)) << keys.All();
  for (const TagCashHeader& h : Headers()) EXPECT_EQ(h.glTranKey, 0) << keys.All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty()) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

// F6 on a saved transaction: the header stays marked "DELETED", its lines
// and GL transaction go, and its register entry goes, or stays as a void
// check where a check may have left the building.
TEST_F(CashScreen, F6DeletesTheTransactionWithItsLinesAndRegisterEntryByKind) {
  SecurityOn();
  const struct {
    const char* name;
    char kind, mode;
    bool registerKept;
  } cases[] = {
      {"an unprinted computer check", kCashKindCheck, kCashModeComputer, false},
      {"a manual check", kCashKindCheck, kCashModeManual, true},
      {"a deposit", kCashKindDeposit, kCashModeDeposit, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t command = c.kind == kCashKindDeposit ? kCmdDeposits : kCmdChecks;
    const std::string number = Distributed(c.kind, c.mode);
    ASSERT_EQ(number, std::to_string(++n));
    const TagCashHeader saved = HeaderOf(number.c_str());
    ASSERT_NE(saved.regTranKey, 0);
    ASSERT_NE(saved.glTranKey, 0);
    ASSERT_TRUE(GLTransaction(saved.glTranKey));
    ScreenRecorder keys("F6 Enter Esc");
    Run(command, number);
    const TagCashHeader gone = HeaderOf(number.c_str());
    EXPECT_TRUE(keys.SawMessage(1229)) << keys.All();
    EXPECT_EQ(Trim(gone.reference), "DELETED") << keys.All();
    EXPECT_EQ(gone.deleted, 'Y');
    EXPECT_EQ(gone.glTranKey, 0);
    EXPECT_FALSE(GLTransaction(saved.glTranKey));
    EXPECT_TRUE(LinesOf(gone).empty());
    const TagCheckRegister* entry = RegisterEntry(saved.regTranKey);
    EXPECT_EQ(entry != nullptr, c.registerKept);
    EXPECT_EQ(gone.regTranKey != 0, c.registerKept);
    if (entry) {
      EXPECT_EQ(entry->typeLetter, kCheckRegTypeVoid);
    }
    const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
    ASSERT_FALSE(audit.empty());
    EXPECT_EQ(audit.back().changeType, 4);
    EXPECT_EQ(audit.back().entity, c.kind == kCashKindDeposit ? 21 : 23);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// A check paying three invoices, saved; then a save whose GL write fails and
// a deletion whose third line fails: each leaves every file as it was. The
// deletion then done gives the invoices back as they were.
TEST_F(CashScreen, AFailedSaveOrDeletionLeavesEverythingAsItWas) {
  for (const char* invoice : {"INV1", "INV2", "INV3"}) Invoice(kOIFilePayables, "V2", invoice, 100, 0);
  const std::string items = Bytes<TagOpenInvoice>(kOIFilePayables);
  {
    ScreenRecorder keys(NewCheck("V2", "300") + "F7 Down F7 Down F7 F10 Esc");
    Run(kCmdChecks);
    ASSERT_EQ(Lines().size(), 3u) << keys.All();
    ASSERT_NE(Headers()[0].glTranKey, 0) << keys.All();
  }
  const std::string number = Trim(Headers()[0].transNumber);
  const std::vector<std::string> before = Snapshot();
  const struct {
    const char* name;
    const char* file;
    std::string keys;
  } cases[] = {
      {"the save's GL write", "ZORGLTH.DB", "F10"},
      {"the deletion's third line", "ZORCHTD.DB", "F6 Enter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NxFaultSet(c.file, nx::kFaultWrite, c.file[5] == 'C' ? 3 : 1, nx::kDiskFull);
    ScreenRecorder keys(c.keys);
    Run(kCmdChecks, number);
    NxFaultClear();
    EXPECT_TRUE(keys.SawMessage(6801)) << keys.All();
    const std::vector<std::string> after = Snapshot();
    const char* names[] = {"headers", "lines", "register", "audit", "GL headers", "GL lines", "open items"};
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << names[i];
  }
  ScreenRecorder keys("F6 Enter Esc");
  Run(kCmdChecks, number);
  EXPECT_TRUE(Lines().empty()) << keys.All();
  EXPECT_EQ(Bytes<TagOpenInvoice>(kOIFilePayables), items);
  EXPECT_BOOKS_AGREE(dir_);
}

// Security is on and the audit trail is lost: a check or deposit cannot be
// audited, so its save or deletion writes nothing, the one report names the
// audit trail (not the cash file), and the screen says nothing was saved.
TEST_F(CashScreen, WithTheAuditTrailGoneSavesAndDeletionsAreRefusedNamingOnlyIt) {
  SecurityOn();
  Invoice(kOIFilePayables, "V2", "INV1", 100, 0);
  {
    ScreenRecorder keys(NewCheck("V2", "100") + "F7 F10 Esc");
    Run(kCmdChecks);
    ASSERT_EQ(Lines().size(), 1u) << keys.All();
  }
  const std::string check = NumberOf(Headers()[0]);
  const std::string deposit = Distributed(kCashKindDeposit, kCashModeDeposit);
  auto files = [&] {
    return std::vector<std::string>{Bytes<TagCashHeader>(kCashHeaderFile), Bytes<TagCashDetail>(kCashLineFile),
                                    Bytes<TagCheckRegister>(kCheckRegFile), Bytes<TagGLHeader>(kGLHeaderFile),
                                    Bytes<TagLedgerDetail>(kGLLineFile),    Bytes<TagOpenInvoice>(kOIFilePayables)};
  };
  const std::vector<std::string> before = files();
  AuditFileRemove();
  const struct {
    const char* name;
    int32_t command;
    std::string number;
    const char* keys;
  } cases[] = {
      {"check saved", kCmdChecks, check, "F10"},
      {"check deleted", kCmdChecks, check, "F6 Enter"},
      {"deposit saved", kCmdDeposits, deposit, "F10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportsAfter keys("", c.keys);
    Run(c.command, c.number);
    EXPECT_EQ(ReportsNamed(), " status 12 on ZORAULG.DB") << keys.All();
    EXPECT_TRUE(keys.SawMessage(6801)) << keys.All();
    EXPECT_EQ(files(), before);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// The number field opens only an unposted, undeleted transaction of the
// screen's own kind; what it refuses leaves the field blank for the next.
TEST_F(CashScreen, TheNumberFieldRefusesOtherKindsDeletedAndUnknownNumbers) {
  // Deposit 1, and check 2 saved and deleted.
  ASSERT_EQ(Distributed(kCashKindDeposit, kCashModeDeposit), "1");
  ASSERT_EQ(Distributed(kCashKindCheck, kCashModeManual), "2");
  {
    ScreenRecorder keys("F6 Enter Esc");
    Run(kCmdChecks, "2");
    ASSERT_EQ(HeaderOf("2").deleted, 'Y') << keys.All();
  }
  const struct {
    const char* number;
    int message;
  } cases[] = {{"1", 313}, {"2", 255}, {"7", 6803}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    ScreenRecorder keys(std::string("\"") + c.number + "\" Enter Esc");
    Run(kCmdChecks);
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
  }
  EXPECT_EQ(Headers().size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

// A vendor kept on the cash method is paid by distribution: source 'G' and
// the ledger lines' columns.
TEST_F(CashScreen, AVendorOnTheCashMethodIsPaidThroughLedgerLines) {
  Party(kVendorFile, "V3", "2010", nullptr, kBalanceCash);
  std::vector<TagCashHeader> headers;
  FormProbe keys(NewCheck("V3", "50") + "Esc");
  keys.probe = [&](int, TagForm* form) {
    if (form->currentSlot != 0) headers = Headers();
  };
  Run(kCmdChecks);
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  EXPECT_EQ(headers[0].source, kCashSourceGL);
  EXPECT_TRUE(keys.Saw("Account    Description")) << keys.All();
  EXPECT_TRUE(keys.SawMessage(275)) << "a written header is ended by F10 or F6";
  EXPECT_BOOKS_AGREE(dir_);
}

// Esc on a number not yet used asks first; No keeps the screen.
TEST_F(CashScreen, EscWithANumberAsksBeforeLeaving) {
  ScreenRecorder keys("\"7\" Esc Enter Esc Left Enter");
  Run(kCmdChecks);
  std::vector<std::string> lines;
  ASSERT_EQ(PkMessageLines(1053, &lines), 0);
  // Asked twice: the No answered with one key, the Yes with two.
  EXPECT_EQ(keys.Count(lines[0]), 3) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

// A posted check opened by its launch number shows its lines locked: F6
// deletes nothing, F10 writes nothing.
TEST_F(CashScreen, APostedCheckOpensWithItsLinesLocked) {
  const std::string number = Distributed(kCashKindCheck, kCashModeManual);
  ASSERT_EQ(RunPost(), 0);
  ASSERT_EQ(HeaderOf(number.c_str()).posted, 'Y');
  const std::vector<std::string> before = Snapshot();
  ScreenRecorder keys("F6 Enter F10 Esc");
  Run(kCmdChecks, number);
  EXPECT_TRUE(keys.Saw(" Posted")) << keys.All();
  EXPECT_FALSE(keys.SawMessage(1229));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_BOOKS_AGREE(dir_);
}

// With the link on, a check shows its slip choice: a ledger-distributed
// check with Create makes its slip as the header is written; a check that
// pays invoices cannot ask for one; with posting at once Create is refused.
TEST_F(CashScreen, TheTimeBillingSlipChoiceOfACheck) {
  static const ChrolinkTable table = SlipLink::Table();
  const ChrolinkTable* before = ChrolinkTableSet(&table);
  Party(kVendorFile, "V3", "2010", nullptr, kBalanceCash);
  Invoice(kOIFilePayables, "V1", "INV1", 100, 0);
  const struct {
    int active;
    const char* vendor;
    const char* choice;  // keys on the slip choice, when it takes the cursor
    char postAtOnce;
    std::vector<int> ops;
  } cases[] = {
      {0, "V3", "", 'N', {}},
      {1, "V3", "\"C\" Enter ", 'N', {22}},
      {1, "V3", "Enter ", 'N', {}},
      {1, "V1", "", 'N', {}},
      {1, "V3", "\"C\" Enter Enter ", 'Y', {}},  // the second Enter closes the message
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    SlipLink::active = c.active;
    SlipLink::ops.clear();
    Option(kSysOptCashPostAtOnce, c.postAtOnce);
    ScreenRecorder keys(std::string("Enter Enter Enter Enter \"1044\" Enter Enter \"") + c.vendor +
                        "\" Enter Enter Enter Enter Enter Enter Enter Enter \"50\" Enter " + c.choice +
                        "\"R1\" Enter Esc");
    Run(kCmdChecks);
    EXPECT_EQ(keys.Saw("Chronotab Link:"), c.active != 0) << keys.All();
    // The first slip written is the header's; a header the input left unsaved
    // is taken back after it, with its slip.
    const std::vector<int> first(SlipLink::ops.begin(), SlipLink::ops.begin() + std::min<size_t>(1, SlipLink::ops.size()));
    EXPECT_EQ(first, c.ops) << keys.All();
    EXPECT_EQ(keys.SawMessage(6807), c.postAtOnce == 'Y') << keys.All();
  }
  Option(kSysOptCashPostAtOnce, 'N');
  SlipLink::active = 0;  // a later test's typing must not find the link on
  ChrolinkTableSet(before);
  EXPECT_BOOKS_AGREE(dir_);
}

// Posting at once (option 19): F10 posts a manual check, while a computer
// check waits for its print.
TEST_F(CashScreen, PostingAtOnceWaitsForAComputerChecksPrint) {
  Option(kSysOptCashPostAtOnce, 'Y');
  const struct {
    const char* number;
    char mode, posted;
  } cases[] = {{"1", kCashModeManual, 'Y'}, {"2", kCashModeComputer, 'N'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(Distributed(kCashKindCheck, c.mode), c.number);
    const TagCashHeader h = HeaderOf(c.number);
    EXPECT_NE(h.regTranKey, 0);
    EXPECT_EQ(h.posted, c.posted);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// A new deposit proposes the account's next deposit number; closing the
// screen moves it on only when a deposit took it.
TEST_F(CashScreen, TheDepositNumberMovesOnOnlyWhenADepositTookIt) {
  Party(kCustomerFile, "C3", "1210");
  Invoice(kOIFileReceivables, "C1", "INV1", 50, 0);
  Invoice(kOIFileReceivables, "C3", "INV2", 50, 0);
  auto next = [this] {
    char key[kAcctNumberChars + 1];
    return ReadBack<TagAccount>(kAcctFile, AcctNumberPut(key, "1000"), kAcctNumberChars).nextTransNumber;
  };
  BankNumbers("1000", 500, 1);
  const struct {
    const char* name;
    const char* checkNumber;
    const char* customer;
    int32_t after;
  } cases[] = {{"the proposed number", "", "C1", 501}, {"a number of its own", "\"77\" ", "C3", 501}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRecorder keys(std::string("Enter Enter Enter ") + c.checkNumber +
                        "Enter Enter \"" + c.customer + "\" Enter Enter Enter Enter Enter Enter Enter Enter Enter \"50\" Enter "
                        "\"R\" Enter F7 F10 Esc");
    Run(kCmdDeposits);
    EXPECT_EQ(next(), c.after);
    EXPECT_FALSE(keys.SawMessage(6801)) << keys.All();
  }
  const std::vector<TagCashHeader> deposits = Headers();
  ASSERT_EQ(deposits.size(), 2u);
  EXPECT_EQ(std::string(deposits[0].checkNumber), "     500");
  EXPECT_EQ(std::string(deposits[1].checkNumber), "      77");
  EXPECT_NE(deposits[0].regTranKey, 0);
  EXPECT_NE(deposits[1].regTranKey, 0);
  EXPECT_BOOKS_AGREE(dir_);
}

// Shift+F7 saves the deposit and prints its receipt on the company's
// receipt form (File > New put it in the company's folder).
TEST_F(CashScreen, ShiftF7PrintsTheDepositsReceipt) {
  ASSERT_TRUE(std::filesystem::exists(std::string(DataPath()) + "/PLAINRCT.FMT"));
  const std::string printed = std::string(DataPath()) + "/receipt.txt";
  formtextout::TextOutput output(printed);
  Invoice(kOIFileReceivables, "C1", "INV1", 50, 0);
  ScreenRecorder keys("Enter Enter Enter Enter Enter \"C1\" Enter Enter Enter Enter Enter Enter Enter Enter "
                      "Enter \"50\" Enter \"R\" Enter F7 Shift+F7 Esc");
  Run(kCmdDeposits);
  ASSERT_EQ(Headers().size(), 1u) << keys.All();
  EXPECT_FALSE(keys.Saw("not available yet")) << keys.All();
  const std::string text = formtextout::ReadAll(printed);
  const size_t number = text.find("RECEIPT No.");
  ASSERT_NE(number, std::string::npos) << text;
  std::string deposit = Trim(Headers()[0].checkNumber);
  deposit.erase(0, deposit.find_first_not_of(' '));
  EXPECT_EQ(text.substr(number, text.find('\n', number) - number).find(deposit), text.find_first_not_of(' ', number + 11) - number) << text;
  EXPECT_NE(text.find("INV1"), std::string::npos) << text;
  EXPECT_NE(text.find("50.00"), std::string::npos) << text;
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace cashscreentest

namespace cashscreentest {

// Two deposits from the same customer in one run of the screen: each shows
// every open invoice as soon as its lines are reached, and the second pays
// what the first left.
TEST_F(CashScreen, ASecondDepositInTheSameRunListsWhatTheFirstLeft) {
  Invoice(kOIFileReceivables, "C1", "INV1", 50, 0);
  Invoice(kOIFileReceivables, "C1", "INV2", 60, 0);
  const std::string deposit = "Enter Enter Enter Enter Enter \"C1\" Enter Enter Enter Enter Enter Enter Enter Enter "
                              "Enter \"50\" Enter \"R\" Enter ";
  ScreenRecorder keys(deposit + "F7 F10 " + deposit + "Down F7 F10 Esc");
  Run(kCmdDeposits);
  ASSERT_EQ(Headers().size(), 2u) << keys.All();
  std::vector<std::string> paid;
  for (const TagCashDetail& l : Lines()) paid.push_back(Trim(l.invoiceNumber));
  EXPECT_EQ(paid, (std::vector<std::string>{"INV1", "INV2"})) << keys.All();
  // The lines' first screens, before the cursor moved down.
  int shown = 0;
  for (const std::string& screen : keys.Seen()) {
    if (screen.find("INV1       03/01/24") == std::string::npos) continue;
    EXPECT_NE(screen.find("INV2       03/01/24                    60.00"), std::string::npos) << screen;
    if (++shown == 1) break;
  }
  EXPECT_EQ(shown, 1) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace cashscreentest

namespace cashscreentest {

// F5 fills the bank account and the payee from their lists, and the check
// is written to what was chosen.
TEST_F(CashScreen, TheAccountAndThePayeeComeFromTheirLists) {
  Invoice(kOIFilePayables, "V2", "INV1", 100, 2);
  ScreenRecorder keys(
      "Enter Enter Enter F5 Enter \"1044\" Enter Enter \"V2\" F5 Enter Enter Enter Enter Enter Enter Enter Enter "
      "\"98\" Enter \"R1\" Enter F7 F10 Esc");
  Run(kCmdChecks);
  const std::vector<TagCashHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  EXPECT_EQ(Trim(headers[0].custVendCode), "V2");
  EXPECT_EQ(Trim(headers[0].bankAccount), "1000");
  EXPECT_EQ(Lines().size(), 1u) << keys.All();
  EXPECT_NE(headers[0].glTranKey, 0) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

// The header's other keys: the account's balance, and a note that needs a
// number first.
TEST_F(CashScreen, ShiftF3ShowsTheBalanceAndAltNWantsANumber) {
  {
    ScreenRecorder keys("Enter Enter Enter Shift+F3 Esc Esc Enter");
    Run(kCmdChecks);
    EXPECT_TRUE(keys.Saw("Cash Account On-Line Balance")) << keys.All();
  }
  ScreenRecorder keys("Alt+N Enter Esc");
  Run(kCmdChecks);
  EXPECT_TRUE(keys.SawMessage(6805)) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace cashscreentest

namespace cashscreentest {

// Computer mode chosen after a check number was typed blanks the number;
// the amount then follows what the lines pay.
TEST_F(CashScreen, ComputerModeClearsTheCheckNumberAndTheAmountFollowsTheLines) {
  Invoice(kOIFilePayables, "V2", "INV1", 100, 2);
  ScreenRecorder keys("Enter Enter Enter Enter \"1044\" Enter Up Up Up \"C\" Enter Enter Enter \"V2\" Enter "
                      "Enter Enter Enter Enter Enter Enter Enter \"R1\" Enter F7 F10 Esc");
  Run(kCmdChecks);
  const std::vector<TagCashHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  EXPECT_EQ(headers[0].checkMode, kCashModeComputer);
  EXPECT_EQ(Trim(headers[0].checkNumber), "") << keys.All();
  ASSERT_EQ(Lines().size(), 1u) << keys.All();
  EXPECT_DOUBLE_EQ(Lines()[0].amount, 98);
  EXPECT_DOUBLE_EQ(headers[0].amount, 98) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

// A check opened by its launch number goes past its header unchecked: an
// amount of 0 on file is refused there and nothing is written.
TEST_F(CashScreen, LeavingTheHeaderChecksTheAmountALaunchSkipped) {
  skipBooks_ = true;  // an older file's check of 0 with no ledger transaction
  // No screen leaves a manual check of 0 (the header refuses it): one from
  // older files, converted, without a ledger transaction, so the books are
  // not checked.
  Put(Cash("3", kCashModeManual, kCashPayeeGL, kCashSourceGL, "", 0, 0), {});
  const std::vector<std::string> before = Snapshot();
  ScreenRecorder keys("Esc Left Enter");
  Run(kCmdChecks, "3");
  EXPECT_TRUE(keys.SawMessage(6802)) << keys.All();
  EXPECT_EQ(Snapshot(), before);
}

// The header this screen holds once its header was left: another station
// can neither lock it nor write it until the save.
TEST_F(CashScreen, AnotherStationCannotWriteAHeaderTheScreenHolds) {
  const std::string number = Distributed(kCashKindCheck, kCashModeManual);
  ASSERT_FALSE(number.empty());
  const std::string path = FilePath(kCashHeaderFile);
  const std::string stored = cashposttest::Number(number.c_str());
  int peer = -1;
  HookRecorder keys("F10 Esc");
  keys.hookAt = 1;
  keys.hook = [&] {
    Peer other([path, stored](Peer&) {
      FileHandle h;
      PEER_CHECK(h.OpenPath(path.c_str()) == 0);
      CashTranKey key = CashTranKeyMake(nullptr, stored.c_str());
      TagCashHeader r{};
      PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), &key, &r, sizeof r) != nx::kOk);
      PEER_CHECK(NxRead(nx::kOpGetEqual, h.get(), &key, &r, sizeof r) == nx::kOk);
      // A write as any program tries it: refused while the screen holds it.
      std::strcpy(r.memo, "other station");
      PEER_CHECK(NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r) != nx::kOk);
      return 0;
    });
    peer = other.Join();
  };
  Run(kCmdChecks, number);
  EXPECT_EQ(peer, 0) << keys.All();
  const TagCashHeader h = HeaderOf(number.c_str());
  EXPECT_NE(Trim(h.memo), "other station");
  EXPECT_NE(h.regTranKey, 0) << "the screen's own save went through";
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace cashscreentest

namespace cashscreentest {

class RecurringChecks : public CashScreen {
 protected:
  void SetUp() override {
    CashScreen::SetUp();
    if (HasFatalFailure()) return;
    Create({kRecurCashHeaderFile, kRecurCashLineFile});
  }
  std::vector<TagCashHeader> Patterns() { return All<TagCashHeader>(kRecurCashHeaderFile); }
  std::vector<TagCashDetail> PatternLines() { return All<TagCashDetail>(kRecurCashLineFile); }
};

// A pattern of two ledger lines, written under its code and sequence and
// nowhere else; opened again by them, it shows what was kept, and F6 takes
// it away with its lines.
TEST_F(RecurringChecks, APatternSavedWithTwoLinesOpensAgainByCodeAndSequence) {
  const uint32_t counter = Counter();
  // The set-up's typed codes and parties have theirs.
  const size_t audited = All<AuditEntry>(kAuditFile).size();
  {
    ScreenRecorder keys("\"R1\" Enter \"1\" Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter \"Rent\" Enter "
                        "\"REF\" Enter \"6000\" Tab Tab \"30\" Enter Enter Enter \"6100\" Tab Tab \"20\" Enter Enter "
                        "Enter F10 Esc");
    Run(kCmdRecurringChecks);
    const std::vector<TagCashHeader> patterns = Patterns();
    ASSERT_EQ(patterns.size(), 1u) << keys.All();
    const TagCashHeader& p = patterns[0];
    EXPECT_EQ(std::string(p.recurCode), "R1");
    EXPECT_EQ(std::string(p.transNumber), "         1");
    EXPECT_EQ(p.kind, kCashKindRecurring);
    EXPECT_EQ(p.checkMode, kCashModeComputer);
    EXPECT_EQ(p.source, kCashSourceGL);
    EXPECT_EQ(Trim(p.memo), "Rent");
    EXPECT_DOUBLE_EQ(p.amount, 50) << "a computer check's amount follows its lines";
    const std::vector<TagCashDetail> lines = PatternLines();
    ASSERT_EQ(lines.size(), 2u) << keys.All();
    for (const TagCashDetail& l : lines) EXPECT_TRUE(CashLineOfHeader(l, p));
    EXPECT_EQ(p.glTranKey, 0);
    EXPECT_EQ(p.regTranKey, 0);
  }
  // Patterns are never posted: no transaction number, audit entry, register
  // entry or GL transaction.
  EXPECT_EQ(Counter(), counter);
  EXPECT_TRUE(Headers().empty());
  EXPECT_EQ(All<AuditEntry>(kAuditFile).size(), audited);
  EXPECT_TRUE(All<TagCheckRegister>(kCheckRegFile).empty());
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());

  ScreenRecorder keys("\"R1\" Enter \"1\" Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter F6 Enter Esc");
  Run(kCmdRecurringChecks);
  EXPECT_TRUE(keys.Saw("Rent")) << keys.All();
  EXPECT_TRUE(keys.Saw("6100")) << "the lines reached" << keys.All();
  EXPECT_TRUE(keys.SawMessage(1229));
  EXPECT_TRUE(Patterns().empty()) << keys.All();
  EXPECT_TRUE(PatternLines().empty());
  EXPECT_EQ(All<AuditEntry>(kAuditFile).size(), audited);
  EXPECT_BOOKS_AGREE(dir_);
}

// The header refuses a pattern without its code or sequence, and a payee
// whose balance is kept on open invoices; nothing is written.
TEST_F(RecurringChecks, TheHeaderWantsCodeSequenceAndACashMethodPayee) {
  const struct {
    const char* name;
    const char* keys;
    int message;
  } cases[] = {
      {"no code", "Enter Esc", 55},
      {"no sequence", "\"R1\" Enter Enter Esc Left Enter", 49},
      {"a customer on open items", "\"R2\" Enter \"1\" Enter Enter \"C\" Enter \"C1\" Enter Esc Left Enter", 495},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRecorder keys(c.keys);
    Run(kCmdRecurringChecks);
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
  }
  EXPECT_TRUE(Patterns().empty());
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace cashscreentest

namespace cashscreentest {

// The ledger off: a new deposit stays when its input ends, to be finished.
class CashScreenLedgerOff : public cashposttest::CashScreenCompany {
 protected:
  CashScreenLedgerOff() : CashScreenCompany(Setup{false, false}) {}
  // A deposit of 40.00 from a ledger payee: its header, then its one line.
  static std::string Header() {
    const std::string full = cashkeys::Distributed(kCashKindDeposit, kCashModeManual);
    return full.substr(0, full.find("\"6000\""));
  }
  static std::string Line() { return "\"6000\" Enter Enter \"40\" Enter Enter Enter "; }
};

// Putting the ledger on line makes a ledger transaction of every unposted
// transaction: a deposit whose header was left and whose lines were never
// typed would book one side alone. The switch is refused, naming it, and
// nothing is written.
TEST_F(CashScreenLedgerOff, ADepositLeftWithoutItsLinesKeepsTheLedgerOff) {
  {
    ScreenRecorder keys(Header());
    Run(kCmdDeposits);
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
    ASSERT_TRUE(Lines().empty()) << keys.All();
  }
  {
    fieldtypist::Typist keys({{syspreftyped::OptionField(kSysOptGLOnLine), "\"Y\" Enter"}}, "F10 Enter Enter Esc");
    EditSystemPref();
    EXPECT_TRUE(keys.Saw("come to 0.00, not to its amount 40.00.")) << keys.All();
  }
  EXPECT_FALSE(syspreftyped::IsYes(syspreftyped::Stored().options[kSysOptGLOnLine]));
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// Another station puts the ledger on line as a deposit is begun here: the
// screen took the switch as off when it opened, yet when its input ends the
// deposit goes whole, as a new one does with the ledger on, rather than stay
// a transaction with no ledger transaction in a ledger kept on line.
TEST_F(CashScreenLedgerOff, ADepositBegunAsAnotherStationPutsTheLedgerOnLineGoesWhenItsInputEnds) {
  HookRecorder keys(Header() + Line());
  keys.hookAt = 1;
  int peer = -1;
  keys.hook = [&] {
    Peer other([](Peer&) {
      syspreftyped::Change({{kSysOptGLOnLine, 'Y'}});
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
    peer = other.Join();
  };
  Run(kCmdDeposits);
  EXPECT_EQ(peer, 0) << keys.All();
  ASSERT_TRUE(syspreftyped::IsYes(syspreftyped::Stored().options[kSysOptGLOnLine]));
  EXPECT_TRUE(Headers().empty()) << keys.All();
  EXPECT_TRUE(Lines().empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// A typist that lets a test act at every poll for a key a job makes between
// its steps.
class PollTypist : public fieldtypist::Typist {
 public:
  using Typist::Typist;
  bool KeyWaiting() override {
    if (poll && !NxInWriteTransaction()) poll();
    return false;
  }
  std::function<void()> poll;
};

// Another station moves a deposit to another day whenever this station
// pauses, each step of the verify that puts the ledger on line among them:
// a move saved after the verify had made the deposit's ledger transaction,
// and before the switch was stored, was saved by the switch as off and left
// the ledger transaction on the day the verify saw.
TEST_F(CashScreenLedgerOff, ADepositMovedAsTheLedgerGoesOnLineTakesItsLedgerTransactionAlong) {
  {
    ScreenRecorder keys(cashkeys::Distributed(kCashKindDeposit, kCashModeManual));
    Run(kCmdDeposits);
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
  }
  // The other station runs the program from a folder of its own.
  const progcopy::Station station;
  ASSERT_FALSE(station.Prog().empty());
  const std::string prog = station.Prog();
  PollTypist keys({{syspreftyped::OptionField(kSysOptGLOnLine), "\"Y\" Enter"}}, "F10 Enter");
  int polls = 0;
  int32_t moved = 0;
  keys.poll = [&] {
    const int day = 1 + ++polls % 28;
    char typed[16];
    std::snprintf(typed, sizeof typed, "03%02d24", day);
    const testrun::Result r = testrun::Run(
        {prog + "/vantrel", "--keys", std::string("Alt+T Down*5 Enter \"1\" Enter \"") + typed + "\" Enter*15 F10 Esc",
         dir_});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    moved = 20240300 + day;
  };
  EditSystemPref();
  ASSERT_TRUE(syspreftyped::IsYes(syspreftyped::Stored().options[kSysOptGLOnLine])) << keys.All();
  const TagCashHeader deposit = Headers().front();
  ASSERT_EQ(deposit.transDate, moved) << "the other station's last move";
  bool found = false;
  for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
    if (g.tranKey == deposit.glTranKey && g.deletedFlag != 'Y') {
      found = true;
      EXPECT_EQ(g.transDate, deposit.transDate);
    }
  EXPECT_TRUE(found);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace cashscreentest
