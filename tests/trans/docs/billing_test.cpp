// The walks over stored invoices that the posting and printing runs start
// with: unposted invoices in a date range or up to the end of a period, and
// the refusal of unprinted ones. The invoices are typed on their window.
#include <gtest/gtest.h>

#include <cstring>

#include "core/filehandle.h"
#include "core/syspref.h"
#include "doc_session_fixture.h"
#include "fieldtypist.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "posting/documents/billing_calc.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "screens.h"
#include "settingstyped.h"
#include "syspreftyped.h"

namespace billingtest {

class Billing : public docsessiontest::DocSessionFixture {
 protected:
  // An invoice typed in period n of 2024, dated MMDDYY: the period is made
  // current first, for the window takes dates of the current period only.
  TagBiPoHeader Invoice(int period, const char* date) {
    PeriodsRec periods{};
    EXPECT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
    if (periods.currentPeriod != period) CurrentPeriod(period);
    return Typed(kDocInvoice, "C1", Row("SRV", 1), "", date);
  }
  // The journal's "print before posting" flag typed in the journal area of
  // System Preferences, the journal picked by its place in the list.
  static void PrintFirst(int journal, char flag) {
    std::string pick;
    for (int i = 0; i < journal; ++i) pick += "Right ";
    fieldtypist::Typist keys({{syspreftyped::kFieldJournal, pick + "Enter"},
                              {syspreftyped::CashFlagField(3), std::string("\"") + flag + "\" Enter"}},
                             "F10");
    EditSystemPref();
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    EXPECT_EQ(syspreftyped::Stored().journalFlags[journal][3], flag) << keys.All();
  }
  // An invoice posted (as an older file carries one) and an open one.
  void PostedAndOpenInvoices(int postedPeriod, const char* postedDate, int openPeriod, const char* openDate) {
    MarkedPosted(Invoice(postedPeriod, postedDate));
    Invoice(openPeriod, openDate);
  }
};

TEST_F(Billing, UnpostedInRangeTakesAToDateOfZeroAsOpen) {
  PostedAndOpenInvoices(1, "010524", 3, "032024");
  FileHandle h;
  ASSERT_EQ(h.Open(kDocInvoiceHeaderFile), 0);
  struct Case {
    int32_t from, to;
    int found;
  } cases[] = {{20240101, 20240131, 0}, {20240101, 20240331, 1}, {20240201, 0, 1}, {0, 0, 1}, {20240401, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(DocUnpostedInRange(h.get(), c.from, c.to), c.found) << c.from << "-" << c.to;
  int16_t path = -1, bias = 0;
  NxGetDefaults(h.get(), &path, &bias);
  EXPECT_EQ(path, 0);
}

TEST_F(Billing, RangeCheckRefusesUnprintedDocumentsWhenTheJournalAsks) {
  Invoice(3, "031024");
  // Invoices must be printed before posting; purchasing documents need not.
  // The fixture's security has no supervisor password yet, which System
  // Preferences asks for before it goes on.
  settingstyped::SecurityOn();
  PrintFirst(4, 'Y');
  PrintFirst(5, 'N');
  SysPrefLoad(0, nullptr);
  FileHandle h;
  ASSERT_EQ(h.Open(kDocInvoiceHeaderFile), 0);
  int32_t found = 0;
  {
    EscRecorder screen;
    EXPECT_EQ(DocRangeCheck(h.get(), false, true, &found, 20240301, 20240331), 0);
    EXPECT_TRUE(screen.SawMessage(kMsgInvoicesNotPrinted));
  }
  EXPECT_EQ(found, 1);
  found = 0;
  EXPECT_EQ(DocRangeCheck(h.get(), false, true, &found, 20240101, 20240131), 0);  // first document after the range
  EXPECT_EQ(found, 0);
  EXPECT_EQ(DocRangeCheck(h.get(), false, false, &found, 20240301, 20240331), 1);  // purchasing journal does not ask
  EXPECT_EQ(found, 1);
}

TEST_F(Billing, UnpostedUpToTheEndOfThePeriod) {
  PostedAndOpenInvoices(1, "011024", 2, "021524");
  // The company's periods, 2024's months.
  EXPECT_EQ(DocUnpostedToPeriodEnd(kDocInvoiceHeaderFile, 20240110), 0);
  EXPECT_EQ(DocUnpostedToPeriodEnd(kDocInvoiceHeaderFile, 20240205), 1);
  // Raw: no periods set up, as older files before their set-up carry it.
  PeriodsPref none{};
  std::memcpy(none.key, kPrefKeyPeriods, sizeof none.key);
  PutPref(kPrefKeyPeriods, &none, sizeof none);
  EXPECT_EQ(DocUnpostedToPeriodEnd(kDocInvoiceHeaderFile, 20240110), 1);
}

}  // namespace billingtest
