// What the menu dispatchers show about a command: its text on the main
// window's menus, and the notice for a command whose screen is not built yet.
#pragma once
#include <cstdint>
#include <string>

#include "core/export.h"

// The main window's menus, text lists of the screen resources in the bar's
// order: File, Edit, Setup, Transactions, Documents.
inline constexpr int kMainMenuLists[] = {9001, 9002, 9004, 9003, 9005};

// The command's text on the main window's menus without the
// hot-key mark; "Command n" for a command on no menu.
std::string MenuCommandText(int32_t command);
// Names the command's menu text and says that it is not available yet.
ZORBASE_API void CommandNotAvailableShow(int32_t command);
// The same notice for a screen reached by other means than a menu command.
ZORBASE_API void ScreenNotAvailableShow(const std::string& title);
