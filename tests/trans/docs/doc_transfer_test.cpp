// The header page's layouts by kind, the header moved between record and
// page, the document key, and the number field's checks: numbers proposed
// and typed, stored documents opened for change or for viewing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bookscheck.h"
#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/periods.h"
#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "corefiles.h"
#include "doc_session_fixture.h"
#include "docs/doc_company.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_numbers.h"
#include "docs/doc_session.h"
#include "docs/doc_transfer.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "records/msgcode_record.h"
#include "records/product_record.h"
#include "records/transinfopref_record.h"
#include "maint/forms/formsetup_screen.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/msgcode/msgcode_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "mastertyped.h"
#include "peer.h"
#include "screens.h"

namespace docheadertest {

TEST(DocHeaderLayout, EachKindHoldsItsFieldsHelpAndModes) {
  FieldTableEntry t[kDocHeaderFields + 1];
  EXPECT_EQ(DocHeaderLayout(kDocPurchaseOrder, t), 25) << "a purchase order has no salesperson field";
  EXPECT_EQ(t[0].help, 796);
  EXPECT_EQ(t[14].mode, 2) << "no on-account choice on an order";
  EXPECT_EQ(DocHeaderLayout(kDocReceiving, t), 25);
  EXPECT_EQ(t[1].mode, 1) << "the receipt number is shown, display only";
  EXPECT_EQ(t[14].mode, 0);
  EXPECT_EQ(t[14].help, 1219);
  EXPECT_EQ(DocHeaderLayout(kDocInvoice, t), 26);
  EXPECT_EQ(t[25].help, 781);
  EXPECT_EQ(t[4].options, 0);
  EXPECT_EQ(t[5].options, 0x90);
  EXPECT_EQ(t[0].options, 0x80);
  EXPECT_EQ(DocHeaderLayout(kDocSalesReturn, t), 26);
  EXPECT_EQ(t[23].options, 0x80) << "the sales return's own reference";
  EXPECT_EQ(DocHeaderLayout(kDocQuote, t), 26);
  EXPECT_EQ(t[22].help, 1317);
  EXPECT_EQ(DocHeaderLayout(kDocRecurringInvoice, t), 17);
  EXPECT_EQ(t[2].mode, 2) << "a recurring invoice has no date";
  EXPECT_EQ(t[3].mode, 2);
  EXPECT_EQ(t[14].options, 0x80);
  EXPECT_EQ(t[16].help, 282);
  EXPECT_EQ(t[17].number, 0);
  EXPECT_EQ(DocHeaderLastField(kDocQuote), 25) << "Enter on 25 completes a quote";
  EXPECT_EQ(DocHeaderLastField(kDocInvoice), 26);
  EXPECT_EQ(DocHeaderLastField(kDocRecurringInvoice), 17);
}

TEST(DocLetter, ForeignLettersByKind) {
  EXPECT_TRUE(DocLetterForeign(kDocInvoice, 'R'));
  EXPECT_FALSE(DocLetterForeign(kDocSalesReturn, 'R'));
  EXPECT_TRUE(DocLetterForeign(kDocPurchaseOrder, 'I'));
  EXPECT_FALSE(DocLetterForeign(kDocReceiving, 'I'));
  EXPECT_FALSE(DocLetterForeign(kDocQuote, 'O'));
}

// The header page of a kind loaded on a window, outside its input loop, in
// the company the base makes.
template <class Company>
class HeaderPage : public Company {
 protected:
  void TearDown() override {
    PageClose();
    Company::TearDown();
  }
  void PageOpen(int kind) {
    w_ = std::make_unique<DocWindow>();
    w_->form.controller = w_.get();
    w_->headerPage = &state_;
    DocSession& s = w_->session;
    s.kind = kind;
    ASSERT_TRUE(DocFileSetOpen(kind, &s.files));
    ASSERT_TRUE(DocPrefsLoad(&s));
    ASSERT_EQ(PkSessionStart(&w_->form), 0);
    DocHeaderLayout(kind, state_.fields);
    ASSERT_NE(PkTemplateLoad(&w_->form, state_.fields, 1), 0);
    ASSERT_EQ(PkWindowOpen(&w_->form.window, 0, 0, kPkLastWindowRow, kPkScreenColumns - 1, kPkFrameSingle, 0, 32,
                           nullptr), 0);
    std::snprintf(w_->form.window.resource, sizeof w_->form.window.resource, "%s", DocKindInfoOf(kind)->screen);
    PkWindowPrepare(&w_->form.window);
    PkAreaDefine(&w_->form.window, kDocGridArea, kDocGridRow, kDocGridColumn, kDocGridRows, kDocGridColumns);
    s.visibleLines = DocVisibleLines(&w_->form.window);
    s.header.shipToMode = 'N';
    s.header.onAccount = 'Y';
  }
  void PageClose() {
    if (!w_) return;
    PkWindowClose(&w_->form.window);
    PkSessionEnd(&w_->form);
    w_->session.files.Close();
    w_.reset();
  }
  // The status a second station gets locking the invoice of the number.
  static int LockElsewhere(const std::string& number) {
    Peer peer([number](Peer&) {
      FileHandle h = company::Opened(kDocInvoiceHeaderFile);
      BiPoHeaderKey k{'I', {}, 0};
      DocNumberPut(k.docNumber, number.c_str());
      TagBiPoHeader read{};
      return static_cast<int>(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h.get(), &k, &read, sizeof read));
    });
    return peer.Join();
  }
  TagForm* Form() { return &w_->form; }
  TagBiPoHeader& H() { return w_->session.header; }
  std::string Field(int n) { return PkFieldText(state_.fields, n); }
  void Type(int n, const char* text) { PkFieldSet(state_.fields, n, text); }

  std::unique_ptr<DocWindow> w_;
  DocHeaderState state_;
};

class DocHeaderTest : public HeaderPage<DocCompany> {
 protected:
  void SetUp() override { DocSetUp(); }
  // On the forms set-up screen of the File > New company, the kind's
  // numbers typed by hand ('Y') or not ('N') and the last number used (a
  // lowered one let go on with Continue).
  void Numbering(int kind, char flag, uint32_t last) {
    ASSERT_TRUE(kind == kDocInvoice || kind == kDocPurchaseOrder);
    const char* type = kind == kDocInvoice ? "I" : "O";
    const bool lowered = last < Counter(kind);
    ScreenRecorder typed(std::string("\"") + type + "\" Enter Enter Enter \"" + flag + "\" Enter \"" +
                         std::to_string(last) + "\" Enter F10" + (lowered ? " Enter" : "") + " Esc");
    TransInfoPref info{};
    EXPECT_EQ(EditFormSetup(), 0);
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
    EXPECT_EQ(info.entries[DocKindInfoOf(kind)->numberingEntry].numberingFlag, flag) << typed.All();
    EXPECT_EQ(Counter(kind), last) << typed.All();
  }
  uint32_t Counter(int kind) {
    TransInfoPref info{};
    gnrlfile::Stored(kPrefKeyTransInfo, &info);
    return info.lastNumbers[DocKindInfoOf(kind)->numberingEntry];
  }
  void Open(int kind, char numbering = 'N', uint32_t last = 41) {
    Numbering(kind, numbering, last);
    PageOpen(kind);
  }
  void Close() { PageClose(); }
  // A header as the conversion of older files carries it: a two-digit-year
  // date, or posted and kept.
  static TagBiPoHeader Stored(int kind, const char* number, char posted = 'N', int32_t date = 20240315) {
    TagBiPoHeader h{};
    h.docType = DocTypeLetter(kind);
    DocNumberPut(h.docNumber, number);
    h.deleted = h.printed = 'N';
    h.posted = posted;
    h.docDate = date;
    h.shipToMode = 'N';
    CustVendCodeForm(h.custVendCode, "ACME");
    std::snprintf(h.billTo.name, sizeof h.billTo.name, "Acme Supply");
    Insert(DocKindInfoOf(kind)->headerFile, &h, sizeof h);
    return h;
  }
};

// The header page over documents typed on their windows, with the on-line
// ledger on.
class DocHeaderTypedTest : public HeaderPage<docsessiontest::DocSessionFixture> {
 protected:
  // A product typed on its screen, each of its costs 4.00.
  static TagProduct Item(const char* code) {
    return mastertyped::Product(code, {{kProdFieldDescription, std::string("Item ") + code},
                                       {kProdFieldStandardCost, "4"},
                                       {kProdFieldAverageCost, "4"},
                                       {kProdFieldLastCost, "4"}});
  }
  // A product typed on its screen (price 5.00, costs 3.00) and put in the
  // warehouse as a user does: the warehouse typed on its screen, the
  // product listed under a master item on the master-item screen.
  void InWarehouse(const char* code, const char* warehouse) {
    Create({kWarehouseFile});
    mastertyped::Product(code, {{kProdFieldDescription, std::string("Item ") + code},
                                {kProdFieldStandardCost, "3"},
                                {kProdFieldAverageCost, "3"},
                                {kProdFieldLastCost, "3"},
                                {kProdFieldPrice, "5"}});
    {
      ScreenRecorder keys(std::string("\"") + warehouse + "\" Enter \"Second store\" F10 Esc");
      EditWarehouses(nullptr);
      EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    }
    {
      ScreenRecorder master("\"WM\" Enter \"Widgets\" F10 Esc");
      EXPECT_EQ(EditMasterItems(nullptr), 0);
      EXPECT_EQ(master.KeysLeft(), 0u) << master.All();
    }
    {
      // Into the master item's list: the product's code and the warehouse.
      ScreenRecorder keys(std::string("\"WM\" Enter Ctrl+End Enter \"") + code + "\" Enter \"" + warehouse +
                          "\" Enter F10 Esc");
      EXPECT_EQ(EditMasterItems(nullptr), 0);
      EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
      char key[sizeof(TagProduct::code)] = {};
      ItemCodeForm(key, code);
      const TagProduct p = ReadBack<TagProduct>(kProductFile, key, sizeof key);
      char wh[sizeof p.warehouseCode] = {};
      WarehouseCodeForm(wh, warehouse);
      EXPECT_EQ(std::memcmp(p.warehouseCode, wh, sizeof wh), 0) << keys.All();
      EXPECT_DOUBLE_EQ(p.salesPrice, 5) << keys.All();
    }
  }
  // The back orders of a receipt's lines, in line order.
  static std::vector<double> BackOrders(int32_t receipt) {
    std::vector<double> out;
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocReceivingLineFile))
      if (l.ReceiptNo == receipt) out.push_back(l.QtyBackOrdered);
    return out;
  }
};

TEST_F(DocHeaderTest, FromScreenClearsThePrintedMarksRecomputesThePeriodAndRebuildsTheCityLine) {
  Open(kDocInvoice);
  H().printed = 'Y';
  H().flag386 = 'Y';
  H().period = 1;
  Type(kHfNumber, "       100");
  Type(kHfCity, "Springfield");
  Type(kHfState, "IL");
  Type(kHfZip, "62701");
  PkFieldSetDate(state_.fields, kHfDate, 20240515);
  DocHeaderFromScreen(Form());
  EXPECT_EQ(H().printed, 'N');
  EXPECT_EQ(H().flag386, 'N');
  EXPECT_EQ(H().docDate, 20240515);
  EXPECT_EQ(H().period, PeriodDateOfDate(20240515, &w_->session.periods));
  EXPECT_NE(H().period, 0);
  EXPECT_STREQ(H().billTo.addressLine3, "Springfield IL 62701");
  EXPECT_EQ(H().docType, 'I');
  EXPECT_EQ(H().onAccount, 'Y');
}

TEST_F(DocHeaderTest, AnEmptyShipToModeShowsShipToWithANameAndNoneWhenTheAddressIsBlank) {
  Open(kDocInvoice);
  H().shipToMode = 0;
  H().posted = 'N';
  std::snprintf(H().shipTo.name, sizeof H().shipTo.name, "Dock 4");
  DocHeaderToScreen(Form());
  EXPECT_EQ(Field(kHfShipToMode), "Ship To");
  EXPECT_EQ(H().shipToMode, 'S');
  H().shipToMode = 0;
  std::memset(H().shipTo.name, ' ', 10);
  DocHeaderToScreen(Form());
  EXPECT_EQ(Field(kHfShipToMode), "None");
  EXPECT_EQ(Field(kHfStatus), "Not Posted");
}

TEST_F(DocHeaderTest, TheDefaultMessageFillsTheFooterOnlyWhenItsFirstThreeLinesAreBlank) {
  // The default message typed on its screen: three lines, then Yes.
  char key[sizeof(MessageCodeRec::code)] = {};
  CodeStoredForm(key, "THX", sizeof key - 1);
  MsgCodeScreen screen;
  const MessageCodeRec m = mastertyped::SavedBy<MessageCodeRec>(
      screen, "\"THX\" Enter \"Thank you 1\" Enter \"Thank you 2\" Enter \"Thank you 3\" Enter \"Y\"",
      kMessageCodeFile, key);
  ASSERT_EQ(m.defaultFlag, 'Y');
  ASSERT_STREQ(m.lines[2], "Thank you 3");
  Open(kDocInvoice);
  std::snprintf(H().footerLines[3], sizeof H().footerLines[3], "own line 4");
  DocHeaderToScreen(Form());
  EXPECT_STREQ(H().footerLines[0], "Thank you 1");
  EXPECT_STREQ(H().footerLines[2], "Thank you 3");
  EXPECT_STREQ(H().footerLines[3], "own line 4");
  std::memset(H().footerLines, 0, sizeof H().footerLines);
  std::snprintf(H().footerLines[1], sizeof H().footerLines[1], "mine");
  DocHeaderToScreen(Form());
  EXPECT_EQ(H().footerLines[0][0], '\0');
  EXPECT_STREQ(H().footerLines[1], "mine");
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(DocHeaderTest, TheKeyTakesTheLaunchNumberOnceInTheStoredForm) {
  Open(kDocInvoice);
  std::snprintf(w_->session.launch.tranNo, sizeof w_->session.launch.tranNo, "77");
  w_->session.launch.mrNo = 3;
  BiPoHeaderKey key{};
  DocKeyBuild(Form(), &key);
  EXPECT_EQ(std::string(key.docNumber), "        77");
  EXPECT_EQ(key.docType, 'I');
  EXPECT_EQ(key.receiptNumber, 0) << "only a receiving keeps a receipt number";
  EXPECT_EQ(w_->session.launch.tranNo[0], '\0');
  Type(kHfNumber, "A-5");
  DocKeyBuild(Form(), &key);
  EXPECT_EQ(std::string(key.docNumber), "       A-5") << "a free number too";
}

TEST_F(DocHeaderTest, ABlankNumberProposesTheNextWithoutReservingIt) {
  Open(kDocInvoice);
  ScreenRecorder screen;
  EXPECT_EQ(DocNumberCheckAutomatic(Form()), kPkGoOn);
  EXPECT_EQ(Field(kHfNumber), "        42");
  EXPECT_EQ(std::string(H().docNumber), "        42");
  EXPECT_EQ(w_->session.existingLoaded, 0);
  EXPECT_EQ(Counter(kDocInvoice), 41u) << "a proposal reserves nothing";
  EXPECT_EQ(PkFieldDate(state_.fields, kHfDate), SessionWorkingDate()) << Field(kHfDate);
  EXPECT_EQ(H().posted, 'N');
}

TEST_F(DocHeaderTest, ATypedNumberNotOnFileGives339AndTenBlanks) {
  Open(kDocInvoice);
  ScreenRecorder screen({kPkKeyEsc});
  Type(kHfNumber, "999");
  EXPECT_EQ(DocNumberCheckAutomatic(Form()), kPkStay);
  EXPECT_TRUE(screen.SawMessage(kMsgNumberNotFound));
  EXPECT_TRUE(PkTextIsBlank(Field(kHfNumber).c_str()));
}

TEST_F(DocHeaderTest, FreeNumberingStartsANewDocumentUnderATypedNumber) {
  Open(kDocInvoice, 'Y');
  Type(kHfNumber, "INV-A");
  EXPECT_EQ(DocNumberCheckFree(Form()), kPkGoOn);
  EXPECT_EQ(std::string(H().docNumber), "     INV-A");
  EXPECT_EQ(w_->session.existingLoaded, 0);
  ScreenRecorder screen({kPkKeyEsc});
  Type(kHfNumber, "");
  EXPECT_EQ(DocNumberCheckFree(Form()), kPkStay);
  EXPECT_TRUE(screen.SawMessage(kMsgNumberNeeded));
}

TEST_F(DocHeaderTest, AStoredDocumentOpensLockedAndAPostedOneReadOnlyAndUnlocked) {
  Stored(kDocInvoice, "100", 'N', 991231);
  Stored(kDocInvoice, "101", 'Y');
  Open(kDocInvoice);

  Type(kHfNumber, "100");
  EXPECT_EQ(DocNumberCheckAutomatic(Form()), kPkGoOn);
  EXPECT_EQ(w_->session.existingLoaded, 1);
  EXPECT_EQ(Field(kHfName), "Acme Supply");
  EXPECT_EQ(state_.workingDate, 19991231) << "a stored date of two-digit years";
  EXPECT_EQ(LockElsewhere("100"), 84) << "the open document is locked";

  state_.textOnEntry[0] = '\0';
  Type(kHfNumber, "101");
  EXPECT_EQ(DocNumberCheckAutomatic(Form()), kDocNumberViewOnly);
  EXPECT_EQ(w_->session.posted, 'Y');
  EXPECT_EQ(Field(kHfStatus), " Posted");
  EXPECT_EQ(LockElsewhere("101"), 0) << "a posted document is never kept locked";
}

TEST_F(DocHeaderTypedTest, ADocumentLockedElsewhereGivesTheRecordManagerErrorAndTenBlanks) {
  static std::string number;
  number = Number(TypedInvoice());
  // A second station holds the invoice while this one types its number.
  Peer peer([](Peer& self) {
    FileHandle h = company::Opened(kDocInvoiceHeaderFile);
    BiPoHeaderKey k{'I', {}, 0};
    DocNumberPut(k.docNumber, number.c_str());
    TagBiPoHeader read{};
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h.get(), &k, &read, sizeof read) == 0);
    self.Send('L');
    self.Recv();
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'L');
  PageOpen(kDocInvoice);
  EscRecorder screen;
  Type(kHfNumber, number.c_str());
  EXPECT_EQ(DocNumberCheckAutomatic(Form()), kPkStay);
  EXPECT_TRUE(PkTextIsBlank(Field(kHfNumber).c_str()));
  EXPECT_TRUE(ReportedOn(84, "ZORINHD"));
  peer.Send('E');
  EXPECT_EQ(peer.Join(), 0);
  PageClose();
  EXPECT_BOOKS_AGREE(dir_);
}

// An order's header under the letter 'I' in the orders' file is refused on
// the order page. Only an older company's orders' file, carried over by the
// conversion as it stands, holds one: this system marks no order so.
TEST_F(DocHeaderTest, APurchaseOrderAlreadyReceivedIsRefused) {
  TagBiPoHeader received{};
  received.docType = 'I';
  DocNumberPut(received.docNumber, "55");
  received.deleted = received.posted = 'N';
  Insert(kDocOrderHeaderFile, received);
  Open(kDocPurchaseOrder);
  ScreenRecorder screen({kPkKeyEsc});
  Type(kHfNumber, "55");
  EXPECT_EQ(DocNumberCheckAutomatic(Form()), kPkStay);
  EXPECT_TRUE(screen.SawMessage(kMsgOrderReceived)) << screen.All();
  EXPECT_TRUE(PkTextIsBlank(Field(kHfNumber).c_str()));
}

TEST_F(DocHeaderTypedTest, AUserLimitedToWarehousesCannotOpenADocumentOfAnothersProduct) {
  InWarehouse("WIDGET", "W2");
  Typed(kDocReceiving, "V1", Row("WIDGET", 4, 3));
  const std::string number = Number(Typed(kDocInvoice, "C1", Row("WIDGET", 1, 5)));
  AddUser("CLERK", "pw", {}, true);
  AllowWarehouse("CLERK", "W1");
  ASSERT_EQ(SupervisorPasswordSet("boss"), 0);
  SignedOnAs(kAccessUser, "CLERK");
  PageOpen(kDocInvoice);
  ScreenRecorder screen({kPkKeyEsc});
  Type(kHfNumber, number.c_str());
  EXPECT_EQ(DocNumberCheckAutomatic(Form()), kPkStay);
  EXPECT_TRUE(screen.SawMessage(kMsgWarehouseDocument)) << screen.All();
  EXPECT_TRUE(PkTextIsBlank(Field(kHfNumber).c_str()));

  AllowWarehouse("CLERK", "W2");
  state_.textOnEntry[0] = '\0';
  Type(kHfNumber, number.c_str());
  EXPECT_EQ(DocNumberCheckAutomatic(Form()), kPkGoOn);
  PageClose();
  EXPECT_BOOKS_AGREE(dir_);
}

// A purchase order and a receiving made from it share a number; each shows
// its own lines: the line added on receiving, and the one added to the
// order afterwards, stay with their documents.
TEST_F(DocHeaderTypedTest, TheGridShowsTheDocumentsOwnLines) {
  for (const char* code : {"P2", "P3"}) Item(code);
  ProgramDate("01202024");
  const TagBiPoHeader po = Typed(kDocPurchaseOrder, "V1", Row("P1", 10));
  const std::string order = Number(po);
  // The order's number; Enter: Yes to receive it; on the lines page below
  // its line a new one of P2.
  Window(kDocReceiving, "", "\"" + order + "\" Enter Enter F10 " + Received(4) + Row("P2", 2) + " F10 F10 Esc Esc");
  ASSERT_EQ(BackOrders(1).size(), 2u) << "the receiving holds its own second line";
  Changed(kDocPurchaseOrder, po, Row("P3", 1) + " F10 F10");

  const std::string ordered = Window(kDocPurchaseOrder, "tranno='" + order + "'", "Esc Esc");
  const std::string received = Window(kDocReceiving, Receipt(order, 1), "Esc Esc");
  for (const auto& [item, onOrder, onReceiving] :
       {std::tuple{"Item P1", true, true}, std::tuple{"Item P2", false, true}, std::tuple{"Item P3", true, false}}) {
    EXPECT_EQ(ordered.find(item) != std::string::npos, onOrder) << item << ordered;
    EXPECT_EQ(received.find(item) != std::string::npos, onReceiving) << item << received;
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// A receiving just opened takes each line's back order from its order line
// again (never below zero); once the lines page ran it leaves them alone.
TEST_F(DocHeaderTypedTest, AReceivingJustOpenedRecomputesItsBackOrdersFromTheOrderLines) {
  Item("P2");
  ProgramDate("01202024");
  static std::string order;
  order = Number(Typed(kDocPurchaseOrder, "V1", Row("P1", 10) + Row("P2", 3)));
  // Receipts 1 and 2 are made from the order before anything arrives: the
  // second from the list of the order's receivings, "Add New", Yes.
  Window(kDocReceiving, "", "\"" + order + "\" Enter Enter F10 F10 F10 Esc Esc");
  Window(kDocReceiving, "", "\"" + order + "\" Enter Down Enter Enter F10 F10 F10 Esc Esc");
  // Receipt 1 takes 4 of the 10 and 5 of the 3.
  Window(kDocReceiving, Receipt(order, 1), "F10 " + Received(4) + Received(5) + "F10 F10 Esc Esc");
  ASSERT_EQ(BackOrders(2), (std::vector<double>{10, 3})) << "receipt 2 as it was made";

  // Receipt 2 opened; on its lines page another station receives one more
  // of P1 on receipt 1; Up goes back to the header.
  std::vector<double> opened, back;
  int peerResult = -1;
  FormProbe keys("F10 Up F10 F10 F10 Esc Esc");
  keys.probe = [&](int read, TagForm*) {
    if (read == 0) opened = BackOrders(2);
    if (read == 1) {
      Peer other([](Peer&) {
        ScreenRecorder theirs("F10 " + Received(5) + "F10 F10 Esc Esc");
        PEER_CHECK(DocEntrySession(kDocReceiving, DocLaunchParse(Receipt(order, 1).c_str())) == 1);
        return 0;
      });
      peerResult = other.Join();
    }
    if (read == 2) back = BackOrders(2);
  };
  EXPECT_EQ(DocEntrySession(kDocReceiving, DocLaunchParse(Receipt(order, 2).c_str())), 1);
  EXPECT_EQ(peerResult, 0) << keys.All();
  EXPECT_EQ(opened, (std::vector<double>{6, 0})) << "10 - 4, and 3 - 5 kept at 0";
  EXPECT_EQ(back, (std::vector<double>{6, 0})) << "back from the lines page: nothing recomputed";
  Window(kDocReceiving, Receipt(order, 2), "Esc Esc");
  EXPECT_EQ(BackOrders(2), (std::vector<double>{5, 0})) << "opened again: 10 - 5";
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace docheadertest
