// The document window with scripted pages: each page takes the next key of
// the script and notes what it saw of the session. The file set and the
// preferences, the checks before the window opens, the launch string, the
// invoice-quote switch, the page loop, the locks let go after each document
// and printing the current document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <initializer_list>
#include <vector>

#include "bookscheck.h"
#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/syspref.h"
#include "records/systempref_record.h"
#include "core/users.h"
#include "corefiles.h"
#include "doc_session_fixture.h"
#include "docs/doc_guards.h"
#include "docs/doc_header.h"
#include "docs/doc_session.h"
#include "records/formatpref_record.h"
#include "reports/forms/formfiles.h"
#include "writertest.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "peer.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/openitems/oiheader.h"
#include "progcopy.h"
#include "records/gltran_record.h"
#include "run.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"
#include "records/product_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "storedforms.h"
#include "mastertyped.h"
#include "filenew.h"
#include "settingstyped.h"
#include "syspreftyped.h"
#include "records/acctnumber.h"

namespace docwindowtest {

// What the scripted pages saw, page by page.
struct Visit {
  char page;  // 'H', 'L', 'F'
  int kind;
  std::string cvNo;
  std::string tranNo;
  int16_t handles[kDocSlotCount];
  nx::NxFileSpec files[kDocSlotCount];  // each handle's statistics while open
  char posted;
  int visibleLines;
  int16_t orderLinesKey;
  int16_t openItemsKey;
  int16_t serialMovesKey;
};
std::vector<Visit> g_visits;
// Run in the header page and in the lines page before they take their key
// (null: none).
void (*g_onHeader)(DocWindow*) = nullptr;
void (*g_onLines)(DocWindow*) = nullptr;

int32_t Page(TagForm* form, char page) {
  DocWindow* w = DocWindowOf(form);
  Visit v{page, 0, "", "", {}, {}, 0, 0, -1, -1, -1};
  if (w) {
    const DocSession& s = w->session;
    v.kind = s.kind;
    v.cvNo = s.launch.cvNo;
    v.tranNo = s.launch.tranNo;
    for (int i = 0; i < kDocSlotCount; ++i) {
      v.handles[i] = s.files[i];
      char buffer[1024] = {};
      uint16_t length = 0;
      if (NxStat(s.files[i], buffer, sizeof buffer, &length) == 0) std::memcpy(&v.files[i], buffer, sizeof v.files[i]);
    }
    v.posted = s.posted;
    int16_t lock = 0;
    NxGetDefaults(s.files[kDocSlotOrderLines], &v.orderLinesKey, &lock);
    NxGetDefaults(s.files[kDocSlotOpenItems], &v.openItemsKey, &lock);
    NxGetDefaults(s.files[kDocSlotSerialMoves], &v.serialMovesKey, &lock);
    v.visibleLines = s.visibleLines;
    if (page == 'H' && g_onHeader) g_onHeader(w);
    if (page == 'L' && g_onLines) g_onLines(w);
  }
  g_visits.push_back(v);
  return PkKeyRead();
}
// Set: the next header page is the window's own, opening the document the
// window was launched for as a user's window does.
bool g_ownHeaderOnce = false;
int32_t Header(TagForm* form) {
  if (!g_ownHeaderOnce) return Page(form, 'H');
  g_ownHeaderOnce = false;
  return DocHeaderPage(form);
}
int32_t Lines(TagForm* form, int32_t) { return Page(form, 'L'); }
int32_t Footer(TagForm* form) { return Page(form, 'F'); }
constexpr DocPages kScripted{&Header, &Lines, &Footer};

// A form printer that prints nothing and answers each copy from a list.
class FakeEngine : public DocFormEngine {
 public:
  bool opens = true;
  std::vector<int> answers;  // per copy; 0 when the list runs out
  std::vector<int> passes;
  bool putOut = true;  // what ending the job answers
  int finished = 0, dropped = 0, closed = 0;
  std::string path;
  bool Open(int, const char* formPath, int16_t, const TransInfoEntry&, FormPrintState*) override {
    path = formPath;
    return opens;
  }
  bool LayoutScan(FormPrintState*) override { return true; }
  bool TemplateLoad(FormPrintState*) override { return true; }
  int DocPrint(int, const FormDocFiles&, const TransInfoEntry&, const TagBiPoHeader&, FormPrintState* st) override {
    passes.push_back(st->printPass);
    const size_t i = passes.size() - 1;
    return i < answers.size() ? answers[i] : 0;
  }
  bool Finish(bool) override {
    ++finished;
    return putOut;
  }
  void Drop() override { ++dropped; }
  void Close() override { ++closed; }
};

std::string Trace() {
  std::string t;
  for (const Visit& v : g_visits) t += v.page;
  return t;
}

class DocWindowTest : public company::CompanyFolder {
 protected:
  bool skipBooks_ = false;  // a record planted or a routine run alone: no walk's books
  // A company made by File > New on 15 January 2024 (its periods are that
  // year's); invoices numbered by hand on the forms set-up screen; the chart
  // the interface accounts name typed on the account screen (T0 books its
  // nothing to 2300: the tax screen refuses an interface account), then the
  // interface accounts on theirs.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(20240115);
    filenew::Made(dir_, "Window Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'Y', 0);
    DocChartTyped();
    mastertyped::BankAccount("1010", 100);
    Interface(true);
    g_visits.clear();
    g_onHeader = nullptr;
    g_onLines = nullptr;
    corefiles::Reports().clear();
  }
  // Every walk leaves the books agreeing.
  void TearDown() override {
    g_onHeader = nullptr;
    g_onLines = nullptr;
    NxFaultClear();
    if (!skipBooks_ && !HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    PkProgramDateSet(0);
    storedforms::ExpectStoredForms(dir_);
    CompanyFolder::TearDown();
  }
  // The interface accounts every kind asks typed on their screen, or all
  // but sales (slot 5), which is blanked.
  static void Interface(bool complete) { DocInterfaceTyped(complete); }
  int Run(int kind, const std::string& script, const TranKeyBlock& launch = {}, DocFormEngine* engine = nullptr) {
    screen_ = std::make_unique<ScreenRecorder>(script);
    DocEntryParts parts;
    parts.pages = &kScripted;
    parts.engine = engine;
    const int result = DocEntrySession(kind, launch, parts);
    EXPECT_EQ(screen_->KeysLeft(), 0u) << Trace() << "\n" << screen_->All();
    EXPECT_FALSE(screen_->Dry()) << screen_->DryMessage() << "\n" << Trace();
    return result;
  }
  static TranKeyBlock Launch(const char* params) { return DocLaunchParse(params); }
  static nx::NxFileSpec Stat(int16_t handle) {
    nx::NxFileSpec spec{};
    char buffer[1024] = {};
    uint16_t length = 0;
    if (NxStat(handle, buffer, sizeof buffer, &length) == 0) std::memcpy(&spec, buffer, sizeof spec);
    return spec;
  }
  // What typing and saving reach besides the window's files (without them
  // the save fails and the header keeps no totals), and customer C1.
  void Parties() {
    if (partied_) return;
    partied_ = true;
    Create({kUserFile, kUserWarehouseFile, KyOIHeader::GetHdrFileId(kOIFileReceivables), kCheckRegFile,
            kGLHeaderFile, kGLLineFile, kJournalFile, kFileItemDetail, kPromoHeaderFile, kPromoDetailFile,
            kPromoCustomerFile, kUDFCustomerFile, kShipViaFile, kAssemblyFile, kProductAltFile,
            kProductHistoryFile, kUDFProductFile, kProductPictureFile, kUDFVendorFile, kUDFServiceFile});
    // Saved documents post as they go.
    LedgerOn();
    mastertyped::Tax("T0", "2300", "0");
    mastertyped::Terms("N30", "", 30);
    const TagCustVend c1 = mastertyped::Customer(
        "C1", {{kCVFieldName, "C1"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T0"}, {kCFieldTerms, "N30"}});
    ASSERT_EQ(FieldTextOf(c1.taxCode, sizeof c1.taxCode), "T0");
    // With the ledger on line a document is saved with lines only.
    mastertyped::Service("SRV", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "10"}});
  }
  // The keys of a row of one of the item, typed over the quantity shown.
  static std::string Row(const char* item) {
    std::string row = std::string("\"") + item + "\" Enter Enter";
    for (int i = 0; i < 13; ++i) row += " Del";
    return row + " \"1\" End ";
  }
  // An invoice typed on the whole window under its typed number for C1,
  // dated 15 January 2024, its rows' keys typed (one of SRV when none), saved
  // with F10 on its footer: its header as stored.
  TagBiPoHeader TypedInvoice(const char* number, std::string rows = "") {
    Parties();
    if (rows.empty()) rows = Row("SRV");
    TagBiPoHeader h{};
    FormProbe typed(std::string("\"") + number + "\" Enter \"011524\" Enter \"C1\" Enter F10 " + rows +
                    " F10 F10 Esc Esc");
    typed.probe = [&](int, TagForm* form) {
      if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0]) h = w->session.header;
    };
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    EXPECT_EQ(typed.All().find("rror"), std::string::npos) << typed.All();
    const TagBiPoHeader stored = ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &h, kBiPoHeaderKeySize);
    EXPECT_EQ(std::string(stored.docNumber), std::string(10 - std::strlen(number), ' ') + number) << typed.All();
    return stored;
  }
  // Runs the window launched for the stored document, its header page the
  // window's own until it is first left.
  int RunOn(const TagBiPoHeader& stored, const std::string& script, DocFormEngine* engine = nullptr) {
    std::string number(stored.docNumber, strnlen(stored.docNumber, sizeof stored.docNumber));
    number.erase(0, std::min(number.size(), number.find_first_not_of(' ')));
    g_ownHeaderOnce = true;
    const int result = Run(kDocInvoice, script, Launch(("tranno='" + number + "'").c_str()), engine);
    g_ownHeaderOnce = false;
    return result;
  }
  bool partied_ = false;
  // The ledger and register switched on on System Preferences, and the
  // options given.
  static void LedgerOn(std::initializer_list<std::pair<int, char>> more = {}) {
    syspreftyped::Change({{kSysOptGLOnLine, 'Y'}, {kSysOptCheckRegisterOnLine, 'Y'}});
    if (more.size() == 0) return;
    // No screen of this program sets these (option 13, the copies to
    // print, among them): the record as another program leaves it.
    TagSystemPref pref = syspreftyped::Stored();
    for (auto [option, value] : more) pref.options[option] = value;
    PutPref(kPrefKeySystem, &pref, sizeof pref);
    SysPrefLoad(0, nullptr);
  }

  std::unique_ptr<ScreenRecorder> screen_;
};

TEST_F(DocWindowTest, TheFileSetOpensInSlotOrderAndEscClosesEveryHandle) {
  EXPECT_EQ(Run(kDocInvoice, "Esc"), 1);
  ASSERT_EQ(g_visits.size(), 1u);
  const Visit& v = g_visits[0];
  EXPECT_EQ(v.kind, kDocInvoice);
  EXPECT_EQ(v.posted, 'N');
  EXPECT_EQ(v.visibleLines, 4) << "8 grid rows, two a line";
  EXPECT_EQ(v.openItemsKey, 3) << "open items by document";
  EXPECT_EQ(v.serialMovesKey, 1) << "serial movements by link";
  EXPECT_EQ(v.orderLinesKey, 0) << "only receivings read order lines by vendor";
  const int expected[kDocSlotCount] = {
      kDocInvoiceHeaderFile, kDocInvoiceLineFile, kCustomerFile,    kOIFileReceivables, kBillingCodeFile,
      kMessageCodeFile,      kProductFile,        kServiceFile,     kPriceBreakFile,    kTermsFile,
      kTaxFile,              kAltAddressFile,     kVendAddressFile, kCustAddressFile,   kFileGnrl,
      kSalesPersonFile,      kSerialDetailFile,   kDocOrderLineFile, kMasterItemFile,   kWeightUnitFile,
      kAcctFile};
  for (int slot = 0; slot < kDocSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    FileHandle own = company::Opened(expected[slot]);
    const nx::NxFileSpec want = Stat(own.get()), got = v.files[slot];
    EXPECT_NE(v.handles[slot], 0);
    EXPECT_EQ(got.recordLength, want.recordLength);
    EXPECT_EQ(got.keyCount, want.keyCount);
  }
  // Every handle of the window is closed again.
  for (int slot = 0; slot < kDocSlotCount; ++slot) {
    char buffer[64];
    uint16_t length = 0;
    EXPECT_NE(NxStat(v.handles[slot], buffer, sizeof buffer, &length), 0) << slot;
  }
  for (const corefiles::Report& r : corefiles::Reports()) ADD_FAILURE() << r.status << " " << r.operation << " " << r.path;
}

TEST_F(DocWindowTest, PurchaseKindsTakeTheVendorSideAndReceivingsReadOrderLinesByVendor) {
  EXPECT_EQ(Run(kDocReceiving, "Esc"), 1);
  ASSERT_EQ(g_visits.size(), 1u);
  const nx::NxFileSpec* f = g_visits[0].files;
  EXPECT_EQ(f[kDocSlotHeader].recordLength, Stat(company::Opened(kDocReceivingHeaderFile).get()).recordLength);
  EXPECT_EQ(f[kDocSlotCustVend].keyCount, Stat(company::Opened(kVendorFile).get()).keyCount);
  EXPECT_EQ(f[kDocSlotCodes].recordLength, Stat(company::Opened(kPurchaseCodeFile).get()).recordLength);
  EXPECT_EQ(g_visits[0].orderLinesKey, 5);
}

TEST_F(DocWindowTest, NoWindowWithoutTheTaxFileOrAnInterfaceAccount) {
  ASSERT_EQ(NxDelete(FilePath(kTaxFile)), 0);
  {
    ScreenRecorder screen("Enter Enter");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}, {&kScripted, nullptr}), 1);
    EXPECT_TRUE(ReportedOn(nx::kFileNotFound, "ZORTXTB")) << screen.All();
    EXPECT_TRUE(g_visits.empty());
  }
  Create({kTaxFile});
  Interface(false);
  {
    ScreenRecorder screen("Enter Enter");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}, {&kScripted, nullptr}), 1);
    EXPECT_TRUE(screen.SawMessage(kMsgIfaceSlotEmpty)) << screen.All();
    EXPECT_TRUE(g_visits.empty());
  }
  // Purchase orders do not ask for the sales account.
  EXPECT_EQ(Run(kDocPurchaseOrder, "Esc"), 1);
  EXPECT_EQ(Trace(), "H");
}

TEST_F(DocWindowTest, APreferenceRecordMissingIsReportedAndKeepsTheWindowShut) {
  // Raw: a record lost from the settings file, then put back as it was.
  TransInfoPref info{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
  PeriodsRec periods{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
  for (const char* key : {kPrefKeyPeriods, kPrefKeyTransInfo}) {
    SCOPED_TRACE(key);
    DeletePref(key);
    corefiles::Reports().clear();
    ScreenRecorder screen("Enter Enter");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}, {&kScripted, nullptr}), 1);
    EXPECT_TRUE(g_visits.empty());
    EXPECT_TRUE(ReportedOn(nx::kKeyNotFound, "ZORGNRL")) << screen.All();
    if (std::strcmp(key, kPrefKeyPeriods) == 0)
      Put(periods);
    else
      Put(info);
  }
}

TEST_F(DocWindowTest, APhysicalCountClosesTheStockKindsOnly) {
  // A count in progress is started by the physical count program, not by
  // this one: its record is put on file as that program leaves it.
  char count[24] = {};
  ItemCodeForm(count, "WIDGET");
  Insert(kPhysicalCountFile, count, sizeof count);
  for (int kind : {kDocReceiving, kDocPurchaseReturn, kDocInvoice, kDocSalesReturn}) {
    SCOPED_TRACE(kind);
    g_visits.clear();
    ScreenRecorder screen("Enter");
    EXPECT_EQ(DocEntrySession(kind, {}, {&kScripted, nullptr}), 1);
    EXPECT_TRUE(screen.SawMessage(kMsgPhysCountInProgress)) << screen.All();
    EXPECT_TRUE(g_visits.empty());
  }
  for (int kind : {kDocPurchaseOrder, kDocRecurringInvoice, kDocQuote}) {
    SCOPED_TRACE(kind);
    g_visits.clear();
    EXPECT_EQ(Run(kind, "Esc"), 1);
    EXPECT_EQ(Trace(), "H");
  }
}

TEST_F(DocWindowTest, TheLaunchStringFillsTheKeysMetBeforeABadOne) {
  const TranKeyBlock full = Launch("tranno='12' mrno='7' cvno='C100'");
  EXPECT_STREQ(full.tranNo, "12");
  EXPECT_EQ(full.mrNo, 7);
  EXPECT_STREQ(full.cvNo, "C100");
  const TranKeyBlock cut = Launch("tranno='12' bogus='x' cvno='C1'");
  EXPECT_STREQ(cut.tranNo, "12");
  EXPECT_STREQ(cut.cvNo, "") << "pairs after an unknown key are not read";
  EXPECT_STREQ(Launch("cvno='ABCDEFGHIJKLM'").cvNo, "ABCDEFGHIJ") << "cut to 10";
  EXPECT_EQ(Launch("mrno='x9'").mrNo, 0);
  for (const char* blank : {"", "   ", static_cast<const char*>(nullptr)}) {
    const TranKeyBlock b = Launch(blank);
    const TranKeyBlock zero{};
    EXPECT_EQ(std::memcmp(&b, &zero, sizeof b), 0);
  }
  // The session starts from the launch block.
  EXPECT_EQ(Run(kDocInvoice, "Esc", Launch("tranno='12'")), 1);
  ASSERT_EQ(g_visits.size(), 1u);
  EXPECT_EQ(g_visits[0].tranNo, "12");
}

TEST_F(DocWindowTest, AWindowForOneCustomerEndsAfterItsDocumentIsSaved) {
  const TranKeyBlock one = Launch("cvno='C100'");
  g_onHeader = [](DocWindow* w) { DocNumberPut(w->session.header.docNumber, "5"); };
  // Esc and F6 on a document start a fresh one; F10 on the footer ends the
  // window.
  EXPECT_EQ(Run(kDocInvoice, "Esc F6 F10 F10 F10", one), 1);
  EXPECT_EQ(Trace(), "HHHLF");
  // Esc on an empty document leaves it.
  g_visits.clear();
  g_onHeader = nullptr;
  EXPECT_EQ(Run(kDocInvoice, "Esc", one), 1);
  EXPECT_EQ(Trace(), "H");
  EXPECT_EQ(g_visits[0].cvNo, "C100");
  // F7 from any page saves, prints and ends it too.
  g_visits.clear();
  g_onHeader = [](DocWindow* w) { DocNumberPut(w->session.header.docNumber, "5"); };
  FakeEngine engine;
  EXPECT_EQ(Run(kDocInvoice, "F10 F7", one, &engine), 1);
  EXPECT_EQ(Trace(), "HL");
  EXPECT_EQ(engine.passes.size(), 1u);
  // With no document on the screen F7 prints nothing and says so.
  g_visits.clear();
  g_onHeader = nullptr;
  FakeEngine unused;
  EXPECT_EQ(Run(kDocInvoice, "F10 F7 Enter Esc", one, &unused), 1);
  EXPECT_EQ(Trace(), "HLH");
  EXPECT_TRUE(unused.passes.empty());
  EXPECT_NE(screen_->All().find("There is no document to print yet."), std::string::npos) << screen_->All();
  // Without a customer the window goes on to the next document.
  g_visits.clear();
  EXPECT_EQ(Run(kDocInvoice, "F10 F10 F10 Esc"), 1);
  EXPECT_EQ(Trace(), "HLFH");
}

TEST_F(DocWindowTest, AltQSwitchesInvoicesToQuotesAndBack) {
  EXPECT_EQ(Run(kDocInvoice, "Alt+Q Esc Esc"), 1);
  ASSERT_EQ(g_visits.size(), 3u);
  EXPECT_EQ(g_visits[0].kind, kDocInvoice);
  EXPECT_EQ(g_visits[1].kind, kDocQuote);
  EXPECT_EQ(g_visits[2].kind, kDocInvoice) << "leaving quotes reopens invoices";
  // Quotes opened from the menu close on Esc; Alt+Q means nothing there.
  g_visits.clear();
  EXPECT_EQ(Run(kDocQuote, "Esc"), 1);
  EXPECT_EQ(Trace(), "H");
  g_visits.clear();
  EXPECT_EQ(Run(kDocQuote, "Alt+Q Esc"), 1);
  EXPECT_EQ(Trace(), "HL") << "on a quote Alt+Q is an ordinary key";
}

TEST_F(DocWindowTest, HomeAndUpMoveBetweenThePagesAndF10OnTheFooterEnds) {
  // Header F10, lines F10, footer Home, header Up (stays), header F10,
  // lines Up, header F10, lines F10, footer F10: the document ends; Esc.
  EXPECT_EQ(Run(kDocPurchaseOrder, "F10 F10 Home Up F10 Up F10 F10 F10 Esc"), 1);
  EXPECT_EQ(Trace(), "HLFHHLHLFH");
  // F10 on the header and the lines only moves on; Alt+Q ends nothing here.
  g_visits.clear();
  EXPECT_EQ(Run(kDocReceiving, "Alt+Q F10 F6 Esc"), 1);
  EXPECT_EQ(Trace(), "HLFH");
}

// The lines page keeps the totals only in the session: the page loop
// writes them back, on the first save and on a change.
TEST_F(DocWindowTest, ARecurringInvoiceHasNoFooterItsTotalsAreWrittenBack) {
  Parties();
  const TagTax tax = DocTaxTyped(
      "T7", {{TaxAccountField(0), "2300"}, {TaxPercentField(0), "7.5"}, {kTaxFieldPurchaseAccount, "2300"}});
  ASSERT_FLOAT_EQ(tax.billingRate, 7.5f);
  mastertyped::Customer("C7",
                        {{kCVFieldName, "C7"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T7"}, {kCFieldTerms, "N30"}});
  const ServiceRec service =
      mastertyped::Service("LAB", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "100"}});
  ASSERT_EQ(service.taxableFlag, 'Y');
  const TagBiPoHeader stored = docsessiontest::TypedRecurring("C7", Row("LAB"));
  ASSERT_EQ(std::string(stored.docNumber), "         1");
  // The recurring page looks up no tax rate: the invoices made from it take
  // their customer's tax when they are generated.
  EXPECT_DOUBLE_EQ(stored.subtotal, 100);
  EXPECT_DOUBLE_EQ(stored.total, stored.subtotal + stored.tax1.amount);
  EXPECT_DOUBLE_EQ(stored.netToPay, stored.total);
  // The row's quantity typed up to 2 on the reopened invoice.
  {
    std::string two = "F10 Home Enter Enter";
    for (int i = 0; i < 13; ++i) two += " Del";
    FormProbe typed(two + " \"2\" End F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocRecurringInvoice, Launch("tranno='1'")), 1);
    EXPECT_EQ(typed.All().find("rror"), std::string::npos) << typed.All();
  }
  const TagBiPoHeader after = ReadBack<TagBiPoHeader>(kDocRecurringHeaderFile, &stored, kBiPoHeaderKeySize);
  EXPECT_DOUBLE_EQ(after.subtotal, 200);
  EXPECT_DOUBLE_EQ(after.total, after.subtotal + after.tax1.amount);
  EXPECT_DOUBLE_EQ(after.netToPay, after.total);
  EXPECT_EQ(All<TagBiPoDetail>(kDocRecurringLineFile).size(), 1u);
  EXPECT_BOOKS_AGREE(dir_);
}

// The header page opens a stored document locked; the window lets it go
// once the document ends (F6 on the scripted lines page only ends it). The
// other process tries while the lines page runs, and again on the next
// document's header.
TEST_F(DocWindowTest, AfterEachDocumentASecondProcessCanLockTheHeaderItHeld) {
  const TagBiPoHeader stored = TypedInvoice("100");
  static Peer* peer = nullptr;
  static TagBiPoHeader key;
  key = stored;
  Peer other([](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.Open(kDocInvoiceHeaderFile) == 0);
    for (char c = self.Recv(); c == 'g'; c = self.Recv()) {
      TagBiPoHeader rec{};
      TagBiPoHeader k = key;
      const int16_t st = NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), &k, &rec, sizeof rec);
      if (st == 0) NxUnlock(nx::kOpUnlockSingle, h.get(), 0);
      self.Send(st == 0 ? 'y' : 'n');
    }
    return 0;
  });
  peer = &other;
  static std::vector<char> answers;
  answers.clear();
  g_onLines = g_onHeader = [](DocWindow*) {
    peer->Send('g');
    answers.push_back(peer->Recv());
  };
  EXPECT_EQ(RunOn(stored, "F10 F6 Esc"), 1);
  EXPECT_EQ(Trace(), "LH");
  other.Send('q');
  EXPECT_EQ(other.Join(), 0);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], 'n') << "held during its document";
  EXPECT_EQ(answers[1], 'y') << "let go once the document ended";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocWindowTest, F7PrintsOnePassOrThreeAndMarksOnlyWhatEveryPassPrinted) {
  const TagBiPoHeader stored = TypedInvoice("200");
  // A copy cancelled leaves a document among those not printed: the other
  // cases print one never printed.
  const TagBiPoHeader unprinted = TypedInvoice("201");
  const TagBiPoHeader other = TypedInvoice("202");
  ASSERT_EQ(stored.printed, 'N');
  auto printed = [&](const TagBiPoHeader& h) {
    return ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &h, kBiPoHeaderKeySize).printed;
  };
  std::string form;
  {
    FakeEngine engine;
    engine.answers = {0};
    EXPECT_EQ(RunOn(stored, "F7 Esc", &engine), 1);
    EXPECT_EQ(engine.passes, std::vector<int>({0}));
    EXPECT_NE(engine.path.find("INVOICE"), std::string::npos) << engine.path;
    form = engine.path;
    EXPECT_EQ(engine.finished, 1);
    EXPECT_EQ(engine.closed, 1);
    EXPECT_EQ(printed(stored), 'Y');
  }
  LedgerOn({{13, 'Y'}});
  {
    FakeEngine engine;
    engine.answers = {0, 27, 0};
    EXPECT_EQ(RunOn(unprinted, "F7 Esc", &engine), 1);
    EXPECT_EQ(engine.passes, std::vector<int>({1, 2, 1}));
    EXPECT_EQ(printed(unprinted), 'N');
  }
  // Every pass printed but the engine could not put the job out: not marked.
  {
    FakeEngine engine;
    engine.putOut = false;
    EXPECT_EQ(RunOn(other, "F7 Esc", &engine), 1);
    EXPECT_EQ(engine.passes, std::vector<int>({1, 2, 1}));
    EXPECT_EQ(engine.finished, 1);
    EXPECT_EQ(printed(other), 'N');
  }
  // The built printer without the kind's form file (File > New copied it;
  // taken out of the folder by hand): it says so, nothing is marked.
  {
    ASSERT_EQ(std::remove(form.c_str()), 0) << form;
    EXPECT_EQ(RunOn(other, "F7 Enter Esc"), 1);
    EXPECT_TRUE(screen_->SawMessage(kMsgFormFileMissing)) << screen_->All();
    EXPECT_EQ(printed(other), 'N');
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// The built printer on the preview, or on a text file at g_textPath: the
// invoice's form in the company folder.
std::string g_textPath;
int ChoosePreview(TagRepInfo* report, const char*, const char*, const char*) {
  ReportSetupPut(report, wt::DefaultSetup());
  report->outputKind = g_textPath.empty() ? kRepPreview : kRepTextFile;
  report->fileFormat = kRepFormatText;
  std::snprintf(report->outputPath, sizeof report->outputPath, "%s", g_textPath.c_str());
  return ReportOutputOpen(report);
}

class PrintingWindowTest : public DocWindowTest {
 protected:
  void SetUp() override {
    DocWindowTest::SetUp();
    output_.Install();
    ReportOutputCalls calls;
    calls.layoutDialog = &ChoosePreview;
    ReportOutputCallsSet(calls);
    std::ofstream(dir_ + "/INVOICE.FMT") << "INVOICE {INVNO....}\nH2\n{ITEM......} {EXT_AMT...}\n\n\nTOTAL {TOTAL.....}\n";
    // Raw: the invoice form's first part of one line, which no screen here
    // sets, over the numbers File > New made.
    TransInfoPref info{};
    std::memcpy(info.key, kPrefKeyTransInfo, sizeof info.key);
    info.entries[kDocInvoice].numberingFlag = 'Y';
    info.entries[kDocInvoice].width = 'N';
    info.entries[kDocInvoice].firstPartLines = 1;
    Put(info);
    // Two services at 10.00 and 20.00, one of each on the invoice.
    Parties();
    std::string rows;
    for (int n = 1; n <= 2; ++n) {
      mastertyped::Service(n == 1 ? "WIDGET" : "GADGET", {{kServFieldDescription, "Service " + std::to_string(n)},
                                                          {kServFieldPrice, std::to_string(10 * n)}});
      rows += Row(n == 1 ? "WIDGET" : "GADGET");
    }
    stored_ = TypedInvoice("200", rows);
  }
  void TearDown() override {
    g_textPath.clear();
    output_.Restore();
    DocWindowTest::TearDown();
  }
  char Printed() { return ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &stored_, kBiPoHeaderKeySize).printed; }
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const wt::Sent& s : wt::Rec().sent)
      if (s.op == rp::kRpOpCommand && (s.code == rp::kRpText || s.code == rp::kRpPlainText)) out.push_back(s.Text());
    return out;
  }

  wt::RecordingOutput output_;
  TagBiPoHeader stored_{};
};

TEST_F(PrintingWindowTest, F7PrintsTheFormThreePassesUnderOption13AndMarksOnce) {
  LedgerOn({{13, 'Y'}});
  EXPECT_EQ(RunOn(stored_, "F7 Esc"), 1);
  EXPECT_EQ(Printed(), 'Y');
  const std::vector<std::string> texts = Texts();
  auto count = [&](const std::string& t) { return std::count(texts.begin(), texts.end(), t); };
  EXPECT_EQ(count("INVOICE"), 2) << "passes 1 and 1 again print the first part\n" << ::testing::PrintToString(texts);
  EXPECT_EQ(count("H2"), 1) << "pass 2 the rest";
  EXPECT_EQ(count("WIDGET"), 1);
  EXPECT_EQ(count("TOTAL"), 1);
  EXPECT_EQ(wt::Rec().Count(rp::kRpNewPage), 1u) << "pass 1 ends no page";
  EXPECT_TRUE(wt::Rec().ended);
}

TEST_F(PrintingWindowTest, F7ToATextFileWritesTheForm) {
  g_textPath = dir_ + "/invoice.txt";
  EXPECT_EQ(RunOn(stored_, "F7 Esc"), 1);
  EXPECT_EQ(Printed(), 'Y');
  std::ifstream in(g_textPath);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("INVOICE 200", 0), 0u) << text.str();
  EXPECT_NE(text.str().find("GADGET              20.00"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("TOTAL"), std::string::npos) << text.str();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(PrintingWindowTest, ACancelWhilePrintingLeavesTheDocumentUnmarked) {
  screen_ = std::make_unique<wt::KeyAtPoll>(2, "F7 Enter Esc");
  DocEntryParts parts;
  parts.pages = &kScripted;
  g_ownHeaderOnce = true;
  EXPECT_EQ(DocEntrySession(kDocInvoice, Launch("tranno='200'"), parts), 1);
  g_ownHeaderOnce = false;
  EXPECT_EQ(screen_->KeysLeft(), 0u) << screen_->All();
  EXPECT_TRUE(screen_->SawMessage(1057)) << screen_->All();
  EXPECT_EQ(Printed(), 'N');
}

TEST_F(PrintingWindowTest, AFormNameReachingOutOfTheFolderIsRefused) {
  FormatPref formats{};
  FormFormatsInit(&formats);
  std::memcpy(formats.key, kPrefKeyFormat, sizeof formats.key);
  // A name no screen takes, as a hand-edited settings file holds it.
  PkTextPadCopy(formats.formNames[kDocInvoice], "../x", 8);
  Put(formats);
  EXPECT_EQ(RunOn(stored_, "F7 Enter Esc"), 1);
  EXPECT_TRUE(screen_->SawMessage(kMsgFormNameInvalid)) << screen_->All();
  EXPECT_EQ(Printed(), 'N');
  EXPECT_TRUE(Texts().empty());
}

// The window lets the document go before it prints; another process that
// takes the record meanwhile keeps the printed mark from being written.
TEST_F(DocWindowTest, ThePrintedMarkMeetingALockSaysSo) {
  const TagBiPoHeader stored = TypedInvoice("300");
  static TagBiPoHeader key;
  key = stored;
  Peer other([](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.Open(kDocInvoiceHeaderFile) == 0);
    PEER_CHECK(self.Recv() == 'g');
    TagBiPoHeader k = key, rec{};
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), &k, &rec, sizeof rec) == 0);
    self.Send('l');
    self.Recv();
    return 0;
  });
  // The other process locks the record while the copy prints.
  class LockingEngine : public FakeEngine {
   public:
    explicit LockingEngine(Peer& peer) : peer_(peer) {}
    int DocPrint(int kind, const FormDocFiles& files, const TransInfoEntry& entry, const TagBiPoHeader& header,
                 FormPrintState* st) override {
      peer_.Send('g');
      locked = peer_.Recv() == 'l';
      return FakeEngine::DocPrint(kind, files, entry, header, st);
    }
    bool locked = false;

   private:
    Peer& peer_;
  } engine(other);
  EXPECT_EQ(RunOn(stored, "F7 Enter Esc", &engine), 1);
  EXPECT_TRUE(engine.locked) << "the window let the record go before printing";
  EXPECT_EQ(engine.passes.size(), 1u);
  EXPECT_TRUE(screen_->SawMessage(kMsgPrintedMarkBusy)) << screen_->All();
  other.Send('q');
  EXPECT_EQ(other.Join(), 0);
  EXPECT_EQ(ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &stored, kBiPoHeaderKeySize).printed, 'N');
  EXPECT_BOOKS_AGREE(dir_);
}

// The window lets the document go before it prints. Another station that
// puts the ledger on line meanwhile gives the invoice its ledger
// transaction; the printed mark, written after, keeps that transaction's key
// (the mark wrote the header as the window had read it, and left the
// transaction held by no source).
TEST_F(DocWindowTest, ThePrintedMarkKeepsTheLedgerKeyAnotherStationGaveTheInvoiceMeanwhile) {
  const TagBiPoHeader typed = TypedInvoice("310");
  syspreftyped::Change({{kSysOptGLOnLine, 'N'}, {kSysOptCheckRegisterOnLine, 'N'}});
  const TagBiPoHeader stored = ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &typed, kBiPoHeaderKeySize);
  ASSERT_EQ(stored.glTranKey, 0) << "the ledger taken off line takes the invoice's transaction away";
  const progcopy::Station station;
  ASSERT_FALSE(station.Prog().empty());
  class StationEngine : public FakeEngine {
   public:
    int DocPrint(int kind, const FormDocFiles& files, const TransInfoEntry& entry, const TagBiPoHeader& header,
                 FormPrintState* st) override {
      // The ledger put on line on System Preferences, its question answered.
      other = testrun::Run({prog + "/vantrel", "--keys", "Alt+S \"s\" Enter*6 \"Y\" F10 Enter Esc", folder});
      return FakeEngine::DocPrint(kind, files, entry, header, st);
    }
    std::string prog, folder;
    testrun::Result other;
  } engine;
  engine.prog = station.Prog();
  engine.folder = dir_;
  EXPECT_EQ(RunOn(stored, "F7 Esc", &engine), 1);
  EXPECT_EQ(engine.other.exitCode, 0) << engine.other.out << engine.other.err;
  ASSERT_TRUE(syspreftyped::IsYes(syspreftyped::Stored().options[kSysOptGLOnLine])) << engine.other.out;
  const TagBiPoHeader after = ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &stored, kBiPoHeaderKeySize);
  EXPECT_EQ(after.printed, 'Y');
  bool held = false;
  for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
    held = held || (g.tranKey == after.glTranKey && g.deletedFlag != 'Y');
  EXPECT_TRUE(held) << "the invoice holds key " << after.glTranKey;
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace docwindowtest
