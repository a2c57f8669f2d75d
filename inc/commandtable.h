// A menu library's command table: the commands its dispatcher routes, each to
// the routine that runs it. The table is checked when the library compiles:
// every entry must name a command that zormenu.h gives to that library's
// dispatcher, and no command may be listed twice. A library keeps exactly one
// table, in its commands.cpp:
//
//   constexpr MenuCommandRoute kTransCommands[] = {
//       {kCmdGeneralJournal, &GeneralJournalRun},
//       {kCmdDeposits, nullptr},  // no screen yet: refused
//   };
//   static_assert(MenuRoutesFit(kTransCommands, kMenuSlotTrans),
//                 "a command that zormenu.h does not give to Zor-2, or one listed twice");
//   int TransMenuDispatch(const char* params) {
//     return MenuRoutesRun(kTransCommands, SharedStateGet()->command, params);
//   }
#ifndef VANTREL_INC_COMMANDTABLE_H
#define VANTREL_INC_COMMANDTABLE_H

#include <cstddef>
#include <cstdint>

#include "zormenu.h"

// The dispatcher slots of the menu libraries (MenuCommandSlot).
inline constexpr int kMenuSlotFile = 0;   // Zor-1: File menu and the Edit-menu screens
inline constexpr int kMenuSlotTrans = 1;  // Zor-2: Transactions menu

// The dispatcher that serves a command of zormenu.h: the slot the runner
// picks, and for the negative numbers (which the runner gives no slot) the
// File-menu dispatcher, the only one called with them directly.
constexpr int MenuCommandDispatcher(const MenuCommandInfo& command) {
  return command.number < 0 ? kMenuSlotFile : command.slot;
}

struct MenuCommandRoute {
  int32_t command;
  // Returns the dispatcher's result (0, or -1 refused). Null while the
  // command's screen is not built: the command is refused.
  int (*run)(const char* params);
};

// True when every entry names a command that zormenu.h gives to the
// dispatcher in slot, and no command comes twice.
template <std::size_t N>
constexpr bool MenuRoutesFit(const MenuCommandRoute (&routes)[N], int slot) {
  for (std::size_t i = 0; i < N; ++i) {
    const MenuCommandInfo* info = MenuCommandFind(routes[i].command);
    if (info == nullptr || MenuCommandDispatcher(*info) != slot) return false;
    for (std::size_t j = i + 1; j < N; ++j)
      if (routes[j].command == routes[i].command) return false;
  }
  return true;
}

// Whether the table has an entry for the command.
template <std::size_t N>
constexpr bool MenuRoutesHas(const MenuCommandRoute (&routes)[N], int32_t command) {
  for (const MenuCommandRoute& route : routes)
    if (route.command == command) return true;
  return false;
}

// Runs the command's routine and returns its result; -1 when the table does
// not route the command or its routine is not built yet.
template <std::size_t N>
int MenuRoutesRun(const MenuCommandRoute (&routes)[N], int32_t command, const char* params) {
  for (const MenuCommandRoute& route : routes)
    if (route.command == command) return route.run ? route.run(params) : -1;
  return -1;
}

#endif  // VANTREL_INC_COMMANDTABLE_H
