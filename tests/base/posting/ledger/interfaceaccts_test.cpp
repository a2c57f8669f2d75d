// Interface accounts, department accounts and the account-in-use checks.
#include "../../../trans/docs/doc_session_fixture.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "glcompany.h"
#include "mastertyped.h"
#include "peer.h"
#include "settingstyped.h"
#include "posting/ledger/interfaceaccts.h"

using namespace gltest;

namespace {

// Checks which accounts the ledger accepts for interface slots, departments and entry lines, and
// whether an account is already tied to a customer, vendor or purchase. Settings and master
// records are typed through the screens at supervisor level, and the calls under test then run
// against what was saved. Refusals are judged by the returned value and by the message left in
// recorder_, so that recorder is cleared wherever an old message could satisfy a later
// expectation. SetSlot, Read and PaidAtOnce prepare or fetch the stored records the tests depend
// on.
class Iface : public GLCompany {
 protected:
  // The slot's account typed on the interface screen ("" blanks it), by a
  // supervisor.
  static void SetSlot(int slot, const char* account) {
    // The level is raised just for the typing and then put back, so the checks that follow run at
    // the level the test began with.
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    settingstyped::Interface({{slot, account}});
    SharedStateGet()->accessLevel = level;
  }
  // EXPECT is used because a method that returns a value cannot hold ASSERT. A failed open or read
  // is reported, but the caller still gets a record, which starts as zeros.
  InterfacePref Read() {
    InterfacePref iface{};
    FileHandle h;
    EXPECT_EQ(h.Open(29), 0);
    char kb[256] = {};
    std::memcpy(kb, kPrefKeyInterface, 15);
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), kb, &iface, sizeof iface), 0);
    h.Close();
    return iface;
  }
  // A receiving or purchase return of five P1 from V5 typed on its window,
  // not on account (paid at once: on V5's second account 1010), and saved.
  TagBiPoHeader PaidAtOnce(int kind) {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    // The keys must be in place before DocEntrySession runs, since the session takes its input
    // from them. The "N" answers the on-account question, which the stored onAccount confirms
    // below.
    dockeys::DocKeys keys("Enter \"031524\" Enter \"V5\" Enter Enter \"N\" F10 " + dockeys::Row("P1", 5, 10) +
                          " F10 F10 Esc Esc");
    TagBiPoHeader h{};
    // The session's header is out of reach once its window has closed, so each probe copies it
    // while it is open. A header without a number is passed over, so a blank form cannot replace
    // the copy whose key ReadBack needs.
    keys.probe = [&](int, TagForm* form) {
      if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0]) h = w->session.header;
    };
    EXPECT_EQ(DocEntrySession(kind, {}), 1);
    SharedStateGet()->accessLevel = level;
    const TagBiPoHeader stored = ReadBack<TagBiPoHeader>(kDocReceivingHeaderFile, &h, kBiPoHeaderKeySize);
    EXPECT_EQ(stored.onAccount, 'N') << keys.All();
    // The length is bounded by the field size because a full field may have no terminator.
    EXPECT_EQ(std::string(stored.payAccount, strnlen(stored.payAccount, sizeof stored.payAccount)), Pad("1010"));
    return stored;
  }
};

TEST_F(Iface, SlotChecks) {
  SetSlot(kIfacePayables, "");
  // A 0 ends the list of slots. Payables was blanked above, so a list is refused only if it names
  // a slot without an account.
  EXPECT_FALSE(InterfaceAcctsSet(0, 1, 2, 0));
  EXPECT_TRUE(recorder_.SawMessage(kMsgIfaceSlotEmpty));
  EXPECT_TRUE(InterfaceAcctsSet(1, 1, 12, 0));
  EXPECT_TRUE(InterfaceAcctsSet(0, 12, 0));
  EXPECT_EQ(InterfaceModeGet(), 'N');

  // The recorder still holds the empty-slot message from the first check, and the same message is
  // expected again below.
  recorder_.Clear();
  EXPECT_FALSE(InterfaceAcctNotUsed(Pad("1000").c_str(), 1, 0));
  EXPECT_TRUE(recorder_.SawMessage(kMsgIfaceSlotEmpty));
  EXPECT_FALSE(InterfaceAcctNotUsed(Pad("1200").c_str(), 0, 1, 0));
  EXPECT_TRUE(recorder_.SawMessage(kMsgIfaceAcctUsed));
  EXPECT_TRUE(InterfaceAcctNotUsed(Pad("6000").c_str(), 1, 1, 2, 3, 0));
  EXPECT_TRUE(InterfaceAcctNotUsed(Pad("1000").c_str(), 0, 1, 2, 0));
}

TEST_F(Iface, DepartmentAccounts) {
  char out[11];
  // Spaces around both parts are dropped before joining: "4000 " and " AB" give the six characters
  // 4000AB, then four spaces fill the number to ten. The eleventh byte of out is for the
  // terminator.
  DeptAcctBuild(out, "4000 ", " AB");
  EXPECT_STREQ(out, "4000AB    ");

  FileHandle acct;
  ASSERT_EQ(acct.Open(1), 0);
  EXPECT_TRUE(DeptAcctCheck(acct.get(), "AB", nullptr));
  EXPECT_FALSE(DeptAcctCheck(acct.get(), "XY", nullptr));  // 4000XY missing
  EXPECT_TRUE(recorder_.SawMessage(kMsgDeptSalesMissing));

  // Here the check gets an account instead of a code and works the code out from the number. On
  // success it overwrites the number with the code padded to six, so 4000AB becomes "AB" and four
  // spaces.
  struct Case {
    const char* number;
    char cls;
    bool ok;
    const char* code;  // the number afterwards, or the message
    int message;
  } cases[] = {
      {"4000AB", 'D', true, "AB    ", 0},
      {"4100XY", 'D', true, "XY    ", 0},
      {"4000AB", 'G', false, nullptr, kMsgAcctIsGroup},
      {"7000AB", 'D', false, nullptr, kMsgDeptNoBase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    recorder_.Clear();
    TagAccount a{};
    PkTextPadCopy(a.accountNumber, c.number, 10);
    a.accountClass = c.cls;
    EXPECT_EQ(DeptAcctCheck(acct.get(), nullptr, &a), c.ok);
    if (c.code) {
      EXPECT_STREQ(a.accountNumber, c.code);
    }
    if (c.message) {
      EXPECT_TRUE(recorder_.SawMessage(c.message));
    }
  }
  // With a longer sales base the returns base still gives the code.
  {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    mastertyped::Accounts({{"40000", "Sales", "R"}});
    SharedStateGet()->accessLevel = level;
  }
  // Cutting 4100XY at the five characters of this sales base would leave just Y. The expected XY
  // shows that the cut follows the four characters of the base that matches.
  SetSlot(kIfaceSales, "40000");
  TagAccount a{};
  PkTextPadCopy(a.accountNumber, "4100XY", 10);
  a.accountClass = 'D';
  EXPECT_TRUE(DeptAcctCheck(acct.get(), nullptr, &a));
  EXPECT_STREQ(a.accountNumber, "XY    ");
}

TEST_F(Iface, EntryValidation) {
  InterfacePref iface = Read();
  // The message for an empty account depends on a system option, so the table looks the option up
  // when it is built.
  struct Case {
    const char* account;
    bool allowEmpty;
    bool accepted;
    int message;
  } cases[] = {
      {"", true, true, 0},
      {"", false, false, SysPrefIsYes(kSysOptOffsetAccount) ? kMsgAcctEmptyOpt : kMsgAcctEmpty},
      {"D", false, false, kMsgAcctDifference},
      {"1200      ", false, false, kMsgIfaceAcctUsed},  // receivables control
      {"1210      ", false, false, kMsgIfaceAcctUsed},  // a customer's account
      {"1900      ", false, false, kMsgAcctIsGroup},
      {"7777      ", false, false, kMsgAcctMissing},
      {"6000      ", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    // The outcome must be the same whether the caller hands in the interface record or passes
    // null.
    for (bool withRecord : {false, true}) {
      recorder_.Clear();
      // Both outputs start with values the call must replace: the opposite verdict and a status of
      // -5. The return value is true even for a refused account, so the verdict is found only in
      // accepted.
      bool accepted = !c.accepted;
      int16_t status = -5;
      EXPECT_TRUE(AcctEntryValidate(c.account, &accepted, &status, -1, withRecord ? &iface : nullptr, c.allowEmpty,
                                    false, true));
      EXPECT_EQ(accepted, c.accepted);
      EXPECT_EQ(status, 0);
      if (c.message) {
        EXPECT_TRUE(recorder_.SawMessage(c.message));
      }
    }
  }
  // Messages only when asked for.
  recorder_.Clear();
  bool accepted = true;
  EXPECT_TRUE(AcctEntryValidate("7777      ", &accepted, nullptr, -1, &iface, false, false, false));
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(recorder_.Seen().empty());

  // Either side.
  EXPECT_TRUE(AcctEntryValidateEither("", "6000      ", &accepted, nullptr, -1, &iface, false, false));
  EXPECT_TRUE(accepted);
  // One acceptable account of the two is enough, in either position: 1200 is in use but 6000
  // passes. With 1200 and 7777 both fail, one in use and one missing, so the pair is refused.
  EXPECT_TRUE(AcctEntryValidateEither("1200      ", "6000      ", &accepted, nullptr, -1, &iface, false, false));
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(AcctEntryValidateEither("6100      ", "1200      ", &accepted, nullptr, -1, &iface, false, false));
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(AcctEntryValidateEither("1200      ", "7777      ", &accepted, nullptr, -1, &iface, false, false));
  EXPECT_FALSE(accepted);

  char out[11] = "x";
  EXPECT_TRUE(AcctPickDefault("", "2000", out));
  EXPECT_STREQ(out, "2000");
  EXPECT_TRUE(AcctPickDefault("6000", "2000", out));
  EXPECT_STREQ(out, "6000");
  // When both choices are blank, and spaces count as blank, the call returns false and must leave
  // the output as it was.
  std::strcpy(out, "keep");
  EXPECT_FALSE(AcctPickDefault("  ", "", out));
  EXPECT_STREQ(out, "keep");
}

TEST_F(Iface, AccountsInUse) {
  skipBooks_ = true;  // a receiving marked posted by hand, as an older file carries it, has no posting behind it
  // This must come before the table, because the checks in it run while it is being built. Entries
  // expecting an unused account are negated, so true means passed in every row.
  Party(66, "V3", "", "6100");
  struct Case {
    const char* what;
    bool used;
  } cases[] = {
      {"customer 1210", CustVendAcctUsed("1210      ", 0, 22)},
      {"vendor 2010", CustVendAcctUsed("2010      ", 0, 66)},
      {"customer 6000", !CustVendAcctUsed("6000      ", 0, 22)},
      {"vendor second 6100", VendAcctUsed("6100      ", 0)},
      {"vendor second 6000", !VendAcctUsed("6000      ", 0)},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.used) << c.what;

  // A caller's handle keeps its key path and record.
  FileHandle h;
  ASSERT_EQ(h.Open(22), 0);
  char kb[256] = {};
  TagCustVend first{};
  ASSERT_EQ(NxRead(nx::kOpGetFirst, h.get(), kb, &first, sizeof first), 0);
  EXPECT_TRUE(CustVendAcctUsed("1210      ", h.get(), 22));
  // Both start at -1, so a key path of 0 has to come from the handle itself. The next read then
  // has to move on from the first customer, despite the search made on the same handle in between.
  int16_t keyPath = -1, lock = -1;
  NxGetDefaults(h.get(), &keyPath, &lock);
  EXPECT_EQ(keyPath, 0);
  TagCustVend next{};
  ASSERT_EQ(NxRead(nx::kOpGetNext, h.get(), kb, &next, sizeof next), 0);
  EXPECT_STRNE(next.code, first.code);
  h.Close();

  // Only unposted, live receivings and returns paid at once count.
  {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    // The product and vendor V5 must be on file before PaidAtOnce types them. V5's second account,
    // 1010, is the one the paid documents carry.
    mastertyped::Product("P1", {{kProdFieldDescription, "Part"}, {kProdFieldLastCost, "10"}});
    SharedStateGet()->accessLevel = level;
  }
  Party(kVendorFile, "V5", "2010", "1010");
  // A posted one as an older file carries it.
  docsessiontest::MarkedPosted(PaidAtOnce(kDocReceiving), kDocReceiving);
  {
    // A return deleted on its window with F6 on the header.
    const TagBiPoHeader gone = PaidAtOnce(kDocPurchaseReturn);
    // Leading spaces are removed from the document number before it goes into the launch text, so
    // "         7" would be asked for as tranno='7'.
    std::string number(gone.docNumber, strnlen(gone.docNumber, sizeof gone.docNumber));
    number.erase(0, number.find_first_not_of(' '));
    dockeys::DocKeys keys("F6 Enter Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocPurchaseReturn, DocLaunchParse(("tranno='" + number + "'").c_str())), 1);
    // Deleting keeps the header on file and marks its reference, so the account check must
    // recognise the mark and cannot rely on the record being gone.
    const TagBiPoHeader stored = ReadBack<TagBiPoHeader>(kDocReceivingHeaderFile, &gone, kBiPoHeaderKeySize);
    EXPECT_EQ(std::string(stored.yourRef, strnlen(stored.yourRef, sizeof stored.yourRef)), "DELETED") << keys.All();
  }
  // The posted receiving and the deleted return both carry 1010, yet neither counts. One live
  // return added next turns the answer to true.
  EXPECT_FALSE(PurchaseAcctUsed("1010      ", 0));
  PaidAtOnce(kDocPurchaseReturn);
  EXPECT_TRUE(PurchaseAcctUsed("1010      ", 0));
  EXPECT_FALSE(PurchaseAcctUsed("6000      ", 0));

  // The account screen asks before a delete: a vendor's account is refused,
  // a plain detail account is not.
  InterfacePref iface = Read();
  EXPECT_TRUE(AcctUsedByCustVend("2010      ", &iface));
  EXPECT_FALSE(AcctUsedByCustVend("6000      ", &iface));
}

// The check is asked for every account typed on a line and may keep its
// answers, but never past a change: another station's save shows at once,
// and so does this station's own.
TEST_F(Iface, ControlAccountCheckSeesEveryChangeAtOnce) {
  FileHandle customers, vendors;
  ASSERT_EQ(customers.Open(kCustomerFile), 0);
  ASSERT_EQ(vendors.Open(kVendorFile), 0);
  // Asking twice gives a kept answer the chance to be used before anything changes. Both handles
  // stay open to the end, so later answers come through the same ones.
  for (int asked = 0; asked < 2; ++asked) {
    EXPECT_FALSE(CustVendAcctUsed("1010      ", customers.get(), kCustomerFile));
    EXPECT_FALSE(CustVendAcctUsed("6000      ", vendors.get(), kVendorFile));
  }
  Peer peer([](Peer&) {
    SharedStateGet()->accessLevel = kAccessSupervisor;
    const TagCustVend c = mastertyped::Customer(
        "C3", {{kCVFieldName, "C3"}, {kCFieldControlAcct, "1010"}, {kCFieldTax, "T0"}, {kCFieldTerms, "N30"}});
    PEER_CHECK(std::strncmp(c.controlAccount, "1010", 4) == 0);
    return 0;
  });
  // Waiting here ensures the other station has saved C3 before the question is repeated.
  ASSERT_EQ(peer.Join(), 0);
  EXPECT_TRUE(CustVendAcctUsed("1010      ", customers.get(), kCustomerFile));
  // The same account stays unused for vendors, so an answer for one file must not be given for the
  // other.
  EXPECT_FALSE(CustVendAcctUsed("1010      ", vendors.get(), kVendorFile));

  const int32_t level = SharedStateGet()->accessLevel;
  SharedStateGet()->accessLevel = kAccessSupervisor;
  const TagCustVend v = mastertyped::Vendor(
      "V4", {{kCVFieldName, "V4"}, {kVFieldControlAcct, "6000"}, {kVFieldTax, "T0"}, {kVFieldTerms, "N30"}});
  SharedStateGet()->accessLevel = level;
  // If the save had not stored 6000 as the control account, the last check would prove nothing
  // about noticing the change.
  ASSERT_EQ(std::strncmp(v.controlAccount, "6000", 4), 0);
  EXPECT_TRUE(CustVendAcctUsed("6000      ", vendors.get(), kVendorFile));
}

}  // namespace
