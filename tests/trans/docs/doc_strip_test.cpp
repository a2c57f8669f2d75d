// The totals strip and the line grid of the document window, read from the
// screen as drawn in the kinds' own layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "company.h"
#include "docs/doc_session.h"
#include "docs/doc_strip.h"
#include "docs/doc_striplabels.h"
#include "layoutcheck.h"
#include "panelkit/panelkit.h"

namespace docstriptest {

// Opens a kind's real layout in a text window, lets the strip or grid code draw into it, and reads
// the result back from the screen or the grid area. A test may call Open repeatedly, since each
// call closes the window before it.
class Strip : public company::CompanyFolder {
 protected:
  void TearDown() override {
    // This must come before the base teardown, and it also runs when the test has already closed
    // the window itself.
    PkWindowClose(&win_);
    CompanyFolder::TearDown();
  }
  void Open(const char* screen) {
    PkWindowClose(&win_);
    // The block is zeroed so that nothing of the previous layout carries over into the next one.
    win_ = PkWindowBlock{};
    std::snprintf(win_.resource, sizeof win_.resource, "%s", screen);
    ASSERT_EQ(PkWindowOpen(&win_, 0, 0, kPkLastWindowRow, 79, kPkFrameSingle, 0, 32, nullptr), 0);
    ASSERT_EQ(PkWindowPrepare(&win_), 0) << PkLastError();
    // The grid area belongs to the window, so it is defined anew after each open; cells cannot be
    // drawn or read before this.
    ASSERT_EQ(PkAreaDefine(&win_, kDocGridArea, kDocGridRow, kDocGridColumn, kDocGridRows, kDocGridColumns), 0);
  }
  // The strip's two rows as shown.
  static std::string StripRows() { return PkScreenRow(kDocStripRow - 1) + "\n" + PkScreenRow(kDocStripRow); }
  // The amounts all differ, so a figure found on the strip points to one field. The total adds up
  // (100.00 + 11.11 + 7.77 = 118.88), but the stored net to pay, 99.99, does not equal the total
  // less the advance, 118.88 - 5.55 = 113.33. A strip showing 113.33 has therefore worked it out
  // itself.
  static TagBiPoHeader Totals() {
    TagBiPoHeader h{};
    h.subtotal = 100;
    h.freight = 11.11;
    h.tax1.amount = 7.77;
    h.total = 118.88;
    h.netToPay = 99.99;
    h.advPayment = 5.55;
    std::memcpy(h.advRef, "CHK1", 4);
    return h;
  }
  std::string Cell(int index, int column) const {
    return PkAreaCellText(&win_, kDocGridArea, 2 * index, column);
  }

  PkWindowBlock win_{};
};

// Each label of a kind's strip names its own value: subtotal, freight, tax
// and total, and where an advance payment is taken its amount, reference and
// the net to pay (the total less the advance).
TEST_F(Strip, EachKindsLabelsNameTheirOwnValues) {
  using Named = std::vector<std::pair<const char*, const char*>>;
  const struct {
    int kind;
    const char* screen;
    // With 1 the invoice is drawn for the service layout, whose strip has no freight although the
    // header carries 11.11.
    int service;
    // The pairs the strip must show; the optional labels and the values left out of this list must
    // not appear at all.
    Named named;
  } cases[] = {
      {kDocPurchaseOrder, "RSPOEntry", 0, {{"Subtotal", "100.00"}, {"Tax", "7.77"}, {"Total", "118.88"}}},
      {kDocReceiving, "RSMREntry", 0, {{"Subtotal", "100.00"}, {"Tax", "7.77"}, {"Total", "118.88"}}},
      {kDocPurchaseReturn, "RSPREntry", 0, {{"Subtotal", "100.00"}, {"Tax", "7.77"}, {"Total", "118.88"}}},
      {kDocInvoice, "RSBIEntry", 0,
       {{"Subtotal", "100.00"}, {"Freight", "11.11"}, {"Tax", "7.77"}, {"Total", "118.88"}, {"Advance", "5.55"},
        {"Ref", "CHK1"}, {"Net to pay", "113.33"}}},
      {kDocInvoice, "RSServBIEntry", 1,
       {{"Subtotal", "100.00"}, {"Tax", "7.77"}, {"Total", "118.88"}, {"Advance", "5.55"}, {"Ref", "CHK1"},
        {"Net to pay", "113.33"}}},
      {kDocQuote, "RSQuoteEntry", 0,
       {{"Subtotal", "100.00"}, {"Freight", "11.11"}, {"Tax", "7.77"}, {"Total", "118.88"}, {"Advance", "5.55"},
        {"Ref", "CHK1"}, {"Net to pay", "113.33"}}},
      {kDocSalesReturn, "RSSREntry", 0,
       {{"Subtotal", "100.00"}, {"Freight", "11.11"}, {"Tax", "7.77"}, {"Total", "118.88"}}},
      {kDocRecurringInvoice, "RSBIRecurring", 0, {{"Subtotal", "100.00"}}},
  };
  // All kinds draw the same fully filled header, so a value missing from a strip is missing
  // because of the kind and not because it was zero.
  const TagBiPoHeader h = Totals();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    Open(c.screen);
    DocTotalsStripShow(c.kind, &h, &win_, c.service);
    const std::string above = PkScreenRow(kDocStripRow - 1), below = PkScreenRow(kDocStripRow);
    for (const auto& [label, value] : c.named)
      EXPECT_EQ(docstriplabels::ValueOf(above, below, label), value) << label << "\n" << StripRows();
    // No label stands over nothing, and no value is shown without its label.
    for (const char* label : {"Freight", "Advance", "Ref", "Net to pay", "Balance", "Reference"}) {
      bool named = false;
      // One side is made a std::string so that the texts are compared and not the addresses of two
      // literals.
      for (const auto& n : c.named) named = named || std::string(n.first) == label;
      if (!named) {
        EXPECT_EQ(StripRows().find(label), std::string::npos) << label << "\n" << StripRows();
      }
    }
    for (const char* value : {"100.00", "11.11", "7.77", "118.88", "5.55", "CHK1", "113.33", "99.99"}) {
      // No case lists 99.99, so this also proves for every layout that the stored net to pay is
      // never shown. For the recurring invoice only 100.00 may remain.
      bool named = false;
      for (const auto& n : c.named) named = named || std::string(n.second) == value;
      if (!named) {
        EXPECT_EQ(StripRows().find(value), std::string::npos) << value << "\n" << StripRows();
      }
    }
  }
}

// The second draw has to overwrite the cells of the first, even where the new header has a zero
// amount or an empty reference.
TEST_F(Strip, ANewDocumentLeavesNoValueOfTheLastAndTheOutputSettingIsPutBack) {
  Open("RSBIEntry");
  // Set before both draws, so the check further down fails if either of them leaves its own output
  // setting behind.
  PkWindowOutputSet(&win_, 0x2A);
  const TagBiPoHeader h = Totals();
  DocTotalsStripShow(kDocInvoice, &h, &win_, 0);
  const TagBiPoHeader empty{};
  DocTotalsStripShow(kDocInvoice, &empty, &win_, 0);
  EXPECT_EQ(StripRows().find("11.11"), std::string::npos) << StripRows();
  EXPECT_EQ(StripRows().find("CHK1"), std::string::npos) << StripRows();
  EXPECT_EQ(PkWindowOutputGet(&win_), 0x2A);
  EXPECT_EQ(DocStripTable(kDocQuote), DocStripTable(kDocInvoice));
  // A kind without a table of its own, such as 99, falls back to the table of the recurring
  // invoice.
  EXPECT_EQ(DocStripTable(99), DocStripTable(kDocRecurringInvoice));
  EXPECT_EQ(DocStripTable(kDocInvoice)[kDocStripCells].number, 0) << "an empty cell ends the table";
}

// Draws lines of several kinds into the same grid and reads each column back. Some rows are drawn
// more than once, so a column expected blank must also be cleared of what stood there before.
TEST_F(Strip, GridLinesFillTheirColumnsByKindAndLineKind) {
  Open("RSBIEntry");
  ASSERT_EQ(PkAreaColumnSet(&win_, kDocGridArea, 3, 0, 69, 9), 0) << "a place for the second description";
  TagBiPoDetail text{};
  text.LineKind = kLineDescription;
  std::memcpy(text.ItemCode, "D", 1);
  std::memcpy(text.Description, "Delivered to the back door on Mondays only", sizeof text.Description);
  // The quantity and amount are filled in on purpose of the check below: columns 4 to 9 must stay
  // blank because this is a text line, not because the values are zero.
  text.QtyOrdered = 3;
  text.ExtendedAmount = 9;
  DocGridLineShow(kDocInvoice, 1, 0, &text, &win_);
  // The text is 42 characters long, so its final y is lost.
  EXPECT_EQ(Cell(1, 2).substr(0, 41), "Delivered to the back door on Mondays onl") << "41 characters on a text line";
  EXPECT_EQ(Cell(1, 3).substr(0, 9), "Delivered");
  for (int column = 4; column <= 9; ++column)
    EXPECT_EQ(Cell(1, column).find_first_not_of(' '), std::string::npos) << column;

  TagBiPoDetail product{};
  product.LineKind = 0;  // not yet filled: drawn as a product line
  std::memcpy(product.ItemCode, "WIDGET", 6);
  std::snprintf(product.Description, sizeof product.Description, "%s", "Blue widget with a very long name indeed");
  product.SellFraction = 1;
  product.QtyOrdered = 5;
  product.QtyShipped = 4;
  product.QtyBackOrdered = 1;
  product.UnitPrice = 2.5;
  product.DiscountPct = 10;
  product.ExtendedAmount = 9;
  DocGridLineShow(kDocInvoice, 0, 0, &product, &win_);
  // Drawing writes to the record it is given: the line kind 0 has become a product line, and the
  // copies made from it below carry that kind.
  EXPECT_EQ(product.LineKind, kLineProduct);
  EXPECT_EQ(Cell(0, 1).substr(0, 6), "WIDGET");
  // The 40-character description is cut inside the word "name", so the last character shown, at
  // index 30, is a letter and the position is exact.
  EXPECT_EQ(Cell(0, 2).find_last_not_of(' '), 30u) << "31 characters on a product line";
  // Quantities and price show four decimals, the discount three and the amount two.
  EXPECT_NE(Cell(0, 4).find("5.0000"), std::string::npos) << Cell(0, 4);
  EXPECT_NE(Cell(0, 5).find("4.0000"), std::string::npos);
  EXPECT_NE(Cell(0, 6).find("1.0000"), std::string::npos);
  EXPECT_NE(Cell(0, 7).find("2.5000"), std::string::npos);
  EXPECT_NE(Cell(0, 8).find("10.000"), std::string::npos);
  EXPECT_NE(Cell(0, 9).find("9.00"), std::string::npos);

  // The service layout leaves out ordered and back-ordered; a return's line
  // blanks what follows the ordered quantity; a code line keeps its amount.
  DocGridLineShow(kDocInvoice, 2, 1, &product, &win_);
  EXPECT_EQ(Cell(2, 4).find_first_not_of(' '), std::string::npos) << "[" << Cell(2, 4) << "]";
  EXPECT_NE(Cell(2, 5).find("4.0000"), std::string::npos);
  EXPECT_EQ(Cell(2, 6).find_first_not_of(' '), std::string::npos);
  TagBiPoDetail returned = product;
  returned.DocType = kDocTypeReturn;
  DocGridLineShow(kDocInvoice, 3, 0, &returned, &win_);
  EXPECT_NE(Cell(3, 4).find("5.0000"), std::string::npos);
  EXPECT_EQ(Cell(3, 5).find_first_not_of(' '), std::string::npos);
  // The copy keeps quantity 3 and amount 9 from the text line, so only the changed line kind can
  // explain why the amount now appears and the quantity does not.
  TagBiPoDetail code = text;
  code.LineKind = kLineCode;
  DocGridLineShow(kDocInvoice, 1, 0, &code, &win_);
  EXPECT_NE(Cell(1, 9).find("9.00"), std::string::npos);
  EXPECT_EQ(Cell(1, 4).find_first_not_of(' '), std::string::npos);
  // A line with no item shows no numbers.
  TagBiPoDetail blank = product;
  std::memset(blank.ItemCode, 0, sizeof blank.ItemCode);
  DocGridLineShow(kDocInvoice, 1, 0, &blank, &win_);
  EXPECT_EQ(Cell(1, 9).find_first_not_of(' '), std::string::npos);
  // The grid is not drawn into a window that is gone.
  PkWindowClose(&win_);
  DocGridLineShow(kDocInvoice, 0, 0, &product, &win_);
}

// The visible lines are half the rows of the area, rounded down: 9 rows hold 4 lines and 7 rows
// hold 3.
TEST_F(Strip, VisibleLinesCellsAndTheColumnCall) {
  Open("RSPOEntry");
  EXPECT_EQ(DocVisibleLines(&win_), 4);
  ASSERT_EQ(PkAreaDefine(&win_, kDocGridArea, kDocGridRow, kDocGridColumn, 9, kDocGridColumns), 0);
  EXPECT_EQ(DocVisibleLines(&win_), 4) << "an odd row is left over";
  ASSERT_EQ(PkAreaDefine(&win_, kDocGridArea, kDocGridRow, kDocGridColumn, 7, kDocGridColumns), 0);
  EXPECT_EQ(DocVisibleLines(&win_), 3);

  char text[8] = "";
  // The size counts the terminator, so 5 gives four blanks; a text that is not empty is left as it
  // is.
  EXPECT_EQ(TextBlankFill(text, 5), 0);
  EXPECT_STREQ(text, "    ");
  char kept[8] = "ab";
  TextBlankFill(kept, 5);
  EXPECT_STREQ(kept, "ab");

  const double value = 1234.5;
  // The value is set right-aligned in 13 characters with 2 decimals: six blanks, then 1234.50.
  DocGridCellShow(&win_, 0, 9, 2, 13, &value, false, nullptr);
  EXPECT_EQ(PkAreaCellText(&win_, kDocGridArea, 0, 9), "      1234.50");
  // The blank flag overrides the value and fills the whole width, which wipes the figure drawn
  // just before.
  DocGridCellShow(&win_, 0, 9, 2, 13, &value, true, nullptr);
  EXPECT_EQ(PkAreaCellText(&win_, kDocGridArea, 0, 9), std::string(13, ' '));
  // A text given here takes the place of the number and is right-aligned in the same width.
  DocGridCellShow(&win_, 0, 9, 2, 13, &value, false, "n/a");
  EXPECT_EQ(PkAreaCellText(&win_, kDocGridArea, 0, 9), "          n/a");

  DocWindow w;
  w.form.controller = &w;
  // The form holds a copy of the window block, yet the column is read back through win_, so the
  // current column must be reachable from both.
  w.form.window = win_;
  EXPECT_EQ(DocGridColumnNine(&w.form), 1);
  EXPECT_EQ(PkAreaColumnOf(&win_, kDocGridArea), 9);
}

TEST_F(Strip, EveryKindsLayoutLiesInsideItsWindow) {
  for (const char* screen : {"RSPOEntry", "RSMREntry", "RSPREntry", "RSBIEntry", "RSServBIEntry", "RSSREntry",
                             "RSBIRecurring", "RSQuoteEntry"}) {
    SCOPED_TRACE(screen);
    Open(screen);
    // Each layout must give an empty list; otherwise the offences are printed under the name of
    // the screen.
    const std::vector<std::string> offences = WindowOffences(&win_);
    EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
  }
}

}  // namespace docstriptest
