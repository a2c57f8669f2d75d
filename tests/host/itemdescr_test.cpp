// Edit > Products of vantrel, headless: a new product saved, opened again,
// and two description lines typed on its Alt+A screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostprog.h"
#include "records/itemmsg_record.h"
#include "run.h"

namespace itemdescrhosttest {

class ItemDescriptions : public hostprog::CompanyTest {
 protected:
  ItemDescriptions() : CompanyTest("itemdescr") {}
};

TEST_F(ItemDescriptions, TwoLinesTypedOnAProductsAltA) {
  // Products is the fourth entry of the Edit menu. On the item screen the
  // cursor starts on the kind of the first line: its code, then its text.
  const testrun::Result r =
      testrun::Run({Vantrel(), "--keys",
                    "Alt+E Down*3 Enter \"HOSE\" Enter \"Garden hose\" F10 \"HOSE\" Enter Alt+A "
                    "Enter Enter \"Green, 20 m\" Enter \"P\" Enter Enter \"Ask about fittings\" F10",
                    company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> rows;
  for (const ItemMsgRow& m : All<ItemMsgRow>("ZORITMD.DB"))
    if (hostprog::Trim(m.itemCode, 15) == "HOSE")
      rows.push_back(std::to_string(int(m.itemCode[15])) + ":" + m.kind + ":" + hostprog::Trim(m.text, sizeof m.text));
  EXPECT_EQ(rows, (std::vector<std::string>{"0:D:Green, 20 m", "1:P:Ask about fittings"})) << r.out;
}

}  // namespace itemdescrhosttest
