// On-the-fly assembly, headless, called as the document lines call it: a
// build of 2 from a product and a service posted with its stock, history
// and "AS" entry; rows changed, added and removed with their reservations;
// postings refused and failed with every file as before; builds that stop
// leaving nothing; a component another station holds; the right to run
// assembly transactions.
#include "bookscheck.h"
#include "core/codekeys.h"
#include "assembly_fly_company.h"
#include "inventory/assembly_fly_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "builders.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "corefiles.h"
#include "docs/doc_guards.h"
#include "formtextout.h"
#include "glcompany.h"
#include "gridshown.h"
#include "inventory/assembly_screen.h"
#include "journalcompany.h"
#include "layoutcheck.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "peer.h"
#include "posting/assembly/assembly_fly.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/interfacepref_record.h"
#include "records/journal_record.h"
#include "records/prodtran_record.h"
#include "records/systempref_record.h"
#include "screens.h"

namespace assemblyflytest {

// The build is checked at two moments: through the probe while its list is on screen, where lines
// and reservation are already on file, and again after F10 has posted it. The reservation of 6 C
// exists only between the two.
TEST_F(AssemblyFly, BuildAndPostMovesStockValueAndLedger) {
  bool checked = false;
  std::vector<std::string> offences;
  double committedWhileListed = -1;
  int listedAt = -1;
  FormProbe keys(Build(2, "F10 Enter"));
  keys.probe = [&](int at, TagForm* form) {
    // Mode 2 is the component list. The flag limits the checks to the first probe call in it, so
    // later keys such as F10 cannot overwrite what was recorded.
    if (form->mode != 2 || checked) return;
    checked = true;
    listedAt = at;
    offences = FormOffences(form);
    committedWhileListed = Prod("C").quantityCommitted;
    const auto lines = AssmLines();
    // A failed ASSERT here leaves only the lambda and the test body runs on, which is why the
    // flag, the index and the layout offences are taken before it.
    ASSERT_EQ(lines.size(), 2u);
    // Two assemblies at 3 C each need 6; 10 on hand less 6 leaves 4, and 6 at 10.00 moves 60.00.
    // The 2 of service S at 15.00 add 30.00, giving the header's 90.00.
    EXPECT_DOUBLE_EQ(lines[0].Needed, 6);
    EXPECT_DOUBLE_EQ(lines[0].NewOnHand, 4);
    EXPECT_DOUBLE_EQ(lines[0].AmountShifted, 60.00);
    EXPECT_DOUBLE_EQ(lines[1].AmountShifted, 30.00);
    // A service has no stock to run out of, so its line shows as available just what it needs and
    // cannot be short.
    EXPECT_DOUBLE_EQ(lines[1].Available, lines[1].Needed);
    EXPECT_DOUBLE_EQ(AssmHeaders().at(0).Amount, 90.00);
  };
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(checked) << Failures() << keys.All();
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
  EXPECT_DOUBLE_EQ(committedWhileListed, 6);
  // The list shows every component at once, not only the row the cursor is on.
  ASSERT_LT(size_t(listedAt), keys.Seen().size());
  // The probe's index also picks the recorded screen, so the text read here is the one that was up
  // when the files were checked.
  const std::string& listed = keys.Seen()[listedAt];
  const gridshown::Grid grid = gridshown::Read(listed, {"Component", "Needed"}, "F10 ");
  const struct {
    const char* code;
    const char* needed;
  } want[] = {{"C", "6.0000"}, {"S", "2.0000"}, {"", ""}};
  // The third, empty row matters: it proves that the list ends after the two components and shows
  // no stray or repeated line.
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grid.Under(i, "Component"), want[i].code) << listed;
    EXPECT_EQ(grid.Under(i, "Needed"), want[i].needed) << listed;
  }

  const TagProduct c = Prod("C"), p = Prod("P");
  EXPECT_DOUBLE_EQ(c.quantityOnHand, 4);
  EXPECT_DOUBLE_EQ(c.quantityCommitted, 0);
  EXPECT_DOUBLE_EQ(c.inventoryValue, 40.00);
  // P counts 4 single units to a buying measure, so 2 built add 2 x 4 = 8 to its stock, while its
  // value is the full 90.00 of the components.
  EXPECT_DOUBLE_EQ(p.quantityOnHand, 8);
  EXPECT_DOUBLE_EQ(p.inventoryValue, 90.00);
  // The entry balances: 90 debited to inventory against 30 credited to the service account and 60
  // credited to inventory for the C used up.
  EXPECT_EQ(EntryLines(), (std::vector<Posted>{{"1400", 'D', 90.0}, {"6100", 'C', 30.0}, {"1400", 'C', 60.0}}));
  const auto headers = AssmHeaders();
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].PostedFlag, 'Y');
  EXPECT_STREQ(headers[0].Reference, "KIT");
  EXPECT_EQ(headers[0].TranDate, journaltest::kToday);
  // One history row for C going out and one for P coming in; the service leaves none.
  EXPECT_EQ(All<ProdTranRec>(kProductHistoryFile).size(), 2u);
  EXPECT_TRUE(keys.Saw("90.00")) << "the summary shows the amount\n" << keys.All();
  EXPECT_EQ(Trim(number_, sizeof number_), "1");
  EXPECT_DOUBLE_EQ(line_.quantityOnHand, 8) << "the caller's product is read again";
  EXPECT_FALSE(AssemblyTranPending());
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AssemblyFly, WithoutAServiceTheEntryHasTwoInventoryLines) {
  FormProbe keys(Build(2, "F10 Enter"));
  EXPECT_EQ(Run("Q"), 0);
  // With no service cost there is no line for 6100, and the same 60 is debited and credited to
  // inventory. The two lines stay separate and are not netted away.
  EXPECT_EQ(EntryLines(), (std::vector<Posted>{{"1400", 'D', 60.0}, {"1400", 'C', 60.0}})) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AssemblyFly, RowsChangedAddedAndRemovedKeepReservationsAndAmount) {
  // C's row becomes D (needing 2); S is removed; C comes back by hand on a new row, needing 1.
  FormProbe keys(Build(2, "\"D\" Enter \"2\" Enter Enter Shift+F6 \"C\" Enter \"1\" Enter Enter"));
  TagAssmHeader shown{};
  double cHeld = -1, dHeld = -1;
  std::vector<TagAssmDetail> lines;
  // Every call in the list overwrites the last, so the values kept are those after the final key.
  // The script ends without F10, and the files are therefore read while the list is still up.
  keys.probe = [&](int, TagForm* form) {
    if (form->mode != 2) return;
    shown = AssmHeaders().at(0);
    lines = AssmLines();
    cHeld = Prod("C").quantityCommitted;
    dHeld = Prod("D").quantityCommitted;
  };
  Run();
  ASSERT_EQ(lines.size(), 2u) << Failures() << keys.All();
  EXPECT_EQ(MemberBytes(lines[0].ComponentCode), ItemCodeBytes("D"));
  EXPECT_DOUBLE_EQ(lines[0].Needed, 2);
  EXPECT_DOUBLE_EQ(lines[0].Available, 5);
  // D costs 2.00, so needing 2 moves 4.00; with 1 C at 10.00 the header comes to 14.00.
  EXPECT_DOUBLE_EQ(lines[0].AmountShifted, 4.00);
  EXPECT_EQ(MemberBytes(lines[1].ComponentCode), ItemCodeBytes("C"));
  // The added row carries sequence 2 although only two lines are left: the removed S leaves a gap
  // and the remaining rows are not renumbered.
  EXPECT_EQ(lines[1].Sequence, 2);
  EXPECT_DOUBLE_EQ(lines[1].AmountShifted, 10.00);
  // The 6 reserved for C by the build went back when its row became D; only the 1 of the row added
  // by hand is held now.
  EXPECT_DOUBLE_EQ(cHeld, 1);
  EXPECT_DOUBLE_EQ(dHeld, 2);
  EXPECT_DOUBLE_EQ(shown.Amount, 14.00);
  EXPECT_TRUE(keys.SawMessage(kMsgAssmFlyNewRowDelete) == false);
  EXPECT_EQ(Trim(number_, sizeof number_), "") << "nothing was posted";
  EXPECT_BOOKS_AGREE(dir_);
}

// In the first script P is typed over the first row's code and refused, then C is typed back so
// that the cursor can leave the row. Two Downs pass S and reach the new row, which has nothing to
// remove.
TEST_F(AssemblyFly, ColumnRefusals) {
  {
    // The assembly itself as a component; Shift+F6 on a new row.
    ScreenRecorder keys(Build(1, "\"P\" Enter Enter \"C\" Enter Down Down Shift+F6"));
    Run();
    EXPECT_TRUE(keys.SawMessage(kMsgAssmFlySelf)) << keys.All();
    EXPECT_TRUE(keys.SawMessage(kMsgAssmFlyNewRowDelete)) << keys.All();
  }
  {
    // Esc in the list stays; quantity 0 with Enter is refused.
    ScreenRecorder keys("Enter Enter \"0\" Enter");
    Run();
    EXPECT_TRUE(keys.SawMessage(291)) << keys.All();
    ScreenRecorder list(Build(1, "Esc"));
    Run();
    EXPECT_TRUE(list.SawMessage(275)) << list.All();
  }
}

// The assembled product of field 1, as the caller hands it over.
TEST_F(AssemblyFly, AssembledProductRefusals) {
  // No screen leaves a non-inventory assembly (its bill refuses one): older files may carry it.
  TagProduct ni = build::ProductRecord({.code = "NI", .type = kProdTypeNonInventory});
  ni.assemblyFlag = 'Y';
  Insert(kProductFile, ni);
  struct Case {
    const char* code;
    int message;
  };
  // Each code gets one step further than the one before: blank, not on file, on file but no
  // assembly, and last a flagged assembly that only its stock type rules out.
  for (const Case& c : {Case{"", 35}, Case{"ZZ", kMsgAssmProductMissing}, Case{"C", kMsgAssmNotAssembly},
                        Case{"NI", kMsgAssmStockType}}) {
    SCOPED_TRACE(c.code);
    ScreenRecorder keys("Enter");
    Run(c.code);
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    EXPECT_TRUE(AssmHeaders().empty());
  }
}

TEST_F(AssemblyFly, DeletedTransactionKeepsItsHeaderAndGivesStockBack) {
  ScreenRecorder keys(Build(2, "F6 Enter"));
  Run();
  EXPECT_TRUE(keys.SawMessage(1229)) << keys.All();
  const auto headers = AssmHeaders();
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_STREQ(headers[0].Reference, "DELETED");
  EXPECT_EQ(headers[0].DeletedFlag, 'Y');
  EXPECT_DOUBLE_EQ(headers[0].Amount, 0);
  EXPECT_TRUE(AssmLines().empty());
  EXPECT_DOUBLE_EQ(Prod("C").quantityCommitted, 0);
  // Blank tells the caller that nothing was posted, even though a header with a number remains on
  // file.
  EXPECT_EQ(Trim(number_, sizeof number_), "");
  EXPECT_FALSE(AssemblyTranPending());
  EXPECT_BOOKS_AGREE(dir_);
}

// Refused postings leave the transaction unposted, its list on screen.
TEST_F(AssemblyFly, PostingNothing) {
  struct Case {
    const char* name;
    bool noServiceAccount;
    std::string list;
    int message;  // the reason shown
  };
  // Typing 20 as the need of C against 10 on hand makes the row short. A blank override must count
  // the same as none given.
  const std::vector<Case> cases = {
      {"short without override", false, "Tab \"20\" Enter Enter F10 Enter", 1373},
      {"short with blank override", false, "Tab \"20\" Enter \" \" Enter F10 Enter", 1373},
      {"no service account", true, "F10 Enter", 1371},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.noServiceAccount) Interface("1400", "");
    // The cases share one company and each leaves its header behind, so the count is compared with
    // the one before the run. The closing F6 deletes the refused build, which works only if its
    // list is still shown.
    const size_t before = AssmHeaders().size();
    ScreenRecorder keys(Build(1, c.list + " F6 Enter"));
    Run();
    const auto headers = AssmHeaders();
    ASSERT_EQ(headers.size(), before + 1) << keys.All();
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    EXPECT_EQ(headers.back().PostedFlag, 'N') << keys.All();
    EXPECT_TRUE(EntryLines().empty());
    EXPECT_DOUBLE_EQ(Prod("C").quantityOnHand, 10);
    EXPECT_EQ(Trim(number_, sizeof number_), "");
    // The service account is put back for the next case, which would otherwise be refused for the
    // wrong reason.
    Interface("1400", "6100");
  }
}

TEST_F(AssemblyFly, ADateOutsideEveryPeriodPostsNothing) {
  ScreenRecorder keys(Build(1, "F10 Enter F6 Enter"));
  std::memset(&line_, 0, sizeof line_);
  ItemCodeForm(line_.code, "P");
  // The screen is called directly because the posting date is one of its arguments; the product
  // line carries nothing but the code.
  AssemblyFlyTranEntry(&line_, products_.get(), services_.get(), 20300101, number_);
  EXPECT_TRUE(keys.SawMessage(kMsgAssmFlyNothingPosted)) << keys.All();
  EXPECT_TRUE(EntryLines().empty());
  EXPECT_EQ(Trim(number_, sizeof number_), "");
}

// After the build's reservation, the component is the first product write
// of the posting and the assembled product the second.
TEST_F(AssemblyFly, FailedAssembledProductUpdateLeavesAllAsBefore) { FailedPostingThenRetry("ZORPROD.DB", 2); }
// The arguments name the file and which write to it fails. The ledger lines fail at their first
// write, whereas the product file needs its second, the first being the component's.
TEST_F(AssemblyFly, FailedLedgerLinesLeaveAllAsBefore) { FailedPostingThenRetry("ZORGLTD.DB", 1); }

// Posted meanwhile by another station's posting run: F10 posts nothing,
// not even the next unposted transaction.
TEST_F(AssemblyFly, PostedElsewhereMeanwhilePostsNoOther) {
  OtherUnposted();
  // An ASSERT that fails inside a helper returns only from the helper, so the test must stop
  // itself here.
  if (HasFatalFailure()) return;
  bool marked = false;
  FormProbe keys(Build(1, "F10 Enter F6 Enter"));
  keys.probe = [&](int, TagForm* form) {
    if (form->mode != 2 || marked) return;
    marked = true;
    FileHandle h;
    ASSERT_EQ(h.Open(kAssemblyHeaderFile), 0);
    char key[255] = {};
    TagAssmHeader mine{};
    // Q's unposted header is on file too, so the headers are walked until P's is found. The update
    // below passes no key and changes the record this handle last read.
    int st = NxRead(nx::kOpGetFirst, h.get(), key, &mine, sizeof mine);
    while (st == 0 && MemberBytes(mine.AssemblyCode) != ItemCodeBytes("P"))
      st = NxRead(nx::kOpGetNext, h.get(), key, &mine, sizeof mine);
    ASSERT_EQ(st, 0);
    mine.PostedFlag = 'Y';
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &mine, sizeof mine), 0);
  };
  Run();
  ASSERT_TRUE(marked);
  EXPECT_TRUE(keys.SawMessage(kMsgAssmFlyNothingPosted)) << keys.All();
  ASSERT_EQ(AssmHeaders().size(), 2u);
  // Q is the bait: a posting that simply took the next unposted header would mark it and raise its
  // stock.
  EXPECT_EQ(HeaderOf("Q").PostedFlag, 'N');
  EXPECT_TRUE(EntryLines().empty());
  EXPECT_DOUBLE_EQ(Prod("C").quantityOnHand, 10);
  EXPECT_DOUBLE_EQ(Prod("Q").quantityOnHand, 0);
  EXPECT_EQ(Trim(number_, sizeof number_), "");
}

TEST_F(AssemblyFly, ShiftF7PostsAndPrintsTheBillOfMaterials) {
  formtextout::BomFormOnFile(dir_, "BUILD {ASSM_CODE}\n{COMP_CODE}\n");
  formtextout::TextOutput text(dir_ + "/bom.txt");
  ScreenRecorder keys(Build(1, "Shift+F7 Enter Enter"));
  Run();
  const std::string printed = formtextout::ReadAll(dir_ + "/bom.txt");
  EXPECT_NE(printed.find("BUILD"), std::string::npos) << printed << keys.All();
  // The line break in the search text makes sure C begins a printed line of its own, as the form's
  // component line does.
  EXPECT_NE(printed.find("\nC"), std::string::npos) << printed;
  EXPECT_EQ(AssmHeaders().at(0).PostedFlag, 'Y');
  EXPECT_EQ(Trim(number_, sizeof number_), "1");
  EXPECT_BOOKS_AGREE(dir_);
}

// F5 on a new row's code: a service from the list, then its need.
TEST_F(AssemblyFly, AServiceAddedFromTheList) {
  ScreenRecorder keys(Build(1, "Down Down F5 Right Enter Enter \"2\" Enter Enter"));
  Run();
  EXPECT_TRUE(keys.SawMessage(kMsgAssmFlyWhichList)) << keys.All();
  const auto lines = AssmLines();
  ASSERT_EQ(lines.size(), 3u) << Failures() << keys.All();
  EXPECT_EQ(MemberBytes(lines[2].ComponentCode), ItemCodeBytes("S"));
  EXPECT_DOUBLE_EQ(lines[2].Needed, 2);
  EXPECT_DOUBLE_EQ(lines[2].AmountShifted, 30.00);
  // One assembly takes 3 C for 30.00 and 1 S for 15.00; the added row's 2 S bring 30.00 more. The
  // second S stays a line of its own and is not merged with the first.
  EXPECT_DOUBLE_EQ(AssmHeaders().at(0).Amount, 75.00);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AssemblyFly, ANonInventoryComponentLeavesNoBuild) {
  NonInventoryComponent("P", "N");
  if (HasFatalFailure()) return;
  ScreenRecorder keys(Build(1, ""));
  Run();
  EXPECT_TRUE(keys.SawMessage(kMsgAssmFlyNonInventory)) << keys.All();
  EXPECT_TRUE(AssmHeaders().empty());
  EXPECT_TRUE(AssmLines().empty());
  // C is a sound component of the same bill, so stopping at N must leave no reservation on it
  // either.
  EXPECT_DOUBLE_EQ(Prod("C").quantityCommitted, 0);
  EXPECT_FALSE(AssemblyTranPending());
  EXPECT_EQ(Trim(number_, sizeof number_), "");
}

TEST_F(AssemblyFly, AComponentLockedElsewhereStopsTheBuild) {
  // The peer plays the other station: it locks C's record, reports 'L', and holds the lock until
  // it is sent 'U'.
  Peer other([](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.Open(kProductFile) == 0);
    char key[255] = {};
    ItemCodeForm(key, "C");
    TagProduct p;
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), key, &p, sizeof p) == 0);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'U');
    h.Close();
    return 0;
  });
  // The build may start only once the lock is known to be held, or it could reach C first and
  // succeed.
  ASSERT_EQ(other.Recv(), 'L');
  ScreenRecorder keys(Build(1, ""));
  Run();
  // The peer is released before anything is checked, since Join would otherwise wait for a peer
  // that is itself waiting.
  other.Send('U');
  EXPECT_EQ(other.Join(), 0);
  bool locked = false;
  for (const auto& r : corefiles::Reports()) locked |= r.status == nx::kRecordLocked;
  EXPECT_TRUE(locked) << Failures() << keys.All();
  // A locked record must be reported as locked and not mistaken for an item that is not on file.
  EXPECT_FALSE(keys.SawMessage(kMsgAssmFlyItemMissing));
  EXPECT_TRUE(AssmHeaders().empty());
  EXPECT_TRUE(AssmLines().empty());
}

TEST_F(AssemblyFly, WithoutTheRightNoScreen) {
  SharedStateGet()->accessLevel = 0;
  std::strcpy(SharedStateGet()->userId, "CLERK");
  ScreenRecorder keys(Build(1, "F10 Enter"));
  Run();
  // The access level and user are shared state, so both are put back before the checks.
  SharedStateGet()->accessLevel = kAccessSupervisor;
  std::memset(SharedStateGet()->userId, 0, sizeof SharedStateGet()->userId);
  // The number keeps its earlier text: a user without the right is turned away before the screen
  // touches the caller's buffer, unlike a build that ends unposted and returns it blank.
  EXPECT_STREQ(number_, "unchanged");
  EXPECT_TRUE(AssmHeaders().empty());
  EXPECT_FALSE(keys.Saw("Assemble on the Fly"));
}

TEST_F(AssemblyFly, CallersHandlesAreLentBack) {
  // The caller stands on its own key path at a product.
  NxSetDefaults(products_.get(), 1, -1);
  char key[255] = {};
  TagProduct first{};
  ASSERT_EQ(NxRead(nx::kOpGetFirst, products_.get(), key, &first, sizeof first), 0);
  ScreenRecorder keys(Build(1, "F6 Enter"));
  Run();
  // Both start at -1, so the 1 expected below can only have come from the handle.
  int16_t path = -1, bias = -1;
  NxGetDefaults(products_.get(), &path, &bias);
  EXPECT_EQ(path, 1);
  TagProduct next{};
  // Get next relies on the position the handle itself keeps. It finds the following product only
  // if the screen restored the caller's place as well as its key path.
  EXPECT_EQ(NxRead(nx::kOpGetNext, products_.get(), key, &next, sizeof next), 0);
  EXPECT_NE(std::strcmp(next.code, first.code), 0);
}

}  // namespace assemblyflytest
