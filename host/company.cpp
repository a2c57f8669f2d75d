/*
 * Maps a status to its message number and appends only the first line of that message's text.
 */
#include "company.h"

#include <vector>

#include "core/messages.h"
#include "panelkit/boxes.h"

std::string RecordManagerStatusText(int status) {
  std::string text = "record manager status " + std::to_string(status);
  std::vector<std::string> lines;
  if (PkMessageLines(DbStatusMessageNo(status), &lines) == 0 && !lines.empty()) text += ": " + lines[0];
  return text;
}
