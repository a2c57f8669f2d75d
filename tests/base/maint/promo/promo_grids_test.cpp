// A promotion's rows as the screen fills, loads, checks, saves and deletes
// them, on a company's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "company.h"
#include "core/datafiletable.h"
#include "gnrlfile.h"
#include "itemcompany.h"
#include "maint/promo/promo_grids.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/transinfopref_record.h"
#include "core/codekeys.h"

namespace promogridstest {

// Runs the promotion calls of promo_grids.h against real record files in a fresh company folder
// and judges them by what can be read back afterwards. Header, Line and Customer build zeroed
// records with a few fields set. The fixture opens the files in slot order, saves through
// PromoSave and reads whole files back through Stored and All. Tests of failure arm a write fault
// on one file, make the call, and clear the fault before they look at the files. Two tests also
// check that a call gives back the key path a file handle had.
std::string Code(const char* member, size_t size) {
  // strnlen bounds the read because a code may fill its field with no terminator; the padding
  // blanks are then dropped, so a padded "A" compares equal to "A".
  std::string s(member, strnlen(member, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Gives a January 2006 promotion at 10 percent off for all customers, which tests then alter. The
// number goes through PromoNumberKey because stored numbers are right-aligned; an empty number
// becomes ten blanks, the state of a promotion that has not been numbered yet.
PromoHeaderRec Header(const char* number, uint8_t products, const char* from, const char* to) {
  PromoHeaderRec h{};
  std::snprintf(h.number, sizeof h.number, "%s", PromoNumberKey(number).c_str());
  h.beginDate = 20060101;
  h.endDate = 20060131;
  h.productSelection = products;
  std::snprintf(h.productFrom, sizeof h.productFrom, "%s", from);
  std::snprintf(h.productTo, sizeof h.productTo, "%s", to);
  h.priceKind = kPromoKindPercent;
  h.amount = 10;
  h.lowest = 'N';
  h.deleted = 'N';
  h.customerSelection = kPromoCustomersNone;
  h.allCustomers = 'Y';
  return h;
}

// Begin and end may be passed as 0 for rows that go to PromoSave, since the save fills the dates
// from the header. PromoOverlapFind is given rows with real dates instead.
PromoLineRec Line(const char* number, int16_t n, const char* product, int32_t begin, int32_t end) {
  PromoLineRec l{};
  std::snprintf(l.number, sizeof l.number, "%s", PromoNumberKey(number).c_str());
  l.line = n;
  ItemCodeForm(l.product, product);
  l.beginDate = begin;
  l.endDate = end;
  l.priceKind = kPromoKindFlat;
  l.regularPrice = l.promoPrice = 10;
  return l;
}

// The code is put in its filed form by CustVendCodeForm, as ItemCodeForm does for products in
// Line, so that it can match codes held in the files.
PromoCustomerRec Customer(const char* number, int16_t n, const char* code) {
  PromoCustomerRec c{};
  std::snprintf(c.number, sizeof c.number, "%s", PromoNumberKey(number).c_str());
  c.line = n;
  CustVendCodeForm(c.customer, code);
  return c;
}

// Holds the open files for one test. F gives one handle by its slot and Files gives the whole
// array, which is what the saving, deleting and overlap calls take.
class PromoGrids : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal assertion in a called function leaves only that function, so the failure has to be
    // asked for here before the next step builds on it.
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Promo Test Company");
    if (HasFatalFailure()) return;
    // The order of this list is the slot order: the kPromoSlot constants index it, here through F
    // and in the calls given Files(). Moving an entry would hand them the wrong file.
    files_.Open({kProductFile, kPromoHeaderFile, kPromoDetailFile, kFileGnrl, kAcctFile, kTaxFile, kVendorFile,
                 kCustomerFile, kPromoCustomerFile});
  }
  void TearDown() override {
    // A test that leaves early at an ASSERT can still have a fault armed. It is cleared first,
    // then the handles are closed before the base class takes down the folder they belong to.
    NxFaultClear();
    files_.Close();
    CompanyFolder::TearDown();
  }
  int16_t F(int slot) const { return files_[slot]; }
  const int16_t* Files() const { return files_.data(); }
  // Reads the last promotion number issued from the stored preferences record, so it shows what
  // was really written; it is 0 before the first save.
  uint32_t Counter() {
    return ReadBack<TransInfoPref>(kFileGnrl, "0TransInfo     ", 16).lastNumbers[kPromoCounter];
  }

  // A new promotion saved as the screen saves it: its number.
  std::string Saved(PromoHeaderRec h, const std::vector<PromoLineRec>& rows,
                    const std::vector<PromoCustomerRec>& customers = {}) {
    // The header is a copy, so the number PromoSave puts into it reaches the caller only as the
    // return value. The caller's header stays unnumbered and can be used for another new
    // promotion.
    EXPECT_EQ(PromoSave(Files(), &h, false, rows, customers, nullptr), 0);
    return h.number;
  }
  PromoHeaderRec Stored(const std::string& number) {
    for (const PromoHeaderRec& h : All<PromoHeaderRec>(kPromoHeaderFile))
      if (number == h.number) return h;
    // A missing promotion is recorded as a failure without stopping the test; the caller goes on
    // with a zeroed header.
    ADD_FAILURE() << "no promotion " << number;
    return {};
  }
  // Reduces a selection to its trimmed product codes in the order the rows came back, so the
  // comparisons check order as well as content.
  std::vector<std::string> Products(const PromoHeaderRec& h) {
    std::vector<PromoLineRec> rows;
    EXPECT_EQ(PromoLinesSelect(F(kPromoSlotProducts), h, &rows), 0);
    std::vector<std::string> out;
    for (const PromoLineRec& r : rows) out.push_back(Code(r.product, sizeof r.product));
    return out;
  }

  company::OpenedFiles files_;
};

TEST_F(PromoGrids, AProductRangeTakesItsEndItselfButNothingAfterItWhateverTheCase) {
  // "BA" sorts just after the range end "B" and "~X" sorts after every letter, so these two show
  // whether an end is taken too widely or an open end too narrowly.
  for (const char* code : {"A", "AB", "B", "BA", "C", "~X"}) mastertyped::Product(code, {{kProdFieldPrice, "20"}});
  using V = std::vector<std::string>;
  EXPECT_EQ(Products(Header("1", kPromoProductsByCode, "A", "B")), (V{"A", "AB", "B"}));
  EXPECT_EQ(Products(Header("1", kPromoProductsByCode, "a", "b")), (V{"A", "AB", "B"}));
  EXPECT_EQ(Products(Header("1", kPromoProductsByCode, "B", "")), (V{"B", "BA", "C", "~X"}))
      << "an empty end is open, codes past any letter included";
  std::vector<PromoLineRec> rows;
  // From and to are both "C", so exactly one row is expected. Its price is the product's 20 less
  // the header's 10 percent, which gives 18.
  ASSERT_EQ(PromoLinesSelect(F(kPromoSlotProducts), Header("9", kPromoProductsByCode, "C", "C"), &rows), 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].regularPrice, 20);
  EXPECT_DOUBLE_EQ(rows[0].promoPrice, 18) << "10 percent off";
  EXPECT_EQ(std::string(rows[0].number), PromoNumberKey("9"));
}

TEST_F(PromoGrids, AVendorSelectionWithBothEndsOpenTakesEveryActiveProductWithAVendor) {
  for (const char* code : {"V1", "V2"}) itemcompany::Vendor(code);
  // P1 has the later vendor and P2 the earlier one, so the expected order P2, P1 proves that rows
  // come by vendor and not by product code. P3 drops out for having no vendor and P4 for being
  // inactive.
  mastertyped::Product("P1", {{kProdFieldVendor1, "V2"}});
  mastertyped::Product("P2", {{kProdFieldVendor1, "V1"}});
  mastertyped::Product("P3", {});
  mastertyped::Product("P4", {{kProdFieldInactive, "Y"}, {kProdFieldVendor1, "V1"}});
  EXPECT_EQ(Products(Header("1", kPromoProductsByVendor, "", "")), (std::vector<std::string>{"P2", "P1"}));
  EXPECT_EQ(Products(Header("1", kPromoProductsByVendor, "V2", "")), (std::vector<std::string>{"P1"}));
  // Starting at -1 makes sure that a path of 0 was really reported and is not just the initial
  // value.
  int16_t path = -1, bias = 0;
  NxGetDefaults(F(kPromoSlotProducts), &path, &bias);
  EXPECT_EQ(path, 0) << "the product file's key path is given back";
}

TEST_F(PromoGrids, ACityFillTakesItsRangeAndLeavesTheCustomerFileWithTheKeysItHad) {
  const char* cities[][2] = {{"C1", "Austin"}, {"C2", "Boston"}, {"C3", "Chicago"}, {"C4", "Denver"}};
  for (const auto& c : cities) itemcompany::Customer(c[0], {{kCVFieldCity, c[1]}});
  char before[4096], after[4096];
  uint16_t beforeLength = 0, afterLength = 0;
  // The length of the file's statistics is taken before and after the fill as a measure of its
  // keys; a key added for the city order and left behind would change it.
  ASSERT_EQ(NxStat(F(kPromoSlotCustomers), before, sizeof before, &beforeLength), 0);
  PromoHeaderRec h = Header("1", kPromoProductsNone, "", "");
  h.customerSelection = kPromoCustomersByCity;
  // The lower-case "boston" must still find "Boston", and both ends belong to the range, so C2 and
  // C3 are taken while Austin and Denver stay out.
  std::snprintf(h.customerFrom, sizeof h.customerFrom, "boston");
  std::snprintf(h.customerTo, sizeof h.customerTo, "Chicago");
  std::vector<PromoCustomerRec> rows;
  ASSERT_EQ(PromoCustomersSelect(F(kPromoSlotCustomers), h, &rows), 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Code(rows[0].customer, 11), "C2");
  EXPECT_EQ(Code(rows[1].customer, 11), "C3");
  EXPECT_EQ(rows[1].line, 1);
  ASSERT_EQ(NxStat(F(kPromoSlotCustomers), after, sizeof after, &afterLength), 0);
  EXPECT_EQ(afterLength, beforeLength) << "no index left on the customer file";
}

TEST_F(PromoGrids, OpeningLeavesOutTheLinesOfInactiveProducts) {
  mastertyped::Product("P1", {});
  mastertyped::Product("P2", {});
  const PromoHeaderRec blank = Header("", kPromoProductsNone, "", "");
  const std::string first = Saved(blank, {Line("", 0, "P2", 0, 0), Line("", 1, "P1", 0, 0)});
  // The second promotion also holds P1, so that saving the first again can be seen to leave
  // another promotion's line for the same product alone.
  const std::string second = Saved(blank, {Line("", 0, "P1", 0, 0)});
  // P2 is put out of use after the promotion named it.
  EXPECT_EQ(mastertyped::Product("P2", {{kProdFieldInactive, "Y"}}).activeFlag, kItemInactive);
  std::vector<PromoLineRec> rows;
  ASSERT_EQ(PromoLinesRead(F(kPromoSlotLines), F(kPromoSlotProducts), first.c_str(), &rows), 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Code(rows[0].product, 15), "P1");
  // Saved again, the left-out line is gone and the other renumbered.
  PromoHeaderRec h = Stored(first);
  ASSERT_EQ(PromoSave(Files(), &h, true, rows, {}, nullptr), 0);
  int ours = 0, theirs = 0;
  for (const PromoLineRec& l : All<PromoLineRec>(kPromoDetailFile))
    if (first == l.number) {
      ++ours;
      EXPECT_EQ(Code(l.product, 15), "P1");
      EXPECT_EQ(l.line, 0);
    } else if (second == l.number) {
      ++theirs;
    }
  EXPECT_EQ(ours, 1);
  EXPECT_EQ(theirs, 1);
}

TEST_F(PromoGrids, AnOverlapNeedsTheProductADayAndACustomerInCommon) {
  // A: P for all customers in January. X: P for customer X only, in March;
  // Y: P for customer Y only, in March.
  mastertyped::Product("P", {});
  itemcompany::Customer("X");
  PromoHeaderRec h = Header("", kPromoProductsNone, "", "");
  const std::string a = Saved(h, {Line("", 0, "P", 0, 0)});
  h.beginDate = 20060301;
  h.endDate = 20060331;
  h.allCustomers = 'N';
  Saved(h, {Line("", 0, "P", 0, 0)}, {Customer("", 0, "X")});
  // The expected row is the index in the rows passed in, or -1 for no overlap. In the first case
  // the range starts on 20060131, A's last day, and one shared day is enough; starting a day
  // later, on 20060201, it no longer meets A.
  struct {
    int32_t begin, end;
    const char* customer;
    bool stored;
    const char* number;
    int row;
  } cases[] = {
      {20060131, 20060205, "X", false, "9", 1},  // A's last day, A for everyone
      {20060201, 20060205, "X", false, "9", -1},
      {20060310, 20060310, "Y", false, "9", -1},  // X only against Y only
      {20060310, 20060310, "X", false, "9", 1},
      {20060101, 20060131, "Z", true, a.c_str(), -1},  // A's own lines do not count
  };
  // Puts the header handle on a path other than 0, so that the check after the loop can tell a
  // restored path from one that was merely reset.
  NxSetDefaults(F(kPromoSlotHeaders), 1, -1);
  for (const auto& c : cases) {
    PromoHeaderRec h = Header(c.number, kPromoProductsNone, "", "");
    h.beginDate = c.begin;
    h.endDate = c.end;
    h.allCustomers = 'N';
    // Q is in no stored promotion and stands first, so an overlap on P must be reported as row 1;
    // a result of 0 would mean the wrong row.
    const std::vector<PromoLineRec> rows = {Line(c.number, 0, "Q", c.begin, c.end),
                                            Line(c.number, 1, "P", c.begin, c.end)};
    EXPECT_EQ(PromoOverlapFind(Files(), h, c.stored, rows, {Customer(c.number, 0, c.customer)}), c.row)
        << c.begin << " " << c.customer;
  }
  int16_t path = -1, bias = 0;
  NxGetDefaults(F(kPromoSlotHeaders), &path, &bias);
  EXPECT_EQ(path, 1) << "the header handle's key path is the screen's";
  NxGetDefaults(F(kPromoSlotLines), &path, &bias);
  EXPECT_EQ(path, 0);
}

TEST_F(PromoGrids, ANewPromotionTakesTheNextNumberAndSkipsRowsWithoutACode) {
  for (const char* code : {"A", "C"}) mastertyped::Product(code, {});
  itemcompany::Customer("X");
  PromoHeaderRec h = Header("", kPromoProductsNone, "", "");
  EXPECT_EQ(Saved(h, {Line("", 0, "A", 0, 0)}), PromoNumberKey("1"));
  h.allCustomers = 'N';
  std::vector<std::string> texts;
  // Formats each progress report as a user would see it and keeps them all, so a test can look for
  // one text without fixing how many there are.
  auto progress = [&](const char* format, const char* number, long count) {
    char t[80];
    std::snprintf(t, sizeof t, format, number, count);
    texts.push_back(t);
  };
  ASSERT_EQ(PromoSave(Files(), &h, false,
                      {Line("", 0, "A", 0, 0), Line("", 1, "", 0, 0), Line("", 2, "C", 0, 0)},
                      {Customer("", 0, "X")}, progress),
            0);
  // PromoSave writes the number it assigned back into the caller's header, and the stored counter
  // moves on with it.
  EXPECT_EQ(std::string(h.number), PromoNumberKey("2"));
  EXPECT_EQ(Counter(), 2u);
  std::vector<PromoLineRec> lines;
  for (const PromoLineRec& l : All<PromoLineRec>(kPromoDetailFile))
    if (std::string(l.number) == h.number) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line, 0);
  EXPECT_EQ(lines[1].line, 1);
  EXPECT_EQ(Code(lines[1].product, 15), "C");
  // The row was entered with an end date of 0, so this date can only have come from the header.
  EXPECT_EQ(lines[1].endDate, 20060131);
  ASSERT_EQ(All<PromoCustomerRec>(kPromoCustomerFile).size(), 1u);
  EXPECT_EQ(Stored(h.number).deleted, 'N');
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Saving Transaction #          2 - Line 2   "), texts.end());
}

TEST_F(PromoGrids, AFailedLineWriteLeavesNothingWrittenAndTheCounterAsItWas) {
  PromoHeaderRec h = Header("", kPromoProductsNone, "", "");
  // The fault is aimed at the second of the two line writes, so part of the promotion has already
  // been written when the save fails and has to be taken back.
  NxFaultSet("ZORPPDD.DB", nx::kFaultWrite, 2, 80);
  EXPECT_NE(PromoSave(Files(), &h, false, {Line("", 0, "A", 0, 0), Line("", 1, "B", 0, 0)}, {}, nullptr), 0);
  NxFaultClear();
  // Ten blanks are what an empty number was turned into before the save, so a number assigned
  // along the way must not stay in the header after a failure.
  EXPECT_EQ(std::string(h.number), "          ") << "the form keeps what was entered";
  EXPECT_EQ(Counter(), 0u);
  EXPECT_TRUE(All<PromoHeaderRec>(kPromoHeaderFile).empty());
  EXPECT_TRUE(All<PromoLineRec>(kPromoDetailFile).empty());
}

TEST_F(PromoGrids, ARemovedLastLineIsDeletedAsADiscardedDetailAndAnUnchangedLineNotWritten) {
  for (const char* code : {"A", "B", "C"}) mastertyped::Product(code, {});
  PromoHeaderRec h = Stored(Saved(Header("", kPromoProductsNone, "", ""),
                                  {Line("", 0, "A", 0, 0), Line("", 1, "B", 0, 0), Line("", 2, "C", 0, 0)}));
  std::vector<PromoLineRec> rows;
  ASSERT_EQ(PromoLinesRead(F(kPromoSlotLines), F(kPromoSlotProducts), h.number, &rows), 0);
  ASSERT_EQ(rows.size(), 3u);
  // Only the description changed: no line is written.
  std::snprintf(h.description, sizeof h.description, "Spring");
  // The fault would fail the first write to the detail file, so a save that returns 0 proves that
  // no line was written.
  NxFaultSet("ZORPPDD.DB", nx::kFaultWrite, 1, 80);
  ASSERT_EQ(PromoSave(Files(), &h, true, rows, {}, nullptr), 0);
  NxFaultClear();
  EXPECT_STREQ(All<PromoHeaderRec>(kPromoHeaderFile)[0].description, "Spring");

  std::vector<std::string> texts;
  auto progress = [&](const char* format, const char* number, long count) {
    char t[80];
    std::snprintf(t, sizeof t, format, number, count);
    texts.push_back(t);
  };
  // Only C is taken off. A and B keep their places, and C's stored line has no row left to match
  // it, so it must be deleted.
  rows.pop_back();
  ASSERT_EQ(PromoSave(Files(), &h, true, rows, {}, progress), 0);
  const auto lines = All<PromoLineRec>(kPromoDetailFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Code(lines[1].product, 15), "B");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Deleting Discarded Details of          1 - Line 1   "),
            texts.end());
}

TEST_F(PromoGrids, ADeleteRemovesTheDetailsAndMarksTheHeaderOrLeavesAllOnFailure) {
  for (const char* code : {"A", "B"}) mastertyped::Product(code, {});
  itemcompany::Customer("X");
  PromoHeaderRec h = Header("", kPromoProductsNone, "", "");
  h.allCustomers = 'N';
  // The header is replaced by its stored form to have the assigned number, which the deletes below
  // need.
  h = Stored(Saved(h, {Line("", 0, "A", 0, 0), Line("", 1, "B", 0, 0)}, {Customer("", 0, "X")}));
  const std::string other = Saved(Header("", kPromoProductsNone, "", ""), {Line("", 0, "A", 0, 0)});
  // The fault hits the customer file while the detail file works, so a delete that fails there
  // must still leave all three lines: two of this promotion and one of the other.
  NxFaultSet("ZORPPCU.DB", nx::kFaultWrite, 1, 80);
  EXPECT_NE(PromoDelete(Files(), h.number, nullptr), 0);
  NxFaultClear();
  EXPECT_EQ(All<PromoLineRec>(kPromoDetailFile).size(), 3u);
  EXPECT_EQ(Stored(h.number).deleted, 'N');

  // The same delete is run again without the fault, which also shows that the failed attempt left
  // the promotion in a state that can be deleted.
  ASSERT_EQ(PromoDelete(Files(), h.number, nullptr), 0);
  const auto lines = All<PromoLineRec>(kPromoDetailFile);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(std::string(lines[0].number), other);
  EXPECT_TRUE(All<PromoCustomerRec>(kPromoCustomerFile).empty());
  // The header record stays in the file with its mark set, while its lines and customers are
  // really removed.
  EXPECT_EQ(Stored(h.number).deleted, 'Y');
}

}  // namespace promogridstest
