// The master pick lists over real files: start codes, remembered choices,
// where the caller's handle stands afterwards, and each list's own numbers.
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <memory>
#include <vector>
#include <string>

#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "lookups/flymaster.h"
#include "core/codekeys.h"
#include "lookupfolder.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "fieldtypist.h"
#include "maint/account/account_screen.h"
#include "maint/bipocode/bipocode_screen.h"
#include "maint/fixedasset/fixedasset_screen.h"
#include "maint/journal/journal_screen.h"
#include "maint/salesperson/salesperson_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "maint/weightunit/weightunit_screen.h"
#include "core/prefread.h"
#include "mastertest.h"
#include "records/acctnumber.h"
#include "panelkit/resources.h"
#include "peer.h"
#include "screens.h"

namespace flymastertest {


// Scripted keys drive the master pick lists against records typed on their maintenance screens,
// and the tests then compare the chosen record, the remembered choice and the handle's position. A
// key routine receives just the lookup pointer, so the routines below report to the tests through
// two globals that SetUp resets. The fixture's helpers type records, place the caller's handle and
// read back where it stands. A ScreenRecorder must exist before a list is called, because it
// supplies the keys and keeps the screens.
int g_keyCalls = 0;
int g_keysSeen = -1;
int32_t CountKey(TagLookUp*) {
  ++g_keyCalls;
  return 0;
}
// Runs while the list is still open, which is the one moment an index added for that list could
// show up in the file's key count.
int32_t KeysDuringList(TagLookUp*) {
  g_keysSeen = mastertest::KeyCount(kProductFile);
  return 0;
}
// SIGKILL cannot be caught, so no destructor or cleanup runs in the process that holds the list.
// Pass this routine in a peer process only; in the test's own process it would end the whole run.
int32_t DieInList(TagLookUp*) {
  raise(SIGKILL);
  return 0;
}

// A company made by File > New whose master records are typed on their
// screens.
class TypedMasters : public lookuptest::NewCompany {
 protected:
  void SetUp() override {
    NewCompany::SetUp();
    if (HasFatalFailure()) return;
    // The remembered choices outlive a test, and a list called without a start code opens on them.
    // Clearing every slot makes such a list begin on its first row whatever ran before.
    for (int t = 0; t < kLookupTypes; ++t) std::memset(LookupMasterChoiceGet(t), 0, sizeof(LookupMasterChoice));
    g_keyCalls = 0;
    g_keysSeen = -1;
  }
  bool Products(const std::string& script, const char* start, int keep = 0, uint8_t active = 0,
                LookupRoutine key = nullptr) {
    // Held in a member rather than a local so that a test can still read the list's screens after
    // this call has returned.
    recorder_ = std::make_unique<ScreenRecorder>(script);
    return FlyProducts(start, keep, Open(kProductFile), out_, 4, 9, 13, 60, key, active);
  }
  // The code the buffer or the handle's record starts with, without its padding.
  static std::string Code(const uint8_t* record) {
    std::string c(reinterpret_cast<const char*>(record));
    // "BOLT" followed by blanks has its last nonblank at index 3, so four characters are kept. For
    // an all-blank code find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an
    // empty string. The record needs a zero byte after its code, since the string is built up to
    // the first one.
    return c.substr(0, c.find_last_not_of(' ') + 1);
  }
  std::string Out() const { return Code(out_); }
  // Asks the handle for its physical position and rereads the record there, so the answer comes
  // from the handle and not from what the list copied out. This relies on Open giving the same
  // handle that the list was called with.
  std::string Current(int file) {
    uint32_t at = 0;
    std::vector<uint8_t> rec(4096, 0);
    if (NxPosition(nx::kOpGetPosition, Open(file), &at) != 0 ||
        NxRead(nx::kOpGetDirect, Open(file), &at, rec.data(), uint16_t(rec.size())) != 0)
      return "<none>";
    return Code(rec.data());
  }
  void StandOn(int file, const char* code) {
    std::vector<uint8_t> rec(4096, 0);
    char key[nx::kMaxKeyLength] = {};
    // Only the product and terms code widths are known here. For another file use StandOnCode,
    // which needs no stored key form.
    CodeStoredForm(key, code, file == kProductFile ? kItemCodeChars : kTermsCodeChars);
    NxSetDefaults(Open(file), 0, -1);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, Open(file), key, rec.data(), uint16_t(rec.size())), 0) << code;
  }
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  // The handle on the record whose code (trimmed, without case) is the one given.
  void StandOnCode(int file, int length, const char* code) {
    std::vector<uint8_t> rec(length, 0);
    char key[nx::kMaxKeyLength] = {};
    const int16_t h = Open(file);
    NxSetDefaults(h, 0, -1);
    // Walks key path 0 from the first record until a read returns a nonzero status. Only the
    // stored code is uppercased, so the code passed in must already be in capitals or nothing
    // matches.
    for (int st = NxRead(nx::kOpGetFirst, h, key, rec.data(), uint16_t(length)); st == 0;
         st = NxRead(nx::kOpGetNext, h, key, rec.data(), uint16_t(length)))
      if (Upper(Code(rec.data())) == code) return;
    ADD_FAILURE() << code << " not on file " << file;
  }
  // A record of the list's file typed on its screen under the code, named as given.
  void Typed(const std::string& list, const char* code, const char* name) {
    // A list name without a branch below types nothing and reports nothing; the caller notices
    // only when StandOnCode fails to find the record.
    const std::string q = "\"";
    if (list == "FlyAccounts") {
      char key[sizeof(TagAccount::accountNumber)] = {};
      AcctNumberPut(key, code);
      AccountScreen screen;
      mastertyped::TypedOn<TagAccount>(screen, AccountFieldTable(), code,
                                       {{kAcctFieldDescription, name}, {kAcctFieldClass, "D"}, {kAcctFieldLevel, "1"},
                                        {kAcctFieldType, "E"}},
                                       kAcctFile, key);
    } else if (list == "FlyBiPoCodes") {
      fieldtypist::Typist typed(q + code + q + " Enter", {{kBiPoFieldDescription, q + name + q + " Enter"},
                                                         {kBiPoFieldAccount, "\"6000\" Enter"}},
                                "F10 Esc");
      EditBillCode(nullptr);
    } else if (list == "FlyFixedAssets") {
      HookRecorder typed(q + code + q + " Enter " + q + name + q + " Enter \"R\" Enter F10 Esc");
      FixedAssetScreen screen;
      // This screen is run directly, so its iface member is filled here before Run uses the
      // screen.
      PrefRead(0, &screen.iface);
      screen.Run(nullptr);
    } else if (list == "FlyJournals") {
      // The name argument is not typed for a journal. The test looks for a name only in lists
      // whose nameOffset is not negative.
      ScreenRecorder typed(q + code + q + " Enter \"0\" Enter F10 Esc");
      EditJournalCodes(nullptr);
    } else if (list == "FlyMessages") {
      mastertyped::Message(code, name, 'N');
    } else if (list == "FlyPriceBreaks") {
      HookRecorder typed(q + code + q + " Enter " + q + name + q + " Enter Enter Enter \"10\" Enter \"1.5\" Enter F10 Esc");
      EditPriceBreaks(nullptr);
    } else if (list == "FlyProducts") {
      mastertyped::Product(code, {{kProdFieldDescription, name}});
    } else if (list == "FlySalesPersons") {
      char key[sizeof(SalesPersonRec::code)] = {};
      SalesPersonCodeForm(key, code);
      SalesPersonScreen screen;
      mastertyped::SavedBy<SalesPersonRec>(screen, q + code + q + " Enter " + q + name + q, kSalesPersonFile, key);
    } else if (list == "FlyServices") {
      mastertyped::Service(code, {{kServFieldDescription, name}});
    } else if (list == "FlyShipVia") {
      mastertyped::ShipVia(code, name);
    } else if (list == "FlyTaxCodes") {
      // Takes two visits: the first creates the code without a name, the second opens the same
      // code and types the name over it.
      mastertyped::Tax(code, "2300", "0");
      char key[sizeof(TagTax::code)] = {};
      TaxCodeForm(key, code);
      TaxCodeScreen screen;
      mastertyped::SavedBy<TagTax>(screen, q + code + q + " Enter " + q + name + q, kTaxFile, key);
    } else if (list == "FlyTerms") {
      mastertyped::Terms(code, name, 30);
    } else if (list == "FlyWarehouses") {
      ScreenRecorder typed(q + code + q + " Enter " + q + name + q + " F10 Esc");
      EditWarehouses(nullptr);
    } else if (list == "FlyWUCodes") {
      ScreenRecorder typed(q + code + q + " Enter " + q + name + q + " Enter \"1000\" Enter F10 Esc");
      WeightUnitScreen screen;
      screen.Run(nullptr);
    }
  }
  void FourProducts() {
    // The description repeats the code, so a remembered name can be checked against the code. In
    // key order the two B products sit between AXLE and CLAMP, leaving a row to move to on either
    // side.
    for (const char* code : {"AXLE", "BOLT", "BRACE", "CLAMP"}) mastertyped::Product(code, {{kProdFieldDescription, code}});
  }

  // Keeps its contents from one Products call to the next, which lets a test see that a cancelled
  // list left it alone.
  uint8_t out_[4096] = {};
  std::unique_ptr<ScreenRecorder> recorder_;
};

TEST_F(TypedMasters, ProductsStartCodeRememberedChoiceAndKeepPosition) {
  FourProducts();
  ASSERT_TRUE(Products("Enter", "B"));
  EXPECT_EQ(Out(), "BOLT") << "the start code opens on the first B product";
  // Without a start code the list opens on BOLT, remembered from the call before, so one Down
  // reaches BRACE.
  ASSERT_TRUE(Products("Down Enter", nullptr));
  EXPECT_EQ(Out(), "BRACE");
  char brace[kItemCodeSize] = {};
  ItemCodeForm(brace, "BRACE");
  EXPECT_STREQ(LookupMasterChoiceGet(3)->code, brace) << "remembered in its stored form";
  EXPECT_STREQ(LookupMasterChoiceGet(3)->name, "BRACE");
  ASSERT_TRUE(Products("Enter", "   "));
  EXPECT_EQ(Out(), "BRACE") << "a blank start code counts as none: the remembered product";

  // The caller's record and the remembered one differ on purpose. Up from the remembered BRACE
  // gives BOLT, whereas a list opened on the caller's CLAMP would give BRACE.
  StandOn(kProductFile, "CLAMP");
  ASSERT_TRUE(Products("Up Enter", nullptr, 1));
  EXPECT_EQ(Out(), "BOLT");
  EXPECT_EQ(Current(kProductFile), "CLAMP") << "keep position: back on the caller's product";
  ASSERT_TRUE(Products("Enter", "A", 0));
  EXPECT_EQ(Current(kProductFile), "AXLE") << "without it: on the chosen one";
  EXPECT_FALSE(Products("Esc", nullptr));
  EXPECT_EQ(Out(), "AXLE") << "the caller's buffer is written only on a choice";
}

TEST_F(TypedMasters, FirstListOfAKindOpensOnTheFirstRow) {
  FourProducts();
  ASSERT_TRUE(Products("Enter", nullptr));
  EXPECT_EQ(Out(), "AXLE");
}

TEST_F(TypedMasters, TermsStayOnTheChosenRecordEvenWithKeepPosition) {
  // N30 came with the company.
  mastertyped::Terms("N60", "Net 60", 60);
  // The caller stands on the second code while Enter takes the first row, so staying on the choice
  // and returning to the caller give different answers.
  StandOn(kTermsFile, "N60");
  ScreenRecorder keys("Enter");
  ASSERT_TRUE(FlyTerms(nullptr, 1, Open(kTermsFile), out_, 4, 9, 10, 58, nullptr));
  EXPECT_EQ(Out(), "N30");
  EXPECT_EQ(Current(kTermsFile), "N30");
}

TEST_F(TypedMasters, ActiveOnlyListWithStartCodeAddsNoIndexAnywhere) {
  FourProducts();
  // BA sorts before BOLT and CZ after CLAMP, so a list that failed to skip inactive products would
  // land on one of them, at the start code or at End.
  for (const char* code : {"BA", "CZ"}) mastertyped::Product(code, {{kProdFieldDescription, "old"}, {kProdFieldInactive, "Y"}});
  const int keys = mastertest::KeyCount(kProductFile);
  // F8 calls the routine while the list is open. g_keysSeen starts at -1, so a routine that never
  // ran also fails the comparison below.
  ASSERT_TRUE(Products("F8 Enter", "B", 0, 1, &KeysDuringList));
  EXPECT_EQ(Out(), "BOLT") << "BA is inactive";
  EXPECT_EQ(g_keysSeen, keys) << "another handle sees only the file's own keys meanwhile";
  ASSERT_TRUE(Products("End Enter", "B", 0, 1));
  EXPECT_EQ(Out(), "CLAMP") << "the last active product";
  const std::string seen = recorder_->All();
  EXPECT_EQ(seen.find("BA "), std::string::npos) << seen;

  // Counts the keys from a second process as well, to show that the finished lists left nothing
  // behind that others can see.
  Peer peer([&](Peer& p) {
    PEER_CHECK(mastertest::KeyCount(kProductFile) == keys);
    p.Send('k');
    return 0;
  });
  EXPECT_EQ(peer.Recv(), 'k');
  EXPECT_EQ(peer.Join(), 0);

  // The peer opens its own handle and dies inside the list at F8, so the list never reaches its
  // normal ending.
  Peer killed([&](Peer&) {
    ScreenRecorder script("F8");
    uint8_t out[4096];
    FileHandle h;
    PEER_CHECK(h.Open(kProductFile) == 0);
    FlyProducts("B", 0, h.get(), out, 4, 9, 13, 60, &DieInList, 1);
    return 0;
  });
  // The result is not compared, because this peer ends by a signal. Joining first makes sure it is
  // gone before the keys are counted.
  killed.Join();
  EXPECT_EQ(mastertest::KeyCount(kProductFile), keys) << "a peer killed inside its list leaves no index";
}

TEST_F(TypedMasters, PriceBreaksTakeNoAddOrEditOnTheReducedProductScreen) {
  {
    HookRecorder typed("\"PB1\" Enter \"Tier one\" Enter Enter Enter \"10\" Enter \"1.5\" Enter F10 Esc");
    EditPriceBreaks(nullptr);
  }
  // This flag is shared state, so it is set just for the list and cleared before the first ASSERT,
  // which could otherwise leave the test with the flag still on.
  SharedStateGet()->reducedProductScreen = 1;
  ScreenRecorder keys("F8 F9 Enter");
  uint8_t out[87] = {};
  const bool chosen = FlyPriceBreaks(nullptr, 0, Open(kPriceBreakFile), out, 4, 9, 10, 60, &CountKey);
  SharedStateGet()->reducedProductScreen = 0;
  ASSERT_TRUE(chosen);
  // CountKey was passed and both F8 and F9 were pressed, yet it never ran; the Enter after them
  // still chose the row.
  EXPECT_EQ(g_keyCalls, 0);
  EXPECT_EQ(keys.Seen().at(0).find("F8 Add"), std::string::npos) << keys.Seen().at(0);
}

// Each list with records 0A1 and 0B2 (named "Name A1" and "Name B2"), typed on
// their screens ahead of what the company came with, and a caller on 0B2:
// the title, the keys, the slot, and where the handle stands.
TEST_F(TypedMasters, EveryMemberListsChoosesRemembersAndPutsTheHandleBack) {
  int count = 0;
  const FlyMember* members = FlyMembers(&count);
  // Fourteen lists are exercised and FlyPromotions is skipped. A new list changes this count and
  // needs a branch both in Typed and in the calls below.
  ASSERT_EQ(count, 15);
  for (int i = 0; i < count; ++i) {
    const FlyMember& m = members[i];
    SCOPED_TRACE(m.name);
    if (std::string(m.name) == "FlyPromotions") continue;  // not exported
    const int file = m.file;
    const int name = m.nameOffset;
    // Services share their codes with the products typed before them.
    const bool service = std::string(m.name) == "FlyServices";
    const std::string a = service ? "0S1" : "0A1", b = service ? "0S2" : "0B2";
    Typed(m.name, a.c_str(), "Name A1");
    Typed(m.name, b.c_str(), "Name B2");
    // HasFailure also counts earlier EXPECT failures, so a mismatch in one list stops the loop
    // here when the next one begins.
    ASSERT_FALSE(HasFailure());
    const int16_t h = Open(file);
    StandOnCode(file, m.recordLength, b.c_str());
    uint8_t spec[24 * 16];
    int16_t segments = 0;
    // Takes key path 1 where the file has one, so that a list which merely leaves path 0 behind is
    // not mistaken for one that restores the caller's path.
    const int16_t path = NxKeyDef(h, spec, 1, &segments) == 0 && segments > 0 ? 1 : 0;
    NxSetDefaults(h, path, -1);
    int16_t lockBefore = 0, ignored = 0;
    NxGetDefaults(h, &ignored, &lockBefore);
    g_keyCalls = 0;

    const bool journal = file == kJournalFile;
    // The journal list's F8 opens the journal-code screen, left with Esc.
    ScreenRecorder screen(journal ? "F8 Esc Enter" : "F8 Enter");
    uint8_t out[1024] = {};
    bool chosen = false;
    const std::string n = m.name;
    // The lists differ in their arguments, so each is called by name. Keep position is passed as 1
    // wherever it is accepted, and the journal and weight-unit lists take no key routine.
    if (n == "FlyAccounts") chosen = FlyAccounts(nullptr, 1, h, out, 4, 9, 10, 60, &CountKey, 0) != 0;
    else if (n == "FlyBiPoCodes") chosen = FlyBiPoCodes(nullptr, kBillingCodeFile, 1, h, out, 4, 9, 10, 60, &CountKey);
    else if (n == "FlyFixedAssets") chosen = FlyFixedAssets(nullptr, 1, h, out, 4, 9, 10, 60, &CountKey);
    else if (n == "FlyJournals") chosen = FlyJournals(nullptr, h, out, 4, 9, 10, 60);
    else if (n == "FlyMessages") chosen = FlyMessages(nullptr, 1, h, out, 4, 9, 10, 60, &CountKey);
    else if (n == "FlyPriceBreaks") chosen = FlyPriceBreaks(nullptr, 1, h, out, 4, 9, 10, 60, &CountKey);
    else if (n == "FlyProducts") chosen = FlyProducts(nullptr, 1, h, out, 4, 9, 10, 60, &CountKey, 0);
    else if (n == "FlySalesPersons") chosen = FlySalesPersons(nullptr, 1, h, out, 4, 9, 10, 60, &CountKey);
    else if (n == "FlyServices") chosen = FlyServices(nullptr, 1, h, out, 4, 9, 10, 60, &CountKey, 0);
    else if (n == "FlyShipVia") chosen = FlyShipVia(nullptr, 1, h, out, 4, 9, 10, 60, &CountKey);
    else if (n == "FlyTaxCodes") chosen = FlyTaxCodes(nullptr, 1, h, out, 4, 9, 10, 60, &CountKey);
    else if (n == "FlyTerms") chosen = FlyTerms(nullptr, 1, h, out, 4, 9, 10, 60, &CountKey);
    else if (n == "FlyWarehouses") chosen = FlyWarehouses(nullptr, 1, h, out, 4, 9, 10, 60, &CountKey);
    else if (n == "FlyWUCodes") chosen = FlyWUCodes(nullptr, kWeightUnitFile, 1, h, out, 4, 9, 10, 60);
    ASSERT_TRUE(chosen) << screen.All();
    EXPECT_EQ(Upper(Code(out)), a);

    char title[80] = {};
    PkTextGet(m.title, title, sizeof title);
    // Searching for an empty string always succeeds, so an empty title would make the check below
    // meaningless.
    ASSERT_TRUE(title[0]);
    const std::string first = screen.Seen().at(0);
    EXPECT_NE(first.find(title), std::string::npos) << first;
    if (name >= 0) {
      EXPECT_NE(first.find("Name A1"), std::string::npos) << "the name is one of the columns\n" << first;
    }
    EXPECT_EQ(first.find("F5 LookUp"), std::string::npos);
    EXPECT_NE(first.find("F8 Add"), std::string::npos) << "a routine, or bound to none\n" << first;
    // The conditional applies to the whole "or": one call is expected for either routine kind from
    // the single F8, and none for the rest.
    EXPECT_EQ(g_keyCalls, m.keys == FlyMember::kRoutine || m.keys == FlyMember::kRoutineOrNull ? 1 : 0);
    if (journal) {
      EXPECT_TRUE(screen.Saw("Journal Codes")) << screen.All();
    }

    // A negative type marks a list that has no remembered slot to check.
    if (m.type >= 0) {
      EXPECT_EQ(Upper(Code(reinterpret_cast<const uint8_t*>(LookupMasterChoiceGet(m.type)->code))), a);
      if (m.nameOffset >= 0) {
        EXPECT_STREQ(LookupMasterChoiceGet(m.type)->name, "Name A1");
      }
    }
    // Starting at -1 keeps a failed read from passing as the restored path, which is 0 or 1.
    int16_t pathAfter = -1, lockAfter = -1;
    NxGetDefaults(h, &pathAfter, &lockAfter);
    EXPECT_EQ(pathAfter, path);
    EXPECT_EQ(lockAfter, lockBefore);
    // The caller stood on b and the list chose a, so the handle shows which rule applied. The
    // terms list, for one, stays on the choice despite keep position.
    EXPECT_EQ(Upper(Current(file)), m.stayOnCaller ? b : a);
  }
}

}  // namespace flymastertest
