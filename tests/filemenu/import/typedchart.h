// Accounts of level 1 typed on the account screen, as the import and
// export tests' companies need them: general or detail, with a description
// and a consolidation number where given.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mastertyped.h"

namespace typedchart {

using Row = mastertyped::ChartRow;

// Typed in one run of the account screen, each saved with F10; the accounts
// as stored.
inline std::vector<TagAccount> Typed(const std::vector<Row>& rows) { return mastertyped::Chart(rows); }

}  // namespace typedchart
