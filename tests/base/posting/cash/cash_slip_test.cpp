// The time-billing slip kept with a check or deposit's header: which call
// each header write makes to the link, by the user's choice and whether a
// slip exists, and nothing at all without a loaded link.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "links/chrolink.h"
#include "posting/cash/cash_tran.h"

namespace {

struct Call {
  int16_t operation;
  bool withRecord;
  bool operator==(const Call&) const = default;
};
std::vector<Call> calls;

ChrolinkTable LinkTable() {
  ChrolinkTable t{};
  t.ChrolinkActive = [] { return 1; };
  t.CLDbModifySlip = [](int32_t kind, int16_t op, void* record) {
    EXPECT_EQ(kind, 2);
    calls.push_back({op, record != nullptr});
    return 0;
  };
  return t;
}

TEST(CashSlip, EachHeaderWriteMakesTheLinksCallByChoiceAndSlip) {
  static const ChrolinkTable table = LinkTable();
  const ChrolinkTable* before = ChrolinkTableSet(&table);
  const struct {
    const char* name;
    int operation;
    bool create, slip;
    std::vector<Call> expected;
    bool slipAfter;
  } cases[] = {
      {"insert, create", 2, true, false, {{2, true}}, true},
      {"insert, ignore", 2, false, false, {}, false},
      {"update, create, a slip", 3, true, true, {{3, true}}, true},
      {"update, create, no slip", 3, true, false, {{2, true}}, true},
      {"update, ignore, a slip", 3, false, true, {{4, false}}, false},
      {"update, ignore, no slip", 3, false, false, {}, false},
      {"delete, a slip", 4, true, true, {{4, false}}, false},
      {"delete, no slip", 4, true, false, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    TagCashHeader h{};
    bool slip = c.slip;
    EXPECT_EQ(CashSlipHook(c.operation, c.create, &slip, &h), 0);
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(slip, c.slipAfter);
  }
  ChrolinkTableSet(before);
  calls.clear();
  bool slip = true;
  TagCashHeader h{};
  EXPECT_EQ(CashSlipHook(4, true, &slip, &h), 0) << "no link loaded";
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(slip);
}

}  // namespace
