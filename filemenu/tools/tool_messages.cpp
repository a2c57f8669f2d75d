/*
 * Puts a value into the text of a numbered message and shows it in a box; without text lines
 * MsgShow gets the number alone.
 */
#include "tools/tool_messages.h"

#include <string>
#include <vector>

#include "core/messages.h"
#include "panelkit/boxes.h"

void ToolMessageWithNumber(int number, int value) {
  std::vector<std::string> lines;
  if (PkMessageLines(number, &lines) != 0 || lines.empty()) {
    MsgShow(number, kMsgOwnHelp);
    return;
  }
  for (std::string& l : lines) {
    const size_t at = l.find("%d");
    // One "%d" is replaced in each line that has one.
    if (at != std::string::npos) l.replace(at, 2, std::to_string(value));
  }
  PkMessageBox(lines, nullptr, MsgHelpContext(number), kMsgBoxPlain, nullptr);
}
