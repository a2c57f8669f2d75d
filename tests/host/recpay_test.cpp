// Transactions > Receivables and Payables Transactions of vantrel with the
// on-line ledger and register on: a party made on its own screen with the
// shipped codes STAX and N30, an invoice typed and saved, opened again
// through its header and saved once more; the books agree after each save.
#include <gtest/gtest.h>

#include <string>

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
    const char* entry;      // the invoice typed on the transaction screen
    const char* again;      // opened by its number, through the header, saved
    const char* headers;
    const char* items;
  } cases[] = {
      {"receivables", "Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
       "Alt+T \"r\" Enter \"SMITH\" Enter Enter \"INV1\" Enter*9 \"250\" Enter \"4101\" Enter Enter Enter \"250\" F10",
       "Alt+T \"r\" \"1\" Enter Enter*8 F10", "ZORARTH.DB", "ZORAROP.DB"},
      {"payables", "Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
       "Alt+T \"p\" Enter \"ACE\" Enter Enter \"B77\" Enter*9 Enter \"250\" Enter \"5201\" Enter Enter \"250\" F10",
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
