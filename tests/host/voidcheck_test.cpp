// Transactions > Void Check of vantrel: a posted manual check of the cash
// account on file with its register entry, picked from the list and voided
// with F10 by key script; the files say it is void.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/register/checkreg.h"
#include "records/cash_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "run.h"

namespace voidcheckhost {

using hostprog::Trim;

class VoidCheckMenu : public hostprog::CompanyTest {
 protected:
  VoidCheckMenu() : CompanyTest("void") {}

  // A manual check of 80.00 paid today from the company's cash account to
  // a payee without a vendor, distributed to the payables account, posted,
  // with the register entry posting wrote.
  void PostedCheck() {
    InterfacePref iface{};
    ASSERT_TRUE(Interface(&iface));
    const int32_t today = PkToday();

    TagCashHeader h{};
    PkTextPadCopy(h.transNumber, "900003", 10);
    PkTextRightJustify(h.transNumber, 10);
    std::memcpy(h.bankAccount, iface.accounts[kIfaceCash], sizeof h.bankAccount);
    std::strcpy(h.checkNumber, "501");
    h.kind = kCashKindCheck;
    h.checkMode = kCashModeManual;
    h.payeeType = kCashPayeeGL;
    h.source = kCashSourceGL;
    h.posted = 'Y';
    h.deleted = 'N';
    h.transDate = today;
    h.reserved112 = 1;
    h.amount = 80;
    std::strcpy(h.payee.name, "Harbour Cleaning");
    Insert("ZORCHTH.DB", &h, sizeof h);
    TagCashDetail d{};
    std::memcpy(&d, &h, kCashKeySize);
    std::memcpy(d.account, iface.accounts[kIfacePayables], sizeof d.account);
    d.kind = h.kind;
    d.source = h.source;
    d.amount = 80;
    Insert("ZORCHTD.DB", &d, sizeof d);

    TagCheckRegister e{};
    std::memcpy(e.bankAccount, h.bankAccount, sizeof e.bankAccount);
    std::strcpy(e.checkNumber, "501");
    std::memcpy(e.tranReference, h.transNumber, 10);
    std::strcpy(e.payee, "Harbour Cleaning");
    e.status = 'O';
    e.appliesTo = h.source;
    e.typeLetter = 'M';
    e.typeDigit = '3';
    e.date = today;
    e.amount = 80;
    e.sourceLetter = 'H';
    e.postedFlag = 'Y';
    Insert("ZORCHCK.DB", &e, sizeof e);
  }
};

TEST_F(VoidCheckMenu, ThePickedCheckIsVoidedWithF10) {
  PostedCheck();
  // Void Check is the tenth entry; Enter picks the only check, F10 voids it
  // on today's date, Enter leaves the summary.
  const testrun::Result r =
      testrun::Run({prog_ + "/vantrel", "--keys", "Alt+T Down*9 Enter Enter F10 Enter", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  const std::vector<TagCheckRegister> reg = All<TagCheckRegister>("ZORCHCK.DB");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].typeLetter, 'V') << r.out;
  EXPECT_EQ(reg[0].typeDigit, '5');
  EXPECT_DOUBLE_EQ(reg[0].amount, 0);
  const std::vector<TagCashHeader> cash = All<TagCashHeader>("ZORCHTH.DB");
  ASSERT_EQ(cash.size(), 1u);
  EXPECT_EQ(Trim(cash[0].reference, sizeof cash[0].reference), "VOID");
  EXPECT_DOUBLE_EQ(cash[0].amount, 0);
  int voids = 0;
  for (const TagGLHeader& g : All<TagGLHeader>("ZORGLTH.DB"))
    if (std::strncmp(g.journalCode, "CH    ", 6) == 0 && Trim(g.reference, sizeof g.reference) == "VOID") {
      ++voids;
      EXPECT_EQ(g.postedFlag, 'Y');
      EXPECT_EQ(g.transDate, PkToday());
    }
  EXPECT_EQ(voids, 1) << r.out;
}

}  // namespace voidcheckhost
