// Transactions > Receivables and Payables Transactions of vantrel with the
// on-line ledger and register on: a party made on its own screen with the
// shipped codes STAX and N30, an invoice typed, its header visited again
// from the lines and saved, opened again
// through its header and saved once more; the books agree after each save;
// opened once more, its lines are all drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gridshown.h"
#include "hostprog.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"
#include "run.h"

namespace recpayhost {

class RecPayMenu : public hostprog::CompanyTest {
 protected:
  RecPayMenu() : CompanyTest("recpay") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
};

TEST_F(RecPayMenu, AnInvoiceSavedTwiceKeepsOneLedgerTransactionAndOneOpenItem) {
  const struct {
    const char* side;
    const char* party;      // Edit menu letter and the party's screen
    const char* entry;      // the invoice typed, the header's discount visited from the lines
    const char* again;      // opened by its number, through the header, saved
    const char* headers;
    const char* items;
  } cases[] = {
      {"receivables", "Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
       "Alt+T \"r\" Enter \"SMITH\" Enter Enter \"INV1\" Enter*9 \"250\" Enter \"4101\" Enter Enter Enter \"250\" "
       "Up Up Enter Enter F10",
       "Alt+T \"r\" \"1\" Enter Enter*8 F10", "ZORARTH.DB", "ZORAROP.DB"},
      {"payables", "Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
       "Alt+T \"p\" Enter \"ACE\" Enter Enter \"B77\" Enter*9 Enter \"250\" Enter \"5201\" Enter Enter \"250\" "
       "Up Up Enter Enter F10",
       "Alt+T \"p\" \"1\" Enter Enter*9 F10", "ZORAPTH.DB", "ZORAPOP.DB"},
  };
  ASSERT_TRUE(LedgerOnLine());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    const testrun::Result party = Keys(c.party);
    ASSERT_EQ(party.exitCode, 0) << party.err;
    for (const char* script : {c.entry, c.again}) {
      const testrun::Result r = Keys(script);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      const auto headers = All<TagRecPayHeader>(c.headers);
      ASSERT_EQ(headers.size(), 1u) << script << "\n" << r.out;
      EXPECT_DOUBLE_EQ(headers[0].transTotal, 250) << script << "\n" << r.out;
      EXPECT_EQ(All<TagOpenInvoice>(c.items).size(), 1u) << script;
      EXPECT_GT(headers[0].glTranKey, 0) << script << "\n" << r.out;
      EXPECT_BOOKS_AGREE(company_);
    }
  }
  // One live ledger transaction each.
  int live = 0;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) live += !GLIsDeleted(h);
  EXPECT_EQ(live, 2);
}

}  // namespace recpayhost

namespace recpayhost {

// Saving a transaction again writes its ledger transaction anew under the
// same journal number: the one before it in the file takes the next key the
// record manager gives (one above the highest), the last one that same key
// again, as its old transaction is gone. Each keeps one live transaction of
// its own and the books agree.
TEST_F(RecPayMenu, ASavedTransactionSavedAgainReplacesItsLedgerTransaction) {
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script :
       {"Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+T \"r\" Enter \"SMITH\" Enter Enter \"INV1\" Enter*9 \"250\" Enter \"4101\" Enter Enter Enter \"250\" F10",
        "Alt+T \"r\" Enter \"SMITH\" Enter Enter \"INV2\" Enter*9 \"100\" Enter \"4101\" Enter Enter Enter \"100\" F10"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  auto keys = [&] {
    std::vector<int32_t> k;
    for (const TagRecPayHeader& h : All<TagRecPayHeader>("ZORARTH.DB")) k.push_back(h.glTranKey);
    return k;
  };
  auto journalNumber = [&](int32_t key) {
    for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
      if (h.tranKey == key && !GLIsDeleted(h)) return hostprog::Trim(h.transNumber, sizeof h.transNumber);
    return std::string("(none)");
  };
  const std::vector<int32_t> first = keys();
  ASSERT_EQ(first.size(), 2u);
  ASSERT_LT(first[0], first[1]);
  const std::string number1 = journalNumber(first[0]), number2 = journalNumber(first[1]);
  EXPECT_BOOKS_AGREE(company_);

  const testrun::Result again1 = Keys("Alt+T \"r\" \"1\" Enter Enter*8 F10");
  ASSERT_EQ(again1.exitCode, 0) << again1.err;
  const std::vector<int32_t> second = keys();
  EXPECT_EQ(second[0], first[1] + 1) << again1.out;
  EXPECT_EQ(second[1], first[1]);
  EXPECT_EQ(journalNumber(second[0]), number1);
  EXPECT_BOOKS_AGREE(company_);

  const testrun::Result again2 = Keys("Alt+T \"r\" \"2\" Enter Enter*8 F10");
  ASSERT_EQ(again2.exitCode, 0) << again2.err;
  const std::vector<int32_t> third = keys();
  EXPECT_EQ(third[0], second[0]);
  EXPECT_EQ(third[1], second[0] + 1) << again2.out;
  EXPECT_EQ(journalNumber(third[1]), number2);
  // Once more, unchanged: the last transaction's key comes round again.
  const testrun::Result again3 = Keys("Alt+T \"r\" \"2\" Enter Enter*8 F10");
  ASSERT_EQ(again3.exitCode, 0) << again3.err;
  EXPECT_EQ(keys()[1], third[1]) << again3.out;
  EXPECT_EQ(journalNumber(third[1]), number2);
  EXPECT_BOOKS_AGREE(company_);
  int live = 0;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) live += !GLIsDeleted(h);
  EXPECT_EQ(live, 2);

  // Opened once more and left in its lines: the control line and the sales
  // line are drawn, each in its row.
  const testrun::Result shown = Keys("Alt+T \"r\" \"1\" Enter Enter*8");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  const gridshown::Grid grid = gridshown::Read(shown.out, {"Account", "Debit", "Credit"});
  EXPECT_EQ(grid.Under(0, "Account"), "1200") << shown.out;
  EXPECT_EQ(grid.Under(0, "Debit"), "250.00") << shown.out;
  EXPECT_EQ(grid.Under(1, "Account"), "4101") << shown.out;
  EXPECT_EQ(grid.Under(1, "Credit"), "250.00") << shown.out;
}

}  // namespace recpayhost

namespace recpayhost {

// With the on-line ledger left off, as the sample company ships: a payables
// invoice typed, its header visited from the lines, saved and saved again
// keeps one open item, books no ledger transaction, and the books agree.
TEST_F(RecPayMenu, AnInvoiceSavedTwiceWithTheLedgerOffBooksNoLedgerTransaction) {
  const size_t ledger = All<TagGLHeader>("ZORGLTH.DB").size();
  for (const char* script :
       {"Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+T \"p\" Enter \"ACE\" Enter Enter \"B77\" Enter*9 Enter \"250\" Enter \"5201\" Enter Enter \"250\" "
        "Up Up Enter Enter F10",
        "Alt+T \"p\" \"1\" Enter Enter*9 F10"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto headers = All<TagRecPayHeader>("ZORAPTH.DB");
    if (headers.empty()) continue;
    ASSERT_EQ(headers.size(), 1u) << script << "\n" << r.out;
    EXPECT_DOUBLE_EQ(headers[0].transTotal, 250) << script << "\n" << r.out;
    EXPECT_EQ(headers[0].glTranKey, 0) << script;
    const auto items = All<TagOpenInvoice>("ZORAPOP.DB");
    ASSERT_EQ(items.size(), 1u) << script;
    EXPECT_NEAR(items[0].amount, 250, 0.005) << script;
    EXPECT_EQ(All<TagGLHeader>("ZORGLTH.DB").size(), ledger) << script;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace recpayhost

namespace recpayhost {

// A new payables transaction's header is written with its control line and
// open item on the way to the lines; going back up, the vendor is closed.
// BOLT typed wherever the cursor stops on the way up (each input ending
// unsaved) shows nowhere and leaves nothing on file; saved after the same
// try, the one transaction, its open item and its ledger transaction are
// ACE's and the books agree.
TEST_F(RecPayMenu, TheVendorOfAWrittenPayablesHeaderCannotBeChanged) {
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script : {"Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
                             "Alt+E \"v\" \"BOLT\" Enter \"Bolt Works\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc"})
    ASSERT_EQ(Keys(script).exitCode, 0) << script;
  const size_t ledger = All<TagGLHeader>("ZORGLTH.DB").size();
  const std::string lines =
      "Alt+T \"p\" Enter \"ACE\" Enter Enter \"B77\" Enter*9 Enter \"250\" Enter \"5201\" Enter Enter \"250\"";
  auto live = [&] {
    std::vector<TagRecPayHeader> out;
    for (const TagRecPayHeader& h : All<TagRecPayHeader>("ZORAPTH.DB"))
      if (!RecPayIsDeleted(h)) out.push_back(h);
    return out;
  };
  for (int ups = 1; ups <= 12; ++ups) {
    SCOPED_TRACE(ups);
    const testrun::Result r = Keys(lines + " Up*" + std::to_string(ups) + " \"BOLT\" Enter");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Vendor:      ACE "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Bolt Works"), std::string::npos) << r.out;
    EXPECT_TRUE(live().empty()) << r.out;
    EXPECT_TRUE(All<TagOpenInvoice>("ZORAPOP.DB").empty()) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
  // From the reference, where BOLT lands: F10 in the header goes back to
  // the lines, F10 there saves.
  const testrun::Result r = Keys(lines + " Up*8 \"BOLT\" Enter F10 F10 Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<TagRecPayHeader> headers = live();
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(hostprog::Trim(headers[0].custVendCode, sizeof headers[0].custVendCode), "ACE") << r.out;
  EXPECT_DOUBLE_EQ(headers[0].transTotal, 250);
  EXPECT_GT(headers[0].glTranKey, 0);
  const std::vector<TagOpenInvoice> items = All<TagOpenInvoice>("ZORAPOP.DB");
  ASSERT_EQ(items.size(), 1u) << r.out;
  EXPECT_EQ(hostprog::Trim(items[0].code, sizeof items[0].code), "ACE");
  EXPECT_NEAR(items[0].amount, 250, 0.005);
  int booked = 0;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) booked += !GLIsDeleted(h);
  EXPECT_EQ(static_cast<size_t>(booked), ledger + 1) << r.out;
  EXPECT_BOOKS_AGREE(company_);

  // Another new transaction (bill B78), up to its number and the saved
  // one's typed there: that one opens, and nothing of the new one stays.
  const std::string saved = hostprog::Trim(headers[0].transNumber, sizeof headers[0].transNumber);
  std::string bill = lines;
  bill.replace(bill.find("B77"), 3, "B78");
  const testrun::Result other = Keys(bill + " Up*10 \"" + saved + "\" Enter");
  ASSERT_EQ(other.exitCode, 0) << other.err;
  EXPECT_NE(other.out.find("Invoice:     B77 "), std::string::npos) << other.out;
  EXPECT_EQ(live().size(), 1u) << other.out;
  EXPECT_EQ(All<TagOpenInvoice>("ZORAPOP.DB").size(), 1u) << other.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace recpayhost
