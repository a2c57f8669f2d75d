// The transaction and document lists over real files: the documents typed
// on their windows in a company made by File > New.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bookscheck.h"
#include "../../trans/docs/doc_keys.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "fieldtypist.h"
#include "lookupfolder.h"
#include "memberbytes.h"
#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "lookups/flytrans.h"
#include "panelkit/resources.h"
#include "posting/register/checkreg.h"
#include "records/account_record.h"
#include "records/assembly_record.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/prodtran_record.h"
#include "records/recpay_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "transmenu.h"
#include "ledger/cash_lines.h"
#include "ledger/cash_tran_screen.h"
#include "zormenu.h"
#include "maint/journal/journal_screen.h"
#include "inventory/assembly_screen.h"
#include "core/datafiles.h"
#include "records/acctnumber.h"

namespace flytranstest {

// A list of the handle tests: its file, where the number it shows sits, the
// call, where the handle stands afterwards ('F' the choice, 'L' the
// caller's, 0 not promised), the key path afterwards (-1 the caller's), its
// title and its remembered-number slot (-1 none).
struct ListCase {
  const char* name;
  int file;
  // Sizes each buffer the record is read into, so it must be the file's full record length.
  int length;
  int codeAt;
  // Takes the handle and a buffer of length bytes, and returns true when a row was chosen; the
  // other arguments of the list are fixed inside the lambda.
  std::function<bool(int16_t, void*)> run;
  char after;
  int16_t pathAfter;
  int title;
  int slot;
};

// A company made by File > New whose documents are typed on their windows,
// each kind's numbers typed by hand: customer C1, vendors V1 and V2, the
// service SRV and the product P1.
class TypedTrans : public lookuptest::NewCompany {
 protected:
  // An ASSERT that fails in a called function only leaves that function, so the fatal state is
  // asked for after the base set-up and again at the end.
  void SetUp() override {
    NewCompany::SetUp();
    if (HasFatalFailure()) return;
    // The remembered choices outlive a single list call, and a list may open on one. Clearing each
    // slot keeps a choice made in one test from deciding where a list starts in the next.
    for (int t = 0; t < kLookupTypes; ++t) std::memset(LookupTranChoiceGet(t), 0, sizeof(LookupTranChoice));
    for (const auto& [letter, kind] : {std::pair{'O', kDocumentTypePurchaseOrder},
                                       {'M', kDocumentTypeMerchReceived},
                                       {'R', kDocumentTypePurchaseReturn},
                                       {'I', kDocumentTypeInvoice},
                                       {'S', kDocumentTypeSalesReturn}})
      settingstyped::FormNumbering(letter, kind, 'Y', 100);
    Party(true, "C1");
    Party(false, "V1");
    Party(false, "V2");
    mastertyped::Service("SRV", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "50"}});
    mastertyped::Product("P1", {{kProdFieldDescription, "Part"}, {kProdFieldLastCost, "10"}});
    if (HasFatalFailure()) return;
  }
  void TearDown() override {
    // The books are checked before the base class tears the company down, while its files are
    // still there. After a fatal failure the typing may have stopped halfway, so the check is left
    // out.
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    NewCompany::TearDown();
  }
  // A new document of the kind typed on its window and saved: its number,
  // the date, the party, a purchase's vendor reference, one row (the
  // service on a sale, the product on a purchase). The header as stored.
  TagBiPoHeader Document(int kind, const char* number, const char* party) {
    // The kind decides both the row typed and the extra field. An invoice or sales return takes
    // SRV, the others P1; receivings and purchase returns also get a vendor reference, so RC-1 is
    // typed with RRC-1, while a purchase order gets none.
    const bool sale = kind == kDocInvoice || kind == kDocSalesReturn;
    std::vector<std::pair<int, std::string>> fields = {{kHfNumber, std::string("\"") + number + "\" Enter"},
                                                       {kHfDate, "\"031524\" Enter"},
                                                       {kHfParty, std::string("\"") + party + "\" Enter"}};
    if (kind == kDocReceiving || kind == kDocPurchaseReturn)
      fields.push_back({kHfYourRef, std::string("\"R") + number + "\" Enter"});
    const int headerFile = DocKindInfoOf(kind)->headerFile;
    // The count before the save is compared with the count after it, so a document that was
    // refused or stored twice is noticed even if a header with the number is found.
    const size_t before = All<TagBiPoHeader>(headerFile).size();
    const int32_t level = SharedStateGet()->accessLevel;
    // The session runs at supervisor level and the old level is put back straight after. The check
    // between the two is an EXPECT, which carries on when it fails, so the level is restored then
    // too.
    SharedStateGet()->accessLevel = kAccessSupervisor;
    fieldtypist::Typist keys(std::move(fields), "F10 " + dockeys::Row(sale ? "SRV" : "P1", 1) + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kind, {}), 1);
    SharedStateGet()->accessLevel = level;
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    const std::vector<TagBiPoHeader> stored = All<TagBiPoHeader>(headerFile);
    EXPECT_EQ(stored.size(), before + 1) << keys.All();
    // Number and type letter must both match, because kinds can share a file: one test stores an
    // invoice 42 and a sales return 42 in the same one.
    for (const TagBiPoHeader& h : stored)
      if (dockeys::Number(h) == number && h.docType == DocTypeLetter(kind)) return h;
    // Adds a failure that does not stop the test and returns an empty header, so tests ask
    // HasFailure after their typing, before they rely on the documents.
    ADD_FAILURE() << "no document " << number << "\n" << keys.All();
    return {};
  }
  // The stored document opened by its number and deleted with F6 and Yes.
  void Deleted(int kind, const char* number) {
    // Builds the launch text that opens a stored document directly, for example tranno='43'.
    const std::string launch = std::string("tranno='") + number + "'";
    FormProbe keys("F6 Enter Esc Esc Esc");
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(launch.c_str())), 1);
    SharedStateGet()->accessLevel = level;
    // A deleted document keeps its record and is only marked Y, so the search is for the mark, not
    // for a missing record. It compares the number alone, so the number must belong to one kind in
    // the file; the tests delete 1 and 43, which only invoices hold.
    bool marked = false;
    for (const TagBiPoHeader& h : All<TagBiPoHeader>(DocKindInfoOf(kind)->headerFile))
      marked = marked || (dockeys::Number(h) == number && h.deleted == 'Y');
    EXPECT_TRUE(marked) << number << "\n" << keys.All();
  }
  // The rows among the candidates on the first screen.
  static std::vector<std::string> Shown(const std::string& screen, std::initializer_list<const char*> candidates) {
    // A plain text search over the screen, so a candidate must not occur in a title, heading or
    // other column. The result follows the order of the candidates, not that of the rows.
    std::vector<std::string> out;
    for (const char* c : candidates)
      if (screen.find(c) != std::string::npos) out.push_back(c);
    return out;
  }
  // A check written by hand to the vendor on the bank account, or a deposit
  // from the customer on 1000, typed on Checks or Deposits, paying the
  // party's first invoice (typed first on the payables or receivables
  // screen). The header as stored.
  TagCashHeader Cash(char kind, const char* party, const char* bank = "1000", const char* check = "5001") {
    const bool deposit = kind == kCashKindDeposit;
    // The invoice text is a temporary that lives until the end of this statement, long enough for
    // the call; its pointer must not be kept. For party V1 the invoice is INV-V1, and its amount
    // of 40 is what the payment then pays.
    RecPay({.receivables = deposit, .party = party, .invoice = (std::string("INV-") + party).c_str(), .amount = 40});
    std::vector<std::pair<int, std::string>> fields = {{kCashFieldPayee, std::string("\"") + party + "\" Enter"},
                                                       {kCashFieldAmount, "\"40\" Enter"},
                                                       {kCashFieldReference, "\"R1\" Enter"}};
    // Only a check has a mode, a bank account and a check number to type; for a deposit the bank
    // and check arguments are ignored.
    if (!deposit) {
      fields.push_back({kCashFieldMode, "\"M\" Enter"});
      fields.push_back({kCashFieldAccount, std::string("\"") + bank + "\" Enter"});
      fields.push_back({kCashFieldCheckNumber, std::string("\"") + check + "\" Enter"});
    }
    const size_t before = All<TagCashHeader>(kCashHeaderFile).size();
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    fieldtypist::Typist keys(std::move(fields), "F7 F10 Esc");
    // The command chooses the screen that the dispatch opens, so it has to be set before the call.
    SharedStateGet()->command = deposit ? kCmdDeposits : kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    SharedStateGet()->accessLevel = level;
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    const std::vector<TagCashHeader> stored = All<TagCashHeader>(kCashHeaderFile);
    EXPECT_EQ(stored.size(), before + 1) << keys.All();
    char code[sizeof(TagCashHeader::custVendCode)] = {};
    // The party is put in its stored form first, because the whole field is compared byte by byte.
    // The first header that matches is returned, so a test must give each cash transaction a party
    // of its own; a second one for the same party would return the first header again.
    CustVendCodeForm(code, party);
    for (const TagCashHeader& h : stored)
      if (std::memcmp(h.custVendCode, code, sizeof code) == 0) return h;
    ADD_FAILURE() << "no transaction of " << party << "\n" << keys.All();
    return {};
  }
  bool HasTempIndex(int file) {
    uint8_t spec[24 * 16];
    int16_t segments = 0;
    // Both parts are needed: the key may be answered for without having any segment, which counts
    // as no index.
    return NxKeyDef(Open(file), spec, nx::kTempKeyNumber, &segments) == 0 && segments > 0;
  }
  // Open handles of this process on a file with this record length.
  static int OpenHandlesOfLength(int length) {
    int n = 0;
    // Tries the handle numbers one after another and skips those the engine refuses. Any file with
    // the same record length is counted, so the result is of use only as a comparison of before
    // and after.
    for (int h = 1; h < 2000; ++h) {
      uint8_t stat[16 + 24 * 16 + 265] = {};
      uint16_t got = 0;
      if (NxStat(int16_t(h), stat, sizeof stat, &got) != 0) continue;
      int16_t recordLength = 0;
      // The status block opens with the record length as a 16-bit value; it is copied out because
      // the block is a plain byte array.
      std::memcpy(&recordLength, stat, 2);
      n += recordLength == length;
    }
    return n;
  }
  // A list over two records of its file, with the caller on the last of
  // them (key 0) and on key path 1 where the file has one: the choice (the
  // first), its title, the key path afterwards and where the handle stands;
  // then the same call with no column dictionary changes nothing.
  void ChoosesAndPutsTheHandleBack(const ListCase& c) {
    SCOPED_TRACE(c.name);
    // The paths are kept because the second half of this check points the program folder elsewhere
    // and must put it back for the next list.
    const std::string program = ProgramPath(), data = DataPath(), base = BasePath();
    const int16_t h = Open(c.file);
    auto code = [&](const uint8_t* rec) {
      const char* text = reinterpret_cast<const char*>(rec + c.codeAt);
      // The number is taken up to its first zero byte, or 24 bytes at most when the field has
      // none.
      return std::string(text, strnlen(text, 24));
    };
    auto read = [&](int op) {
      std::vector<uint8_t> rec(c.length, 0);
      char key[nx::kMaxKeyLength];
      // First and last are meant in key 0 order, so the path is set on each read. This also
      // changes the caller's path, which standOnLast sets up again.
      NxSetDefaults(h, 0, -1);
      EXPECT_EQ(NxRead(op, h, key, rec.data(), c.length), 0);
      return code(rec.data());
    };
    const std::string first = read(nx::kOpGetFirst), last = read(nx::kOpGetLast);
    // With equal numbers the choice and the caller's record could not be told apart in the checks
    // below. A file with a single record stops here as well.
    ASSERT_NE(first, last);
    auto current = [&] {
      std::vector<uint8_t> rec(c.length, 0);
      uint32_t at = 0;
      if (NxPosition(nx::kOpGetPosition, h, &at) != 0 || NxRead(nx::kOpGetDirect, h, &at, rec.data(), c.length) != 0)
        return std::string("<none>");
      return code(rec.data());
    };
    // Puts the handle on the last record by key 0, then selects key 1 if the file defines it. The
    // path is changed after the read, since read itself goes back to key 0.
    auto standOnLast = [&] {
      read(nx::kOpGetLast);
      uint8_t spec[24 * 16];
      int16_t segments = 0;
      NxSetDefaults(h, NxKeyDef(h, spec, 1, &segments) == 0 && segments > 0 ? 1 : 0, -1);
    };
    standOnLast();
    // Taken after standOnLast, so it is the path the list finds on entry, and the one a pathAfter
    // of -1 stands for.
    const int16_t path = Path(c.file);
    std::vector<uint8_t> out(c.length, 0);
    {
      // Home comes first because a list need not open on its first row: it may start on a
      // remembered choice. The block ends this recorder before the one for the second call is
      // made.
      ScreenRecorder keys("Home Enter");
      ASSERT_TRUE(c.run(h, out.data())) << keys.All();
      EXPECT_EQ(code(out.data()), first);
      char title[80] = {};
      PkTextGet(c.title, title, sizeof title);
      // An empty title would be found in any screen, so the search below proves something only
      // once the text is known to be there.
      ASSERT_TRUE(title[0]);
      EXPECT_NE(keys.Seen().at(0).find(title), std::string::npos) << keys.Seen().at(0);
      EXPECT_EQ(keys.Seen().at(0).find("F8 Add"), std::string::npos) << keys.Seen().at(0);
    }
    if (c.slot >= 0) {
      // The number is searched for inside the remembered key, not compared with it, because some
      // slots put more around it: slot 7 holds the type letter before the number.
      EXPECT_NE(std::string(LookupTranChoiceGet(c.slot)->key).find(first), std::string::npos)
          << LookupTranChoiceGet(c.slot)->key;
    }
    EXPECT_EQ(Path(c.file), c.pathAfter < 0 ? path : c.pathAfter);
    EXPECT_FALSE(HasTempIndex(c.file));
    // A case with 0 makes no claim about the position, so nothing is checked for it.
    if (c.after) {
      EXPECT_EQ(current(), c.after == 'F' ? first : last);
    }

    // The first call may have left the handle on its choice and on another path, so the caller's
    // state is built again before the failing call.
    standOnLast();
    ASSERT_EQ(PathsSet(dir_.c_str(), data.c_str(), base.c_str()), 0);  // no column dictionary
    ScreenRecorder keys("Enter");
    // Cleared of the first choice, so that a zero at codeAt at the end shows that the failing call
    // handed no record back.
    std::fill(out.begin(), out.end(), 0);
    EXPECT_FALSE(c.run(h, out.data()));
    // Restored before the checks, so that a failed expectation cannot leave the next list without
    // its dictionary.
    PathsSet(program.c_str(), data.c_str(), base.c_str());
    EXPECT_EQ(keys.Waits(), 0u) << "no list";
    EXPECT_EQ(Path(c.file), path);
    EXPECT_EQ(current(), last);
    EXPECT_FALSE(HasTempIndex(c.file));
    EXPECT_EQ(out[c.codeAt], 0);
  }
  // A document number in its stored form.
  static std::string Stored(const char* typed) {
    // Typed and stored forms differ, so expected numbers go through the same conversion before
    // they are compared with a header's.
    char out[sizeof(TagBiPoHeader::docNumber)] = {};
    DocNumberPut(out, typed);
    return out;
  }
};

// Sales returns share the invoices' file.
TEST_F(TypedTrans, InvoicesShowOnlyTheirKindAndTheNextListStartsOnTheChoice) {
  Document(kDocInvoice, "I-100", "C1");
  Document(kDocInvoice, "I-200", "C1");
  Document(kDocSalesReturn, "R-250", "C1");
  Document(kDocInvoice, "I-300", "C1");
  Document(kDocSalesReturn, "R-900", "C1");
  ASSERT_FALSE(HasFailure());
  const int16_t h = Open(kDocInvoiceHeaderFile);
  TagBiPoHeader out{};
  // Starts at a value the list does not give back, so the 0 expected below must have been written
  // by the call.
  int orders = -1;
  {
    ScreenRecorder keys("End Enter");
    ASSERT_TRUE(FlyInvc(nullptr, 0, h, &out, 4, 9, 10, 70, kDocInvoiceHeaderFile, 4, &orders, 0)) << keys.All();
    EXPECT_EQ(Shown(keys.Seen().at(0), {"I-100", "I-200", "R-250", "I-300", "R-900"}),
              (std::vector<std::string>{"I-100", "I-200", "I-300"}));
    // End could have carried the window past the last invoice, so the returns are looked for again
    // on the screen after it.
    EXPECT_EQ(Shown(keys.Seen().at(1), {"R-250", "R-900"}).size(), 0u) << keys.Seen().at(1);
    EXPECT_EQ(out.docNumber, Stored("I-300")) << "End stops on the last invoice";
    EXPECT_EQ(orders, 0);
    EXPECT_NE(keys.Seen().at(0).find("Invoices"), std::string::npos);
  }
  // Slot 7 keeps the type letter and then the number in its stored form of ten characters, 1 + 10
  // = 11 bytes. Only these are compared, whatever follows them in the key.
  EXPECT_EQ(std::string(LookupTranChoiceGet(7)->key, 11), "I" + Stored("I-300"));
  {
    // No start text and no moving key, so only the remembered choice can put the highlight on
    // I-300; the first row is I-100.
    ScreenRecorder keys("Enter");
    ASSERT_TRUE(FlyInvc(nullptr, 0, h, &out, 4, 9, 10, 70, kDocInvoiceHeaderFile, 4, &orders, 0));
    EXPECT_EQ(out.docNumber, Stored("I-300")) << "opened on the invoice chosen last";
  }
}

TEST_F(TypedTrans, ReceivingsAskUnlessToldAndListPurchaseOrdersOnTheSecondAnswer) {
  Document(kDocReceiving, "RC-1", "V1");
  Document(kDocPurchaseReturn, "RT-1", "V1");
  Document(kDocPurchaseOrder, "PO-1", "V2");
  ASSERT_FALSE(HasFailure());
  const int16_t h = Open(kDocReceivingHeaderFile);
  // Purchase orders are kept in a file of their own, which the second answer lists; it is opened
  // here ahead of the calls.
  Open(kDocOrderHeaderFile);
  TagBiPoHeader out{};
  int orders = -1;
  {
    // The last argument is 1, the skip flag, so the single Enter goes to the list and not to the
    // question.
    ScreenRecorder keys("Enter");
    ASSERT_TRUE(FlyInvc(nullptr, 0, h, &out, 4, 9, 10, 70, kDocReceivingHeaderFile, 2, &orders, 1));
    EXPECT_EQ(out.docNumber, Stored("RC-1"));
    EXPECT_FALSE(keys.SawMessage(1159)) << "the skip flag asks nothing";
    EXPECT_EQ(orders, 0);
  }
  {
    // Tab goes to the second answer, the first Enter gives it and the second Enter chooses the
    // row. The record then comes from the purchase orders although the call named the receivings'
    // file, and orders tells the caller so.
    ScreenRecorder keys("Tab Enter Enter");
    ASSERT_TRUE(FlyInvc(nullptr, 0, h, &out, 4, 9, 10, 70, kDocReceivingHeaderFile, 2, &orders, 0)) << keys.All();
    EXPECT_TRUE(keys.SawMessage(1159));
    EXPECT_EQ(out.docNumber, Stored("PO-1"));
    EXPECT_EQ(orders, 1);
  }
  {
    ScreenRecorder keys("Esc");
    EXPECT_FALSE(FlyInvc(nullptr, 0, h, &out, 4, 9, 10, 70, kDocReceivingHeaderFile, 2, &orders, 0));
    // The call before left orders at 1, so 0 shows that it is set again even when the question is
    // left. The single wait below is the question itself.
    EXPECT_EQ(orders, 0) << "a question left lists nothing";
    EXPECT_EQ(keys.Waits(), 1u);
  }
}

// Whatever the kind's numbering, a number typed or given finds the stored
// one; deleted documents stay on file but are not listed.
TEST_F(TypedTrans, AnyNumberingSearchesTheStoredFormAndDeletedDocumentsAreNotListed) {
  for (const char* number : {"1", "2", "42", "43"}) Document(kDocInvoice, number, "C1");
  Document(kDocSalesReturn, "42", "C1");
  // The lowest and the highest invoice are deleted, leaving 2 and 42. Home and End would land on 1
  // and 43 if deleted documents were still listed.
  Deleted(kDocInvoice, "1");
  Deleted(kDocInvoice, "43");
  ASSERT_FALSE(HasFailure());
  const int16_t h = Open(kDocInvoiceHeaderFile);
  // Each case gives the numbering flag in force, the start text or null, the keys and the number
  // expected.
  struct Case {
    char flag;
    const char* start;
    const char* script;
    const char* chosen;
  } cases[] = {
      {'N', "42", "Enter", "42"},
      {'Y', " 42 ", "Enter", "42"},
      {'N', nullptr, "\"42\" Enter", "42"},
      {'Y', nullptr, "\"42\" Enter", "42"},
      {'Y', "43", "Enter", "42"},  // a deleted number: the list stands on the last one left
      {'N', nullptr, "Home Enter", "2"},
      {'N', nullptr, "End Enter", "42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.flag) + " " + c.script);
    // The numbering changes after the documents are stored, so the same records must be found
    // under both flags.
    settingstyped::FormNumbering('I', kDocumentTypeInvoice, c.flag, 100);
    // Without this the choice of the case before would be the starting row, and a search that did
    // nothing could still end on 42.
    std::memset(LookupTranChoiceGet(7), 0, sizeof(LookupTranChoice));
    TagBiPoHeader out{};
    int orders = 0;
    ScreenRecorder keys(c.script);
    ASSERT_TRUE(FlyInvc(c.start, 0, h, &out, 4, 9, 10, 70, kDocInvoiceHeaderFile, 4, &orders, 0)) << keys.All();
    EXPECT_EQ(out.docNumber, Stored(c.chosen));
    // A sales return 42 is in the same file, so the number alone does not prove that the invoice
    // was chosen.
    EXPECT_EQ(out.docType, 'I');
    EXPECT_NE(out.deleted, 'Y');
  }
}

// A list of checks keeps to checks; Shift+F9 moves between the number and
// payee keys (checks) or the number and bank-account keys (all). The cash
// headers hold no recurring code (only the recurring file does), so their
// first key orders by number.
TEST_F(TypedTrans, CashKeysAndTheHandleBackOnTheCallersRecord) {
  for (const char* account : {"1010", "1020"}) mastertyped::BankAccount(account, 5001);
  Party(false, "ZED");
  Party(false, "ABE");
  Party(true, "AAA");
  // Typed so that the orders disagree: by number ZED's check comes first, by payee ABE's, and by
  // bank account AAA's deposit on 1000, ahead of 1010 and 1020. The first row therefore tells
  // which key is in use.
  const TagCashHeader zed = Cash(kCashKindCheck, "ZED", "1010", "5001");
  const TagCashHeader abe = Cash(kCashKindCheck, "ABE", "1020", "5001");
  const TagCashHeader aaa = Cash(kCashKindDeposit, "AAA");
  ASSERT_FALSE(HasFailure());
  const auto number = [](const TagCashHeader& c) { return std::string(c.transNumber); };
  const int16_t h = Open(kCashHeaderFile);
  // For checks two presses of Shift+F9 come back to the starting order. For the whole file it
  // takes three: the first two keys both begin with ZED, the bank-account key begins with AAA, and
  // the third press returns to ZED.
  struct Case {
    char type;
    const char* script;
    const TagCashHeader& chosen;
  } cases[] = {
      {'P', "Enter", zed},
      {'P', "Shift+F9 Home Enter", abe},
      {'P', "Shift+F9 Shift+F9 Home Enter", zed},
      {0, "Enter", zed},
      {0, "Shift+F9 Home Enter", zed},
      {0, "Shift+F9 Shift+F9 Home Enter", aaa},
      {0, "Shift+F9 Shift+F9 Shift+F9 Home Enter", zed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type ? "P " : "all ") + c.script);
    // Slot 3 is emptied because the cases that press Enter alone would otherwise open on the
    // choice made before.
    std::memset(LookupTranChoiceGet(3), 0, sizeof(LookupTranChoice));
    NxSetDefaults(h, 3, -1);
    TagCashHeader caller{};
    char key[nx::kMaxKeyLength] = {};
    NxSetDefaults(h, kCashHeaderKeyTran, -1);
    // The key fields lead the record, so its first bytes serve as the search key. The caller
    // stands on the deposit, which a list of checks does not hold, so the handle can be there
    // afterwards only if it was put back.
    std::memcpy(key, &aaa, kCashKeySize);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h, key, &caller, sizeof caller), 0);
    // The read needed the transaction key; the path is set to 3 again so that the check below can
    // tell whether the list restored it.
    NxSetDefaults(h, 3, -1);
    TagCashHeader out{};
    ScreenRecorder keys(c.script);
    ASSERT_TRUE(FlyCashTrans(nullptr, c.type, h, &out, 4, 9, 10, 70)) << keys.All();
    EXPECT_EQ(number(out), number(c.chosen)) << keys.All();
    if (c.type) {
      EXPECT_FALSE(keys.Saw("AAA")) << "no receipts among the checks";
    }
    EXPECT_EQ(Path(kCashHeaderFile), 3);
    uint32_t at = 0;
    ASSERT_EQ(NxPosition(nx::kOpGetPosition, h, &at), 0);
    TagCashHeader now{};
    ASSERT_EQ(NxRead(nx::kOpGetDirect, h, &at, &now, sizeof now), 0);
    EXPECT_EQ(number(now), number(aaa)) << "back on the caller's record after a choice";
    // This slot holds the bare number, without a letter before it.
    EXPECT_STREQ(LookupTranChoiceGet(3)->key, number(c.chosen).c_str());
  }
}

TEST_F(TypedTrans, LedgerEntriesReReadTheCallersHeaderOnlyWhenLeft) {
  // Journal GJ typed on its screen, then three entries on the general journal.
  {
    ScreenRecorder keys("\"GJ\" Enter \"0\" Enter F10 Esc");
    EditJournalCodes(nullptr);
  }
  for (int i = 0; i < 3; ++i) {
    // Off the bank account: the register keeps the two checks alone.
    ScreenRecorder keys(
        "\"GJ\" Enter Enter \"R1\" Enter Enter Enter \"6000\" Enter \"Entry\" Enter \"25.00\" Enter "
        "\"2300\" Enter \"Entry\" Enter Enter \"25.00\" Enter F10 Esc");
    SharedStateGet()->command = kCmdGeneralJournal;
    EXPECT_EQ(TransMenuDispatch(""), 0);
  }
  const std::vector<TagGLHeader> entries = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(entries.size(), 3u);
  // Relies on the stored order being that of key 0: front is then the row on which the list opens,
  // and back the record that get-last finds. The checks on last and first below would fail
  // otherwise.
  const std::string first = entries.front().transNumber, last = entries.back().transNumber;
  const int16_t h = Open(kGLHeaderFile);
  auto standOnLast = [&] {
    TagGLHeader g{};
    char key[nx::kMaxKeyLength];
    NxSetDefaults(h, 0, -1);
    ASSERT_EQ(NxRead(nx::kOpGetLast, h, key, &g, sizeof g), 0);
  };
  auto current = [&] {
    uint32_t at = 0;
    TagGLHeader g{};
    if (NxPosition(nx::kOpGetPosition, h, &at) != 0 || NxRead(nx::kOpGetDirect, h, &at, &g, sizeof g) != 0)
      return std::string("<none>");
    return std::string(g.transNumber);
  };
  TagGLHeader out{};
  standOnLast();
  {
    // Down reads another row through the caller's handle, so leaving with Esc has to bring the
    // last entry back.
    ScreenRecorder keys("Down Esc");
    EXPECT_FALSE(FlyGLTrans(nullptr, 0, h, &out, 4, 9, 10, 70));
  }
  EXPECT_EQ(current(), last);
  {
    ScreenRecorder keys("Enter");
    ASSERT_TRUE(FlyGLTrans(nullptr, 0, h, &out, 4, 9, 10, 70));
  }
  EXPECT_EQ(out.transNumber, first);
  // After a choice the handle stays on the chosen entry; the caller's position is given up.
  EXPECT_EQ(current(), first);
}

// Product history written by each product's opening stock, entered on its
// screen (a new company keeps product history).
TEST_F(TypedTrans, ProductTransactionsOfOneProductOrAll) {
  mastertyped::Product("P2", {{kProdFieldDescription, "Part 2"}, {kProdFieldLastCost, "10"}});
  mastertyped::Product("P3", {{kProdFieldDescription, "Part 3"}, {kProdFieldLastCost, "10"}});
  for (const char* code : {"P1", "P2", "P3"}) mastertyped::Stock(code, "5", "10");
  // Each opening stock must have written exactly one history record, since the lists below are
  // told apart by product code alone.
  ASSERT_EQ(All<ProdTranRec>(kProductHistoryFile).size(), 3u);
  const int16_t h = Open(kProductHistoryFile);
  ProdTranRec out{};
  {
    ScreenRecorder keys("Enter");
    // No product PX exists. The list is still shown, but without rows, so Enter has nothing to
    // choose.
    EXPECT_FALSE(FlyProductTrans("PX", 0, h, &out, 4, 9, 10, 70));
    EXPECT_TRUE(Shown(keys.Seen().at(0), {"P1", "P2", "P3"}).empty()) << keys.All();
  }
  {
    // End is the telling key: if the list were not held to P2, it would stop on P3, the last
    // product of the file.
    ScreenRecorder keys("End Enter");
    ASSERT_TRUE(FlyProductTrans("P2", 0, h, &out, 4, 9, 10, 70));
    EXPECT_EQ(Shown(keys.Seen().at(0), {"P1", "P2", "P3"}), (std::vector<std::string>{"P2"}));
    EXPECT_EQ(MemberBytes(out.ProductCode), ItemCodeBytes("P2"));
  }
  {
    ScreenRecorder keys("Enter");
    // A null product lifts the limit, and the list runs over the whole file.
    ASSERT_TRUE(FlyProductTrans(nullptr, 0, h, &out, 4, 9, 10, 70));
    EXPECT_EQ(Shown(keys.Seen().at(0), {"P1", "P2", "P3"}), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(MemberBytes(out.ProductCode), ItemCodeBytes("P1")) << "the whole file from its first row";
  }
}

// The list takes a plain function to call on a selection, so the count is kept outside it and set
// to 0 before use.
int g_selects = 0;
int32_t CountSelect(TagLookUp*) {
  ++g_selects;
  // Returning 0 keeps the list open, which is why the script that uses this needs an Esc after its
  // Enter.
  return 0;
}

// Only open, posted checks of the account are listed: a check saved before
// cash posting at once was switched on stays unposted, a deposit is no
// check, and the check of 1010 is cleared on its reconciliation.
TEST_F(TypedTrans, OpenChecksOfOneAccountAndTheBankAccountKey) {
  for (const char* account : {"1010", "1020"}) mastertyped::BankAccount(account, 5001);
  Party(false, "V3");
  Party(false, "V4");
  Cash(kCashKindCheck, "V1", "1000", "7104");  // unposted
  // Switched on between the first check and the others, so only 7104 was saved under the old
  // setting.
  settingstyped::Options({{kSysOptCashPostAtOnce, 'Y'}});
  Cash(kCashKindCheck, "V2", "1000", "7101");
  Cash(kCashKindDeposit, "C1");
  Cash(kCashKindCheck, "V3", "1010", "7105");
  Cash(kCashKindCheck, "V4", "1020", "7106");
  std::string recon;
  {
    // The amount -40.00 is that of check 7105, the only transaction on 1010, seen from the bank's
    // side.
    ScreenRecorder keys("\"1010\" Enter Enter \"-40.00\" Enter F10 Enter");
    SharedStateGet()->command = kCmdBankReconciliation;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    recon = keys.All();
  }
  const std::vector<TagCheckRegister> entries = All<TagCheckRegister>(kCheckRegFile);
  // Four checks and one deposit. The deposit also has a register entry, posted and open, so the
  // list must tell it from the checks by something other than these two flags.
  ASSERT_EQ(entries.size(), 5u);
  for (const TagCheckRegister& r : entries) {
    const std::string number = r.checkNumber;
    SCOPED_TRACE(number);
    EXPECT_EQ(r.postedFlag, number.find("7104") == std::string::npos ? 'Y' : 'N');
    EXPECT_EQ(r.status, number.find("7105") == std::string::npos ? 'O' : 'C') << recon;
  }
  ASSERT_FALSE(HasFailure());
  const int16_t h = Open(kCheckRegFile);
  // Opened before the handles are counted, so that the test's own account handle is part of the
  // number compared later.
  Open(kAcctFile);
  NxSetDefaults(h, 0, -1);
  const int accountHandles = OpenHandlesOfLength(kAccountRecordSize);
  char bank[sizeof(TagCheckRegister::bankAccount)] = {};
  AcctNumberPut(bank, "1000");
  TagCheckRegister out{};
  // F5 opens the accounts on 1000, so one Down reaches 1010 and two reach 1020. The only check on
  // 1010 is cleared: message 1465 appears, one Enter answers it, and the last Enter chooses 7101,
  // still listed for 1000. On 1020 the list changes over and Enter chooses 7106.
  struct Case {
    const char* name;
    const char* script;
    const char* chosen;  // null: nothing
    bool noChecks;
  } cases[] = {
      {"open posted checks only", "Enter", "7101", false},
      {"F5 to an account without any", "F5 Down Enter Enter Enter", "7101", true},
      {"F5 to an account with some", "F5 Down Down Enter Enter", "7106", false},
      {"F5 left", "F5 Esc Enter", "7101", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that the number of an earlier case cannot satisfy this one.
    std::memset(&out, 0, sizeof out);
    ScreenRecorder keys(c.script);
    const bool chosen = FlyChecks(bank, nullptr, h, &out, 4, 9, 10, 70, nullptr);
    ASSERT_EQ(chosen, c.chosen != nullptr) << keys.All();
    if (c.chosen) {
      EXPECT_NE(std::string(out.checkNumber).find(c.chosen), std::string::npos) << out.checkNumber << keys.All();
    }
    // Each first screen must again show the account 1000, so choosing another account with F5 in
    // the case before must not have altered the caller's bank number.
    EXPECT_EQ(Shown(keys.Seen().at(0), {"7101", "7103", "7104", "7105", "7106"}), (std::vector<std::string>{"7101"}));
    EXPECT_EQ(keys.SawMessage(1465), c.noChecks);
    EXPECT_FALSE(HasTempIndex(kCheckRegFile));
    EXPECT_EQ(Path(kCheckRegFile), 1);
    EXPECT_EQ(OpenHandlesOfLength(kAccountRecordSize), accountHandles) << "no account handle left open";
  }

  g_selects = 0;
  ScreenRecorder keys("Enter Esc");
  // With a function of the caller's, Enter runs it instead of choosing, so the call returns false
  // once Esc is pressed.
  EXPECT_FALSE(FlyChecks(bank, nullptr, h, &out, 4, 9, 10, 70, &CountSelect));
  EXPECT_EQ(g_selects, 1) << "the caller's select runs and the list carries on";
}

// Every list over the records of its file typed on their screens: two of
// each kind (the ledger's file also holds what the other saves post).
TEST_F(TypedTrans, EveryListChoosesAndPutsTheHandleBack) {
  // Set before the checks are written, because the list of checks shows posted ones only.
  settingstyped::Options({{kSysOptCashPostAtOnce, 'Y'}});
  // The two receivables rows. Cash further down types an invoice for each vendor as well, but as
  // payables, and the count for the receivables file stays at 2.
  RecPay({.party = "C1", .invoice = "A-INV", .amount = 40});
  RecPay({.party = "C1", .invoice = "B-INV", .amount = 40});
  Document(kDocInvoice, "A1", "C1");
  Document(kDocInvoice, "B2", "C1");
  Cash(kCashKindCheck, "V1", "1000", "7101");
  Cash(kCashKindCheck, "V2", "1000", "7102");
  {
    ScreenRecorder keys("\"GJ\" Enter \"0\" Enter F10 Esc");
    EditJournalCodes(nullptr);
  }
  // Each pass adds one recurring check, one recurring journal entry and one general journal entry;
  // the code A1 or B2 names the first two.
  for (const char* code : {"A1", "B2"}) {
    {
      ScreenRecorder keys(std::string("\"") + code +
                          "\" Enter \"1\" Enter \"G\" Enter Enter \"Payee\" Enter Enter Enter Enter Enter Enter Enter "
                          "Enter \"6000\" Tab Tab \"30\" Enter Enter Enter F10 Esc");
      SharedStateGet()->command = kCmdRecurringChecks;
      EXPECT_EQ(TransMenuDispatch(""), 0);
    }
    {
      ScreenRecorder keys(std::string("\"") + code +
                          "\" Enter \"1\" Enter \"GJ\" Enter Enter Enter \"12\" Enter \"6000\" Enter \"Line\" Enter "
                          "\"25\" Enter \"1000\" Enter \"Line\" Enter Enter \"25\" F10 Esc");
      SharedStateGet()->command = kCmdRecurringJournalEntries;
      EXPECT_EQ(TransMenuDispatch(""), 0);
    }
    // Off the bank account: the register keeps the two checks alone.
    ScreenRecorder keys(
        "\"GJ\" Enter Enter \"R1\" Enter Enter Enter \"6000\" Enter \"Entry\" Enter \"25.00\" Enter "
        "\"2300\" Enter \"Entry\" Enter Enter \"25.00\" Enter F10 Esc");
    SharedStateGet()->command = kCmdGeneralJournal;
    EXPECT_EQ(TransMenuDispatch(""), 0);
  }
  mastertyped::Stock("P1", "5", "10");
  mastertyped::Product("P2", {{kProdFieldDescription, "Part 2"}, {kProdFieldLastCost, "10"}});
  mastertyped::Stock("P2", "5", "10");
  const struct {
    int file;
    size_t count;
  } counts[] = {{kRecHeaderFile, 2},       {kDocInvoiceHeaderFile, 2}, {kCashHeaderFile, 2}, {kRecurCashHeaderFile, 2},
                {kRecurGLHeaderFile, 2},   {kCheckRegFile, 2},         {kProductHistoryFile, 2}};
  // The lists are compared by first and last record, so the files are counted beforehand. The
  // ledger's headers are left out because postings add to them.
  for (const auto& [file, count] : counts) {
    EXPECT_EQ(NxRecordCount(Open(file)), int32_t(count)) << file;
  }
  // Stops before the lists if any typing went wrong, as their results would say nothing about the
  // lists.
  ASSERT_FALSE(HasFailure());

  // Each row fixes one list's arguments and what it promises about the handle. FlyInvc, for
  // example, has its number at byte 1, leaves the handle on the choice (F), keeps the caller's
  // path (-1), shows text 464 as its title and remembers the choice in slot 7.
  const ListCase cases[] = {
      {"FlyRecPayTrans", kRecHeaderFile, kRecPayHeaderSize, 0,
       [](int16_t h, void* r) { return FlyRecPayTrans(nullptr, h, r, kRecHeaderFile, 4, 9, 10, 70); }, 0, -1, 456, 1},
      {"FlyInvcHeaders", kDocInvoiceHeaderFile, kBiPoHeaderSize, 1,
       [](int16_t h, void* r) { return FlyInvcHeaders(nullptr, h, kDocInvoiceHeaderFile, r, 4, 9, 10, 70); }, 0, -1,
       577, 0},
      {"FlyCashTrans", kCashHeaderFile, kCashHeaderSize, 7,
       [](int16_t h, void* r) { return FlyCashTrans(nullptr, 0, h, r, 4, 9, 10, 70); }, 'L', -1, 499, 3},
      {"FlyRecurringCash", kRecurCashHeaderFile, kCashHeaderSize, 0,
       [](int16_t h, void* r) { return FlyRecurringCash(nullptr, h, r, 4, 9, 10, 70); }, 0, -1, 463, -1},
      {"FlyRecurringGL", kRecurGLHeaderFile, kGLRecurHeaderSize, 0,
       [](int16_t h, void* r) { return FlyRecurringGL(nullptr, h, r, 4, 9, 10, 70); }, 0, -1, 452, -1},
      {"FlyGLTrans", kGLHeaderFile, kGLHeaderSize, 7,
       [](int16_t h, void* r) { return FlyGLTrans(nullptr, 0, h, r, 4, 9, 10, 70); }, 'F', -1, 450, -1},
      {"FlyInvc", kDocInvoiceHeaderFile, kBiPoHeaderSize, 1,
       [](int16_t h, void* r) {
         // The call needs somewhere to write its answer; it is not looked at here, because no
         // purchase orders are asked for.
         int orders = 0;
         return FlyInvc(nullptr, 1, h, r, 4, 9, 10, 70, kDocInvoiceHeaderFile, 4, &orders, 0);
       },
       'F', -1, 464, 7},
      {"FlyInvcDetail", kDocInvoiceLineFile, kBiPoDetailSize, 1,
       [](int16_t h, void* r) { return FlyInvcDetail(nullptr, 1, h, r, kDocInvoiceLineFile, 4, 9, 10, 70, 0); }, 'F',
       -1, 466, 11},
      {"FlyProductTrans", kProductHistoryFile, kProdTranRecSize, 0,
       [](int16_t h, void* r) { return FlyProductTrans(nullptr, 1, h, r, 4, 9, 10, 70); }, 'L', -1, 588, -1},
      {"FlyChecks", kCheckRegFile, kCheckRegSize, 11,
       [](int16_t h, void* r) {
         // The account has to be passed in its stored form, so it is built on each call. Both
         // checks were written on 1000. This is the one row that expects a fixed path afterwards,
         // key 1, also when the list is entered on another.
         char bank[kAccountNumberSize] = {};
         AcctNumberPut(bank, "1000");
         return FlyChecks(bank, nullptr, h, r, 4, 9, 10, 70, nullptr);
       },
       0, 1, 572, -1},
  };
  for (const ListCase& c : cases) ChoosesAndPutsTheHandleBack(c);
}

// Assemblies wait for documents to be posted (and documents for
// assemblies), so their list has a company of its own: a component's stock
// built into an assembly twice.
TEST_F(TypedTrans, TheAssemblyListChoosesAndPutsTheHandleBack) {
  mastertyped::Product("ASM", {{kProdFieldDescription, "Assembly"}});
  mastertyped::Product("CMP", {{kProdFieldDescription, "Component"}, {kProdFieldLastCost, "2"}});
  mastertyped::Bill("ASM", {{"CMP", "1"}});
  // Ten components at one per assembly cover the two builds, which use 2 of them.
  mastertyped::Stock("CMP", "10", "2");
  for (int i = 0; i < 2; ++i) {
    ScreenRecorder keys("Enter \"BUILD\" Enter Enter Enter \"ASM\" Enter \"1\" Enter F10 Esc");
    AssemblyTranEntry();
    // Counted after each build, so a refused one is reported with its own screens.
    EXPECT_EQ(NxRecordCount(Open(kAssemblyHeaderFile)), i + 1) << keys.All();
  }
  ASSERT_FALSE(HasFailure());
  // Two assemblies give the differing first and last number that the check needs.
  ChoosesAndPutsTheHandleBack({"FlyAssemblyTrans", kAssemblyHeaderFile, kAssmHeaderSize, 0,
                               [](int16_t h, void* r) { return FlyAssemblyTrans(nullptr, 1, h, r, 4, 9, 10, 70); }, 'F',
                               -1, 474, 10});
}

}  // namespace flytranstest
