/*
 * Checks the two functions a library uses on its table of menu commands: MenuRoutesFit judges
 * whether the table suits a menu slot, and MenuRoutesRun looks a number up and calls its routine.
 * The first also works at compile time, so a table can be proved before anything runs from it.
 */
#include "commandtable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives 7 for one exact text and 0 for anything else, null included. Neither can be mistaken for
// the -1 of a refused command.
int Echo(const char* params) { return params && std::strcmp(params, "cdno='7'") == 0 ? 7 : 0; }

TEST(CommandTable, FitsOnlyTheCommandsZormenuGivesToTheLibrary) {
  // In every case that must not fit, the first route is good and the second spoils the table, so a
  // check that stopped early would be caught. A null routine does not count against a table.
  const struct {
    const char* name;
    MenuCommandRoute routes[2];
    int slot;
    bool fits;
  } cases[] = {
      {"File and Edit commands", {{kCmdOpenCompany, nullptr}, {kCmdCustomers, &Echo}}, kMenuSlotFile, true},
      {"a negative number goes to the File menu", {{kCmdExit, nullptr}, {kCmdVariablesDictionary, nullptr}},
       kMenuSlotFile, true},
      {"Edit commands the Transactions menu serves", {{kCmdProducts, nullptr}, {kCmdBankReconciliation, nullptr}},
       kMenuSlotTrans, true},
      {"a Transactions command in the File table", {{kCmdOpenCompany, nullptr}, {kCmdGeneralJournal, nullptr}},
       kMenuSlotFile, false},
      {"a slot-0 Edit command in the Transactions table", {{kCmdChecks, nullptr}, {kCmdCustomers, nullptr}},
       kMenuSlotTrans, false},
      {"a negative number in the Transactions table", {{kCmdChecks, nullptr}, {kCmdVariablesDictionary, nullptr}},
       kMenuSlotTrans, false},
      {"a command of another library", {{kCmdOpenCompany, nullptr}, {kCmdBackOrderReport, nullptr}},
       kMenuSlotFile, false},
      {"a number zormenu.h does not list", {{kCmdOpenCompany, nullptr}, {109, nullptr}}, kMenuSlotFile, false},
      {"a command listed twice", {{kCmdChecks, nullptr}, {kCmdChecks, &Echo}}, kMenuSlotTrans, false},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuRoutesFit(c.routes, c.slot), c.fits) << c.name;
}

TEST(CommandTable, RunsTheRoutineAndRefusesWhatHasNone) {
  constexpr MenuCommandRoute routes[] = {{kCmdCustomers, &Echo}, {kCmdVendors, nullptr}};
  static_assert(MenuRoutesFit(routes, kMenuSlotFile));
  EXPECT_EQ(MenuRoutesRun(routes, kCmdCustomers, "cdno='7'"), 7) << "the parameters reach the routine";
  EXPECT_EQ(MenuRoutesRun(routes, kCmdVendors, ""), -1) << "no screen yet";
  EXPECT_EQ(MenuRoutesRun(routes, kCmdTaxCodes, ""), -1) << "not in the table";
}

}  // namespace
