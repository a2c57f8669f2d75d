/*
 * Looks up a command's caption in the main menu text lists and shows it in a box saying the
 * command is not available.
 */
#include "core/menunotice.h"

#include <cstdio>
#include <cstdlib>

#include "panelkit/boxes.h"
#include "panelkit/resources.h"

std::string MenuCommandText(int32_t command) {
  for (int list : kMainMenuLists) {
    const int count = PkTextListCount(list);
    for (int i = 2; i <= count; ++i) {
      char line[256];
      if (PkTextListGet(list, i, line, sizeof line) != 0) break;
      char* rest = nullptr;
      // A line with no leading number parses as 0 and would match command 0, so it is skipped by
      // checking that digits were read.
      if (std::strtol(line, &rest, 10) != command || rest == line) continue;
      std::string text;
      // The shortcut marks are dropped: "120 &Orders" gives "Orders" for command 120.
      for (const char* p = rest; *p; ++p)
        if (*p != '&') text += *p;
      text.erase(0, text.find_first_not_of(' '));
      return text;
    }
  }
  return "Command " + std::to_string(command);
}

void ScreenNotAvailableShow(const std::string& title) {
  char line[128];
  if (PkResourceTextGet("VtMsgNotAvailable", line, sizeof line) != 0)
    std::snprintf(line, sizeof line, "This command is not available yet.");
  PkMessageBox({"\"" + title + "\"", line}, nullptr, 0, kPkBoxPlain, nullptr);
}

void CommandNotAvailableShow(int32_t command) { ScreenNotAvailableShow(MenuCommandText(command)); }
