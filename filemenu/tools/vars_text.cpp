/*
 * Carries the entries of the variables dictionary out to a text file and back in. VarsDump turns
 * each record into a line with Line; VarsLoad takes the lines apart with VarsLineRead, gathers all
 * entries in memory and only then empties and refills the dictionary. Line and VarsLineRead must
 * agree on the order of the items, so a change to one needs the same change in the other. Both
 * VarsDump and VarsLoad return kResult on every path, so the result does not tell success from
 * failure.
 */
#include "tools/vars_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "import/import_parse.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/text.h"
#include "records/variable_record.h"
#include "tools/tool_messages.h"

namespace {

constexpr int kResult = 32;
constexpr int kLineMax = 512;
constexpr int16_t kOpOpen = -100;
constexpr int kMsgBadLine = 14873;
constexpr const char* kEndMark = "@ENDFILE";

std::string InProgramFolder(const char* name) {
  std::string folder = ProgramPath();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name;
}

// strnlen stops at the field's size, so a field filled to its last byte without a NUL is not read
// past its end.
std::string Bounded(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// A character item: an unset character is an empty item, so that no NUL
// enters the text and the entry comes back as it was.
std::string CharItem(char c) { return c == 0 ? std::string() : std::string(1, c); }

// Thirteen items, each followed by a comma, then the description up to the '^'. The description
// comes last so that it may hold commas itself.
std::string Line(const TagVariable& v) {
  char numbers[128];
  std::snprintf(numbers, sizeof numbers, "%4d,%4d,%4d,%4d,%4d,%4d,%4d", v.sourceFile, v.printWidth, v.offset,
                v.fractionOffset, v.dateFormat, v.type, v.widthFollowsDescription);
  char head[64], tail[128];
  std::snprintf(head, sizeof head, "%-18s,%4d,%4d,", Bounded(v.code, sizeof v.code).c_str(), v.group,
                v.fieldNumber);
  std::snprintf(tail, sizeof tail, ",%-18s,%-39s^ \n", Bounded(v.printFormat, sizeof v.printFormat).c_str(),
                Bounded(v.description, sizeof v.description).c_str());
  return head + CharItem(v.justify) + "," + CharItem(v.wordsOrFigures) + "," + numbers + tail;
}

// "%4d" pads the numbers, so "   7" is trimmed to "7" before it is parsed.
bool Int16Item(const std::string& item, int16_t* out) {
  char text[32];
  PkTextCopy(text, sizeof text, item.c_str());
  PkTextTrim(text);
  return ImportParseShort(out, text) == 1;
}

// The dump pads the code, the print format and the description; the padding
// goes again so that an entry comes back byte for byte.
void PaddedText(char* out, size_t size, const std::string& item) {
  std::string text = item;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // The whole field is zeroed first, so no old bytes stay behind a shorter text.
  std::memset(out, 0, size);
  PkTextCopy(out, size, text.c_str());
}

void ShowLine(int number, int line) {
  ToolMessageWithNumber(number, line);
}

}  // namespace

// On false the entry may be partly filled and is not to be used.
bool VarsLineRead(const char* line, TagVariable* v) {
  *v = TagVariable{};
  const std::string text = line;
  // The last '^' ends the entry, so one inside the description is kept as text.
  const size_t caret = text.rfind('^');
  if (caret == std::string::npos) return false;
  std::vector<std::string> items;
  size_t start = 0;
  for (int i = 0; i < 13; ++i) {
    const size_t comma = text.find(',', start);
    // A comma after the '^' does not count: the line then has too few items.
    if (comma == std::string::npos || comma > caret) return false;
    items.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  // The two arrays run side by side: numbers[2], the source file, comes from item 5. Items 3 and 4
  // are left out because they hold characters.
  int16_t* numbers[] = {&v->group,  &v->fieldNumber, &v->sourceFile, &v->printWidth, &v->offset,
                        &v->fractionOffset, &v->dateFormat, &v->type, &v->widthFollowsDescription};
  const int numberItems[] = {1, 2, 5, 6, 7, 8, 9, 10, 11};
  for (int i = 0; i < 9; ++i)
    if (!Int16Item(items[size_t(numberItems[i])], numbers[i])) return false;
  // These items are not trimmed, so a single blank is a character of its own, while an empty item
  // gives 0.
  if (items[3].size() > 1 || items[4].size() > 1) return false;
  v->justify = items[3].empty() ? 0 : items[3][0];
  v->wordsOrFigures = items[4].empty() ? 0 : items[4][0];
  PaddedText(v->code, sizeof v->code, items[0]);
  PaddedText(v->printFormat, sizeof v->printFormat, items[12]);
  PaddedText(v->description, sizeof v->description, text.substr(start, caret - start));
  return true;
}

int VarsDump(const char* dictionary) {
  FileHandle dict;
  const int status = dict.OpenPath(dictionary ? dictionary : FilePath(kVariableFile));
  if (status != 0) {
    MsgDbError(status, 1, kOpOpen, kVariableFile, 0);
    return kResult;
  }
  const std::string path = InProgramFolder("varsout");
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return kResult;
  NxSetDefaults(dict.get(), kVarKeyGroup, -1);
  TagVariable v{};
  char key[sizeof v]{};
  for (int16_t op = nx::kOpGetFirst; NxRead(op, dict.get(), key, &v, sizeof v) == 0; op = nx::kOpGetNext)
    std::fputs(Line(v).c_str(), out);
  // The mark is written as the code of an otherwise empty entry; VarsLoad compares only the start
  // of the line.
  TagVariable end{};
  PkTextCopy(end.code, sizeof end.code, kEndMark);
  std::fputs(Line(end).c_str(), out);
  std::fclose(out);
  return kResult;
}

int VarsLoad(const char* dictionary) {
  const std::string dictPath = dictionary ? dictionary : FilePath(kVariableFile);
  // The copy comes before anything else: when it fails, the load ends with the dictionary
  // unchanged.
  int status = NxCopy(dictPath.c_str(), InProgramFolder("tempvar.db").c_str(), 1);
  FileHandle dict;
  if (status == 0) status = dict.OpenPath(dictPath.c_str());
  if (status != 0) {
    MsgDbError(status, 1, kOpOpen, kVariableFile, 0);
    return kResult;
  }
  int reader = -1;
  if (PkTextFileOpen(&reader, InProgramFolder("varsout").c_str(), kLineMax) != 0) return kResult;
  std::vector<TagVariable> entries;
  char line[kLineMax + 1];
  int number = 0;
  bool bad = false;
  while (PkTextFileReadLine(reader, line) == 0) {
    ++number;
    const char* text = line;
    while (*text == ' ') ++text;
    // A blank line ends the reading just as the mark does, and entries below it are not loaded.
    if (*text == 0 || std::strncmp(text, kEndMark, std::strlen(kEndMark)) == 0) break;
    TagVariable v;
    if (!VarsLineRead(text, &v)) {
      bad = true;
      break;
    }
    entries.push_back(v);
  }
  PkTextFileClose(reader);
  if (bad) {
    ShowLine(kMsgBadLine, number);
    return kResult;
  }
  if ((status = NxBegin()) != 0) {
    MsgDbError(status, 1, nx::kOpDelete, kVariableFile, 0);
    return kResult;
  }
  TagVariable v{};
  char key[sizeof v]{};
  int16_t op = nx::kOpGetFirst;
  // Each round reads the first record again, since the one before it has just been deleted. op
  // follows the step under way so that a failure is reported with the right operation.
  while ((status = NxRead(nx::kOpGetFirst, dict.get(), key, &v, sizeof v)) == 0) {
    op = nx::kOpDelete;
    if ((status = NxWrite(op, dict.get(), key, &v, sizeof v)) != 0) break;
    op = nx::kOpGetFirst;
  }
  if (status == 9 || status == 4) {
    // Cleared because the insert loop may not run at all: with no entries read, the emptied
    // dictionary is still committed.
    status = 0;
    op = nx::kOpInsert;
    for (TagVariable& e : entries)
      if ((status = NxWrite(op, dict.get(), key, &e, sizeof e)) != 0) break;
  }
  // The abort brings the deleted entries back and ends the transaction before the message is
  // shown.
  if (status != 0) {
    NxAbort();
    MsgDbError(status, 1, op, kVariableFile, 0);
    return kResult;
  }
  if ((status = NxEnd()) != 0) MsgDbError(status, 1, nx::kOpInsert, kVariableFile, 0);
  return kResult;
}
