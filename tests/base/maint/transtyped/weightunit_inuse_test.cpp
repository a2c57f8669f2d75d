// A weight unit an invoice uses: the invoice typed on the document window
// takes the default unit (lb), the in-use test finds it, and the weight
// units screen keeps the unit on F6.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../../../trans/docs/doc_keys.h"
#include "bookscheck.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/weightunit_table.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "fieldtypist.h"
#include "lookupfolder.h"
#include "maint/weightunit/weightunit_screen.h"
#include "mastertyped.h"
#include "records/doc_record.h"
#include "records/weightunit_record.h"
#include "screens.h"
#include "settingstyped.h"

namespace weightunitinusetest {

// The lookup company, customer C100, the service SRV at 130 and invoices
// numbered by hand; invoice INV1 of one SRV typed and saved.
class WeightUnitInUse : public lookuptest::NewCompany {
 protected:
  void SetUp() override {
    NewCompany::SetUp();
    if (HasFatalFailure()) return;
    settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'Y', 100);
    Party(true, "C100");
    mastertyped::Service("SRV", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "130"}});
    if (HasFatalFailure()) return;
    fieldtypist::Typist keys({{kHfNumber, "\"INV1\" Enter"}, {kHfDate, "\"031524\" Enter"}, {kHfParty, "\"C100\" Enter"}},
                             "F10 " + dockeys::Row("SRV", 1) + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    ASSERT_EQ(keys.Missed(), "") << keys.All();
    ASSERT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), 1u) << keys.All();
  }
  void TearDown() override {
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    NewCompany::TearDown();
  }
  static TagWeightUnit Unit(const char* code) {
    TagWeightUnit u{};
    for (const TagWeightUnit& w : All<TagWeightUnit>(kWeightUnitFile)) {
      TagWeightUnit key{};
      WUnitCodeKey(key.code, code);
      if (std::memcmp(w.code, key.code, sizeof key.code) == 0) u = w;
    }
    return u;
  }
};

TEST_F(WeightUnitInUse, TheInvoicesUnitIsInUseAndStaysOnF6) {
  const TagBiPoHeader invoice = All<TagBiPoHeader>(kDocInvoiceHeaderFile)[0];
  char lbKey[sizeof invoice.weightUnit] = {};
  WUnitCodeKey(lbKey, "lb");
  EXPECT_EQ(std::memcmp(invoice.weightUnit, lbKey, sizeof lbKey), 0) << "the default unit, in the units' key form";
  TagWeightUnit lb = Unit("lb"), oz = Unit("oz");
  ASSERT_EQ(lb.defaultFlag, 'Y');
  EXPECT_EQ(WUnitUsedInInvHeader(&lb, 0), 1);
  EXPECT_EQ(WUnitUsedInInvHeader(&oz, 0), 0);

  {
    ScreenRecorder keys("\"lb\" Enter F6 Enter Esc Enter");
    WeightUnitScreen screen;
    screen.Run(nullptr);
    EXPECT_TRUE(keys.SawMessage(kMsgWUnitInvoiceUses)) << keys.All();
  }
  EXPECT_EQ(Unit("lb").defaultFlag, 'Y') << "kept";
  {
    ScreenRecorder keys("\"oz\" Enter F6 Enter Esc");
    WeightUnitScreen screen;
    screen.Run(nullptr);
  }
  EXPECT_EQ(Unit("oz").code[0], 0) << "a unit no invoice uses goes";
}

}  // namespace weightunitinusetest
