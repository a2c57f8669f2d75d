// The header page's customer, terms and tax checks, the ship-to block and
// accepting the header, run on the document window from key scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "builders.h"
#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "corefiles.h"
#include "docs/doc_accept.h"
#include "docs/doc_company.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "docs/doc_transfer.h"
#include "inventory/backorder_invoice.h"
#include "posting/documents/salesterms.h"
#include "posting/openitems/oiheader.h"
#include "records/interfacepref_record.h"
#include "settings/companyinfo.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/acctnumber.h"
#include "records/altaddress_record.h"
#include "records/history_record.h"
#include "records/openinvoice_record.h"
#include "records/salesperson_record.h"
#include "records/systempref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"
#include "layoutcheck.h"
#include "maint/forms/formsetup_screen.h"
#include "mastertyped.h"
#include "filenew.h"
#include "settingstyped.h"
#include "syspreftyped.h"
#include "peer.h"
#include "screens.h"

namespace docaccepttest {

int32_t LinesEsc(TagForm*, int32_t) { return kPkKeyEsc; }
int32_t FooterEsc(TagForm*) { return kPkKeyEsc; }
constexpr DocPages kPages{&DocHeaderPage, &LinesEsc, &FooterEsc};

// What a run saw of the page: its fields and header at each key read.
struct Page {
  std::vector<int> fields;
  std::function<std::string(int)> text;
};

class DocAcceptTest : public DocCompany {
 protected:
  // A company made by File > New on 15 March 2024, March its current
  // period; the chart, the interface accounts, the ledger and register on
  // line and the invoices' numbering typed on their screens.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(20240315);
    filenew::Made(dir_, "Accept Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    settingstyped::CurrentPeriod(3);
    SessionDatesSet(PkDayNumber(20240315), PkDayNumber(20240315));
    Numbering('N', 100);
    DocChartTyped();
    mastertyped::BankAccount("1010", 100);
    DocInterfaceTyped();
    syspreftyped::Change({{kSysOptGLOnLine, 'Y'}, {kSysOptCheckRegisterOnLine, 'Y'}});
    mastertyped::Terms("N30", "Net 30 days", 30, 5);
    mastertyped::Terms("N10", "Net 10 days", 10, 5);
    mastertyped::Tax("ST", "2300", "6.5", "6.5");
    mastertyped::Tax("XT", "2300", "8", "8");
    // Customer C1 as typed on the customer screen, with what it names.
    for (const auto& [code, name] : {std::pair{"UPS", "United Parcel"}, std::pair{"FREIGHT", "Freight"},
                                     std::pair{"AIR", "Air"}, std::pair{"TRUCK", "Truck"}, std::pair{"SEA", "Sea"}})
      mastertyped::ShipVia(code, name);
    {
      FileHandle people = company::Opened(kSalesPersonFile);
      char code[kSalesPersonCodeSize] = {};
      SalesPersonCodeForm(code, "S1");
      SalesPersonRec person{};
      ASSERT_EQ(SalesPersonCreate(people.get(), code, &person), 0);
    }
    const TagCustVend c1 = mastertyped::Customer("C1", {{kCVFieldName, "Acme Stores"},
                                                        {kCVFieldAddress1, "1 Main Street"},
                                                        {kCFieldDepartment, "D1"},
                                                        {kCFieldControlAcct, "1200"},
                                                        {kCFieldTax, "ST"},
                                                        {kCFieldTerms, "N30"},
                                                        {kCFieldPriceLevel, "B"},
                                                        {kCFieldSalesPerson, "S1"},
                                                        {kCFieldShipVia, "UPS"}});
    ASSERT_EQ(c1.priceLevel, 'B');
    ASSERT_STREQ(c1.address.addressLine1, "1 Main Street");
    Vendor("V1", "Supplies Co");
  }
  void TearDown() override {
    SessionDatesToday();
    PkProgramDateSet(0);
    DocCompany::TearDown();
  }
  // On the forms set-up screen, invoices (type I): numbers typed by hand
  // ('Y') or not ('N'), and the last number used.
  static void Numbering(char flag, int32_t last) {
    ScreenRecorder typed(std::string("\"I\" Enter Enter Enter \"") + flag + "\" Enter \"" + std::to_string(last) +
                         "\" Enter F10 Esc");
    EXPECT_EQ(EditFormSetup(), 0);
    TransInfoPref info{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
    EXPECT_EQ(info.entries[kDocumentTypeInvoice].numberingFlag, flag) << typed.All();
    EXPECT_EQ(info.lastNumbers[kDocumentTypeInvoice], uint32_t(last)) << typed.All();
  }
  // A vendor typed on its screen: payables 2000, terms N10, tax XT.
  static TagCustVend Vendor(const char* code, const char* name) {
    const TagCustVend v = mastertyped::Vendor(
        code, {{kCVFieldName, name}, {kVFieldControlAcct, "2000"}, {kVFieldTerms, "N10"}, {kVFieldTax, "XT"}});
    EXPECT_EQ(FieldTextOf(v.taxCode, sizeof v.taxCode), "XT") << code;
    return v;
  }
  // An address of the customer (or vendor) on file added from its screen
  // (Shift+F5, F8): the name, twelve fields on the carrier, and the
  // default flag two fields further when it is the default.
  static void Address(bool customer, const char* owner, const char* name, const char* via, bool isDefault) {
    std::string keys = std::string("\"") + owner + "\" Enter Shift+F5 F8 \"" + name + "\" Enter*12 \"" + via + "\"";
    if (isDefault) keys += " Enter*2 \"Y\"";
    HookRecorder typed(keys + " F10 Esc Esc");
    CustVendScreen screen(customer);
    screen.Run(nullptr);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    ExpectAddress(customer ? kCustAddressFile : kVendAddressFile, owner, name, via, isDefault, typed.All());
  }
  // The company's own address added with Shift+F5 on the company screen.
  static void CompanyAddress(const char* name, const char* via) {
    FormProbe keys(std::string("Shift+F5 F8 \"") + name + "\" Enter*12 \"" + via + "\" Enter*2 \"Y\" F10 Esc Esc");
    EditCompanyId();
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    ExpectAddress(kAltAddressFile, kAltAddressCompanyOwner, name, via, true, keys.All());
  }
  static void ExpectAddress(int file, const char* owner, const char* name, const char* via, bool isDefault,
                            const std::string& seen) {
    char code[sizeof(AltAddressRec::ownerCode)] = {};
    CustVendCodeForm(code, owner);
    for (const AltAddressRec& a : All<AltAddressRec>(file))
      if (std::memcmp(a.ownerCode, code, sizeof code) == 0 && std::string(a.address.name) == name) {
        EXPECT_EQ(FieldTextOf(a.shipVia, sizeof a.shipVia), via) << seen;
        EXPECT_EQ(a.defaultFlag == kAltAddressDefault, isDefault) << seen;
        return;
      }
    ADD_FAILURE() << "no address " << name << " of " << owner << "\n" << seen;
  }
  // What the page held at one key read.
  struct Shot {
    int field = 0;
    TagBiPoHeader header{};
    int shipTo = 0;
    std::string fields[kDocHeaderFields + 1];
  };
  // Runs the kind's window on the script, keeping what the header page held
  // at every key read.
  FormProbe& Run(int kind, FormProbe& probe, const std::function<void(DocHeaderRefs&)>& seen = {},
                 const TranKeyBlock& launch = {}) {
    shots.clear();
    auto inner = probe.probe;
    probe.probe = [&, inner, seen](int index, TagForm* form) {
      DocHeaderRefs p;
      if (DocHeaderRefsOf(form, &p)) {
        Shot s;
        s.field = PkFieldCurrent(form);
        s.header = p.s->header;
        s.shipTo = PkChoiceGet(p.t, kHfShipToMode);
        for (int f = 1; f <= kDocHeaderFields; ++f) s.fields[f] = PkFieldText(p.t, f);
        shots.push_back(s);
        if (seen) seen(p);
      }
      if (inner) inner(index, form);
    };
    DocEntryParts parts;
    parts.pages = &kPages;
    EXPECT_EQ(DocEntrySession(kind, launch, parts), 1);
    return probe;
  }
  // The page as the cursor first left the field (the last shot when it
  // never did).
  const Shot& Left(int field) const {
    static const Shot none;
    bool on = false;
    for (const Shot& s : shots) {
      if (s.field == field) on = true;
      else if (on) return s;
    }
    return shots.empty() ? none : shots.back();
  }
  std::vector<Shot> shots;
};

// The number proposed, the working date, the customer: the page fills the
// rest of the header from the customer and goes on past the addresses.
TEST_F(DocAcceptTest, ACustomerFillsTheHeaderAndTheCursorMovesOn) {
  FormProbe probe("Enter Enter \"C1\" Enter Enter Esc Esc Esc");
  Run(kDocInvoice, probe);
  const Shot& s = Left(kHfParty);
  EXPECT_EQ(s.field, kHfShipToMode) << "no default ship-to: the choice shows None" << probe.All();
  EXPECT_EQ(s.fields[kHfName], "Acme Stores");
  EXPECT_EQ(s.fields[kHfAddress1], "1 Main Street");
  EXPECT_EQ(s.fields[kHfTaxCode], "ST");
  EXPECT_EQ(s.fields[kHfTaxRate], "6.500");
  EXPECT_EQ(s.fields[kHfTerms], "N30");
  EXPECT_EQ(s.fields[kHfTermsDesc], "Net 30 days");
  EXPECT_EQ(s.fields[kHfShipVia], "UPS");
  EXPECT_EQ(s.fields[kHfSalesPerson], "S1");
  EXPECT_EQ(s.fields[kHfDueDate], "04/14/24");
  EXPECT_EQ(s.fields[kHfDiscountDate], "03/20/24");
  EXPECT_EQ(s.shipTo, 3);
  EXPECT_STREQ(s.header.shipTo.addressLine1, "1 Main Street") << "the customer's own address waits in the block";
  char d1[sizeof s.header.department];
  DepartmentCodeForm(d1, "D1");
  EXPECT_STREQ(s.header.department, d1);
}

TEST_F(DocAcceptTest, ADefaultShipToAddressSendsTheCursorToTheTaxCode) {
  Address(true, "C1", "Acme Warehouse", "FREIGHT", true);
  FormProbe probe("Enter Enter \"C1\" Enter Enter Esc Esc Esc");
  Run(kDocInvoice, probe);
  const Shot& s = Left(kHfParty);
  EXPECT_EQ(s.field, kHfTaxCode) << probe.All();
  EXPECT_EQ(s.shipTo, 1);
  EXPECT_STREQ(s.header.shipTo.name, "Acme Warehouse");
  EXPECT_EQ(s.fields[kHfShipVia], "UPS") << "the customer's own carrier replaces the address's";
}

TEST_F(DocAcceptTest, BlankCustomerGoesOnUpwardAndIsRefusedDownward) {
  FormProbe down("Enter Enter Enter Esc Esc Esc");
  Run(kDocInvoice, down);
  EXPECT_TRUE(down.SawMessage(kMsgEntryNeeded)) << down.All();
  EXPECT_EQ(Left(kHfParty).field, kHfParty) << "never left";
  FormProbe up("Enter Enter Up Esc Esc Esc");
  Run(kDocInvoice, up);
  EXPECT_FALSE(up.SawMessage(kMsgEntryNeeded)) << up.All();
  EXPECT_EQ(Left(kHfParty).field, kHfDate);
}

TEST_F(DocAcceptTest, UnusableCustomersAndVendorsAreRefusedWithTheirSidesMessages) {
  mastertyped::Customer("CASH", {{kCVFieldMethod, "C"}, {kCFieldControlAcct, "1200"}});
  mastertyped::Vendor("VCASH", {{kCVFieldMethod, "C"}, {kVFieldControlAcct, "2000"}});
  // The party screens refuse a blank or unknown control account and the
  // account screen keeps an account a party names: only older files
  // carried over hold these.
  TagCustVend none = build::PartyRecord({.code = "NOACCT"});
  std::memset(none.controlAccount, ' ', 10);
  Insert(kCustomerFile, none);
  none = build::PartyRecord({.code = "NOACCT"});
  std::memset(none.controlAccount, ' ', 10);
  Insert(kVendorFile, none);
  build::PutCustomer({.code = "LOST", .controlAccount = "9999"});
  build::PutVendor({.code = "LOST", .controlAccount = "9999"});
  // Parties of account 1000, which is then made a general account on the
  // account screen.
  mastertyped::Accounts({{"1000", "Current assets", "A"}});
  mastertyped::Customer("HEAD", {{kCFieldControlAcct, "1000"}, {kCFieldTax, "ST"}, {kCFieldTerms, "N30"}});
  mastertyped::Vendor("HEAD", {{kVFieldControlAcct, "1000"}, {kVFieldTax, "XT"}, {kVFieldTerms, "N10"}});
  char key[sizeof(TagAccount::accountNumber)] = {};
  AcctNumberPut(key, "1000");
  AccountScreen screen;
  const TagAccount general =
      mastertyped::TypedOn<TagAccount>(screen, AccountFieldTable(), "1000", {{kAcctFieldClass, "G"}}, kAcctFile, key);
  ASSERT_EQ(general.accountClass, kAcctClassGroup);
  const struct {
    int kind;
    const char* code;
    int message;
  } cases[] = {
      {kDocInvoice, "CASH", kMsgCashCustomer},         {kDocReceiving, "VCASH", kMsgCashVendor},
      {kDocInvoice, "NOACCT", kMsgCustomerNoAccount},  {kDocPurchaseOrder, "NOACCT", kMsgVendorNoAccount},
      {kDocInvoice, "LOST", kMsgCustomerAccountUnknown}, {kDocPurchaseOrder, "LOST", kMsgVendorAccountUnknown},
      {kDocQuote, "HEAD", kMsgCustomerAccountHeading}, {kDocPurchaseReturn, "HEAD", kMsgVendorAccountHeading},
      {kDocInvoice, "NOBODY", kMsgCustomerUnknown},    {kDocPurchaseOrder, "NOBODY", kMsgVendorUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " kind " + std::to_string(c.kind));
    FormProbe probe(std::string("Enter Enter \"") + c.code + "\" Enter Enter Esc Esc Esc Esc");
    Run(c.kind, probe);
    EXPECT_TRUE(probe.SawMessage(c.message)) << probe.All();
    EXPECT_EQ(Left(kHfParty).field, kHfParty) << "the cursor stays";
  }
}

TEST_F(DocAcceptTest, ACustomerHoldsOneRecurringInvoice) {
  FormProbe first("Enter \"C1\" Enter F10 Esc Esc Esc");
  Run(kDocRecurringInvoice, first);
  ASSERT_EQ(All<TagBiPoHeader>(kDocRecurringHeaderFile).size(), 1u) << first.All();
  FormProbe probe("Enter \"C1\" Enter Enter Esc Esc Esc");
  Run(kDocRecurringInvoice, probe);
  EXPECT_TRUE(probe.SawMessage(kMsgRecurringTaken)) << probe.All();
  EXPECT_EQ(All<TagBiPoHeader>(kDocRecurringHeaderFile).size(), 1u);
  EXPECT_BOOKS_AGREE(dir_);
}

// The party typed, then Enter until the cursor stands on the field, a blank
// typed over it and the tail's keys (from the field): the user clears the
// code the party brought.
class BlankedField : public FormProbe {
 public:
  BlankedField(const char* party, int field, std::string tail)
      : FormProbe(std::string("Enter Enter \"") + party + "\" Enter"), field_(field), tail_(std::move(tail)) {}
  int32_t ReadKey() override {
    if (KeysLeft() == 0 && !done_) {
      TagForm* form = PkFormCurrent();
      if (form && PkFieldCurrent(form) == field_) {
        done_ = true;
        blankedAt = visited.size();
        Feed("\" \" " + tail_);
      } else if (form && enters_++ < 40) {
        Feed("Enter");
      } else {
        done_ = true;
        Feed("Esc Esc Esc Esc");
      }
    }
    return FormProbe::ReadKey();
  }
  size_t blankedAt = 0;  // the read of the blank; 0 when the field was never reached

 private:
  int field_;
  std::string tail_;
  int enters_ = 0;
  bool done_ = false;
};

// F10 checks the header as a whole and stops on the first field missing.
TEST_F(DocAcceptTest, F10StopsOnTheFirstMissingEntry) {
  // The customer screen saves no open-item customer without a tax code or
  // terms: C1's are cleared on the header, and the cursor leaves the blank
  // field upward, which it may.
  Vendor("V2", "Other Supplies");
  const struct {
    int kind;
    const char* code;
    int blank;  // the field cleared, or 0
    bool paidAtOnce;
    int message;
    int field;
  } cases[] = {
      {kDocInvoice, "C1", kHfTaxCode, false, kMsgTaxCodeNeeded, kHfTaxCode},
      {kDocInvoice, "C1", kHfTerms, false, kMsgTermsNeeded, kHfTerms},
      {kDocPurchaseReturn, "V2", 0, true, kMsgPayAccountMissing, kHfParty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " field " + std::to_string(c.blank));
    std::unique_ptr<FormProbe> owned;
    BlankedField* blanked = nullptr;
    if (c.blank) {
      auto b = std::make_unique<BlankedField>(c.code, c.blank, "Up F10 Esc Esc Esc Esc");
      blanked = b.get();
      owned = std::move(b);
    } else {
      owned = std::make_unique<FormProbe>(std::string("Enter Enter \"") + c.code + "\" Enter F10 Esc Esc Esc Esc");
    }
    FormProbe& probe = *owned;
    if (c.paidAtOnce)
      probe.probe = [](int, TagForm* form) {
        DocHeaderRefs p;
        if (DocHeaderRefsOf(form, &p)) PkChoiceSet(p.t, kHfOnAccount, 2);
      };
    Run(c.kind, probe);
    EXPECT_TRUE(probe.SawMessage(c.message)) << probe.All();
    bool stopped = false;
    for (size_t i = 1; i < shots.size(); ++i) stopped = stopped || shots[i].field == c.field;
    std::string seen;
    for (const Shot& s : shots) seen += std::to_string(s.field) + " ";
    EXPECT_TRUE(stopped) << seen;
    if (blanked) {
      // Up left the cleared field; F10 (two reads after the blank's) brings
      // the cursor back to it once its message is gone.
      ASSERT_NE(blanked->blankedAt, 0u) << probe.All();
      const std::vector<int>& at = probe.visited;
      ASSERT_GT(at.size(), blanked->blankedAt + 3) << probe.All();
      EXPECT_NE(at[blanked->blankedAt + 2], c.field) << "F10 was typed elsewhere";
      EXPECT_NE(std::find(at.begin() + long(blanked->blankedAt) + 3, at.end(), c.field), at.end()) << seen;
    }
    EXPECT_TRUE(All<TagBiPoHeader>(DocKindInfoOf(c.kind)->headerFile).empty()) << "nothing stored";
  }
}

// A lines page that, while the header is held, has another process try
// to lock it.
int lockedElsewhere = -1;
int32_t LinesTryLock(TagForm* form, int32_t) {
  const TagBiPoHeader h = DocWindowOf(form)->session.header;
  Peer peer([h](Peer&) {
    FileHandle f = company::Opened(kDocInvoiceHeaderFile);
    BiPoHeaderKey k = DocHeaderKeyOf(h);
    TagBiPoHeader read{};
    return static_cast<int>(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, f.get(), &k, &read, sizeof read));
  });
  lockedElsewhere = peer.Join();
  return kPkKeyEsc;
}
constexpr DocPages kPagesLocking{&DocHeaderPage, &LinesTryLock, &FooterEsc};

TEST_F(DocAcceptTest, F10ReservesTheNextNumberAndHoldsTheNewHeaderLocked) {
  FormProbe probe("Enter Enter \"C1\" Enter Enter F10 Esc Esc Esc");
  DocEntryParts parts;
  parts.pages = &kPagesLocking;
  lockedElsewhere = -1;
  EXPECT_EQ(DocEntrySession(kDocInvoice, {}, parts), 1);
  const auto headers = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
  ASSERT_EQ(headers.size(), 1u) << probe.All();
  EXPECT_EQ(std::string(headers[0].docNumber), "       101");
  EXPECT_EQ(std::string(headers[0].custVendCode, 2), "C1");
  EXPECT_EQ(std::string(headers[0].tax1.code, 2), "ST");
  EXPECT_EQ(headers[0].dueDate, 20240414);
  TransInfoPref info{};
  gnrlfile::Stored(kPrefKeyTransInfo, &info);
  EXPECT_EQ(info.lastNumbers[kDocInvoice], 101) << "the number is reserved";
  EXPECT_EQ(lockedElsewhere, nx::kRecordLocked) << "another station cannot open it while it is entered";
  EXPECT_BOOKS_AGREE(dir_);
}

// Two stations type the same new number; the other one stores it first.
TEST_F(DocAcceptTest, ANumberTakenMeanwhileGivesTheLockBoxAndAnEmptyHeader) {
  Numbering('Y', 100);
  mastertyped::Customer("OTHER", {{kCFieldControlAcct, "1200"}, {kCFieldTax, "ST"}, {kCFieldTerms, "N30"}});
  bool inserted = false;
  FormProbe probe("\"555\" Enter Enter \"C1\" Enter F10 Esc Esc Esc Esc");
  probe.probe = [&](int, TagForm* form) {
    DocHeaderRefs p;
    if (inserted || !DocHeaderRefsOf(form, &p) || PkFieldCurrent(form) != kHfShipToMode) return;
    inserted = true;
    // The other station types 555 for its customer and stores the header.
    Peer peer([](Peer&) {
      FormProbe theirs("\"555\" Enter Enter \"OTHER\" Enter F10 Esc Esc Esc Esc");
      DocEntryParts parts;
      parts.pages = &kPages;
      PEER_CHECK(DocEntrySession(kDocInvoice, {}, parts) == 1);
      return 0;
    });
    EXPECT_EQ(peer.Join(), 0);
  };
  Run(kDocInvoice, probe);
  ASSERT_TRUE(inserted) << probe.All();
  EXPECT_TRUE(probe.Saw("84") || !corefiles::Reports().empty()) << probe.All();
  bool reported = false;
  for (const auto& r : corefiles::Reports()) reported = reported || r.status == nx::kRecordLocked;
  EXPECT_TRUE(reported);
  const auto headers = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(std::string(headers[0].custVendCode, 5), "OTHER") << "the other station's stays";
  // After the refusal the page shows an empty header on field 1.
  const Shot& after = Left(kHfShipToMode);
  EXPECT_EQ(after.field, kHfNumber);
  EXPECT_EQ(after.fields[kHfParty], "");
  EXPECT_EQ(after.fields[kHfName], "");
  EXPECT_BOOKS_AGREE(dir_);
}

// A number typed by hand is stored as the back-order run numbers its
// invoices: the run meets the typed 1000 and refuses it with 587.
TEST_F(DocAcceptTest, AHandTypedNumberIsStoredInTheFormTheBackOrderRunChecks) {
  Numbering('Y', 100);
  FormProbe probe("\" 1000\" Enter Enter \"C1\" Enter F10 Esc Esc Esc Esc");
  Run(kDocInvoice, probe);
  const auto headers = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
  ASSERT_EQ(headers.size(), 1u) << probe.All();
  EXPECT_EQ(std::string(headers[0].docNumber, sizeof headers[0].docNumber), std::string("      1000\0", 11));

  TagBiPoHeader generated{};
  DocHeaderInit(&generated, kDocInvoice, 0, false);
  int32_t counter = 0;
  BackOrderNumberTake(0, "1000", &counter, generated.docNumber);
  FileHandle invoices = company::Opened(kDocInvoiceHeaderFile), messages = company::Opened(kMessageCodeFile);
  ScreenRecorder keys("Enter");
  EXPECT_FALSE(BackOrderInvoiceHeaderInsert(messages.get(), invoices.get(), &generated));
  EXPECT_TRUE(keys.SawMessage(kMsgInvoiceNumberUsed)) << keys.All();
  EXPECT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), 1u) << "no second invoice 1000";
  EXPECT_BOOKS_AGREE(dir_);
}

// Choices put into field 14 each time the cursor comes to it, in order.
std::function<void(int, TagForm*)> ShipToChoices(std::vector<int> choices) {
  auto left = std::make_shared<std::vector<int>>(std::move(choices));
  auto onField = std::make_shared<bool>(false);
  return [left, onField](int, TagForm* form) {
    DocHeaderRefs p;
    if (!DocHeaderRefsOf(form, &p)) return;
    const bool on = PkFieldCurrent(form) == kHfShipToMode;
    if (on && !*onField && !left->empty()) {
      PkChoiceSet(p.t, kHfShipToMode, left->front());
      left->erase(left->begin());
    }
    *onField = on;
  };
}

TEST_F(DocAcceptTest, APurchaseOrderShipsToTheCompanysDefaultAddress) {
  CompanyAddress("Our Dock", "TRUCK");
  Address(false, "V1", "Vendor Dock", "AIR", true);
  FormProbe probe("Enter Enter \"V1\" Enter Esc Esc Esc");
  Run(kDocPurchaseOrder, probe);
  const Shot& s = Left(kHfParty);
  EXPECT_EQ(s.shipTo, 1) << probe.All();
  EXPECT_STREQ(s.header.shipTo.name, "Our Dock");
  EXPECT_EQ(s.header.shipToMode, 'S');
}

TEST_F(DocAcceptTest, ASalesReturnKeepsTheCompanyAddressesCarrier) {
  CompanyAddress("Our Dock", "TRUCK");
  FormProbe probe("Enter Enter \"C1\" Enter Esc Esc Esc");
  Run(kDocSalesReturn, probe);
  const Shot& s = Left(kHfParty);
  EXPECT_STREQ(s.header.shipTo.name, "Our Dock") << probe.All();
  EXPECT_EQ(s.fields[kHfShipVia], "TRUCK");
}

// Remarks clears the block and opens its screen; Ship To again brings the
// default address back; None clears it at once with no screen.
TEST_F(DocAcceptTest, TheShipToChoiceSwitchesTheBlock) {
  Address(true, "C1", "Acme Warehouse", "FREIGHT", true);
  // Party; Up to 14: Remarks, its screen left with Esc; Up again: Ship To,
  // its screen; Up again: None.
  FormProbe probe("Enter Enter \"C1\" Enter Up Enter Esc Up Enter Esc Up Enter Esc Esc Esc");
  // Which sub-screens opened, in order.
  std::vector<std::string> opened;
  probe.probe = [choose = ShipToChoices({2, 1, 3}), &opened](int index, TagForm* form) {
    choose(index, form);
    const std::string name = form ? form->window.resource : "";
    const bool sub = name == "RSEditShipTo" || name == "RSEditRemarks";
    if (sub && (opened.empty() || opened.back() != name)) opened.push_back(name);
    if (!sub && !opened.empty() && opened.back() != "") opened.push_back("");
  };
  // The header at each arrival on field 16.
  std::vector<TagBiPoHeader> arrivals;
  bool on = false;
  Run(kDocInvoice, probe, [&](DocHeaderRefs& p) {
    const bool now = PkFieldCurrent(&p.w->form) == kHfTaxCode;
    if (now && !on) arrivals.push_back(p.s->header);
    on = now;
  });
  EXPECT_TRUE(probe.Saw("Remarks")) << probe.All();
  ASSERT_EQ(arrivals.size(), 4u) << probe.All();
  EXPECT_EQ(arrivals[0].shipToMode, 'S');
  EXPECT_STREQ(arrivals[0].shipTo.name, "Acme Warehouse");
  EXPECT_EQ(arrivals[1].shipToMode, 'R');
  EXPECT_STREQ(arrivals[1].shipTo.name, "");
  EXPECT_EQ(arrivals[2].shipToMode, 'S');
  EXPECT_STREQ(arrivals[2].shipTo.name, "Acme Warehouse") << "Ship To brings the default back";
  EXPECT_EQ(arrivals[3].shipToMode, 'N');
  EXPECT_STREQ(arrivals[3].shipTo.name, "");
  const std::vector<std::string> expected = {"RSEditRemarks", "", "RSEditShipTo", ""};
  EXPECT_EQ(opened, expected) << "None opens no screen";
}

// F5 on the ship-to screen of an invoice: the vendors' addresses are the
// other side's, listed for every vendor and offered for choosing only.
TEST_F(DocAcceptTest, TheOtherSidesAddressesAreListedWholeAndOnlyForChoosing) {
  Address(true, "C1", "Acme Warehouse", "FREIGHT", true);
  Address(false, "V1", "Vendor Dock", "AIR", true);
  Vendor("V2", "Other Supplies");
  Address(false, "V2", "Other Dock", "SEA", false);
  std::string list;
  FormProbe probe("Enter Enter \"C1\" Enter Up Enter F5 Right Enter Esc Esc Esc Esc Esc");
  probe.probe = [&](int, TagForm*) {
    if (list.empty() && PkScreenContains("Other Dock")) list = PkScreenDump();
  };
  Run(kDocInvoice, probe);
  EXPECT_TRUE(probe.SawMessage(kMsgAddressSource)) << probe.All();
  ASSERT_FALSE(list.empty()) << probe.All();
  EXPECT_NE(list.find("Vendor Dock"), std::string::npos);
  EXPECT_EQ(list.find("F8"), std::string::npos) << list;
  EXPECT_EQ(list.find("F9"), std::string::npos) << list;
  // The invoice's own side, its customer's addresses, may be added to.
  std::string own;
  FormProbe mine("Enter Enter \"C1\" Enter Up Enter F5 Enter Esc Esc Esc Esc Esc");
  mine.probe = [&](int, TagForm*) {
    if (own.empty() && PkScreenContains("Acme Warehouse") && PkScreenContains("F8")) own = PkScreenDump();
  };
  Run(kDocInvoice, mine);
  EXPECT_FALSE(own.empty()) << mine.All();
}

// A recurring invoice needs no date, tax code or terms; it ships to its
// customer's default address as an invoice does.
TEST_F(DocAcceptTest, ARecurringInvoiceIsStoredWithoutDateTaxOrTerms) {
  Address(true, "C1", "Acme Warehouse", "FREIGHT", true);
  // The customer screen saves no open-item customer without a tax code and
  // terms, and the recurring page shows neither to clear: only older files
  // carried over hold one.
  build::PutCustomer({.code = "BARE", .controlAccount = "1200"});
  FormProbe probe("Enter \"BARE\" Enter F10 Esc Esc Esc");
  Run(kDocRecurringInvoice, probe);
  auto stored = All<TagBiPoHeader>(kDocRecurringHeaderFile);
  ASSERT_EQ(stored.size(), 1u) << probe.All();
  EXPECT_EQ(std::string(stored[0].docNumber), "       101");
  EXPECT_EQ(std::string(stored[0].custVendCode, 4), "BARE");
  FormProbe second("Enter \"C1\" Enter F10 Esc Esc Esc");
  Run(kDocRecurringInvoice, second);
  stored = All<TagBiPoHeader>(kDocRecurringHeaderFile);
  ASSERT_EQ(stored.size(), 2u) << second.All();
  EXPECT_STREQ(stored[1].shipTo.name, "Acme Warehouse");
  EXPECT_EQ(stored[1].shipToMode, 'S');
  EXPECT_BOOKS_AGREE(dir_);
}

// A customer chosen from the list on field 5 fills the header as one typed.
TEST_F(DocAcceptTest, ACustomerChosenFromTheListFillsTheHeader) {
  FormProbe probe("Enter Enter F5 Enter Esc Esc Esc");
  Run(kDocInvoice, probe);
  const Shot& s = Left(kHfParty);
  EXPECT_EQ(s.fields[kHfParty], "C1") << probe.All();
  EXPECT_EQ(s.fields[kHfName], "Acme Stores");
  EXPECT_EQ(s.fields[kHfTerms], "N30");
  EXPECT_EQ(s.fields[kHfTaxRate], "6.500");
  EXPECT_EQ(s.field, kHfShipToMode);
}

// F10 on a blank tax code or terms field goes to the header's check, which
// names what is missing.
TEST_F(DocAcceptTest, F10OnABlankCodeFieldNamesWhatIsMissing) {
  // C1's tax code cleared on the header, and F10 typed there.
  BlankedField probe("C1", kHfTaxCode, "F10 Esc Esc Esc Esc");
  Run(kDocInvoice, probe);
  ASSERT_NE(probe.blankedAt, 0u) << probe.All();
  EXPECT_TRUE(probe.SawMessage(kMsgTaxCodeNeeded)) << probe.All();
  EXPECT_FALSE(probe.SawMessage(kMsgEntryNeeded));
  EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty()) << "nothing stored";
}

// A window launched for a customer starts its new document with that
// customer and the cursor on the date; F10 stores it and, the document
// done, the window ends.
int32_t LinesOn(TagForm*, int32_t) { return kPkKeyF10; }
int32_t FooterDone(TagForm*) { return kPkKeyF10; }
TEST_F(DocAcceptTest, AWindowLaunchedForACustomerStartsWithIt) {
  FormProbe probe("F10");
  shots.clear();
  probe.probe = [&](int, TagForm* form) {
    DocHeaderRefs p;
    if (!DocHeaderRefsOf(form, &p)) return;
    Shot s;
    s.field = PkFieldCurrent(form);
    for (int f = 1; f <= kDocHeaderFields; ++f) s.fields[f] = PkFieldText(p.t, f);
    shots.push_back(s);
  };
  static constexpr DocPages kThrough{&DocHeaderPage, &LinesOn, &FooterDone};
  DocEntryParts parts;
  parts.pages = &kThrough;
  EXPECT_EQ(DocEntrySession(kDocInvoice, DocLaunchParse("cvno='C1'"), parts), 1);
  ASSERT_FALSE(shots.empty()) << probe.All();
  EXPECT_EQ(shots[0].field, kHfDate) << probe.All();
  EXPECT_EQ(shots[0].fields[kHfName], "Acme Stores");
  EXPECT_EQ(shots[0].fields[kHfTerms], "N30");
  const auto stored = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(std::string(stored[0].custVendCode, 2), "C1");
  EXPECT_BOOKS_AGREE(dir_);
}

TEST(DocShipToScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  for (const char* layout : {"RSEditShipTo", "RSEditRemarks"}) {
    const std::vector<std::string> offences =
        ScreenOffences(res, layout, 10, 1, 17, 55, kPkFrameDouble, FieldTableOf(DocShipToFieldTable()));
    EXPECT_TRUE(offences.empty()) << layout << "\n" << OffenceLines(offences);
  }
}

}  // namespace docaccepttest
