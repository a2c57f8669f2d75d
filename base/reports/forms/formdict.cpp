/*
 * Holds the dictionary of form codes in memory and finds, measures and blanks those codes in form
 * lines. FormDictAlloc must come before a load; a load reads the wanted groups from the dictionary
 * file and sorts them by code, because FormDictFind searches by halves. FormCodeFind joins
 * scanning and lookup and is the step to call repeatedly along a line. The table is one for the
 * whole program, so a new load replaces it for all users. Further routines align values, report
 * faulty codes, and write out or rebuild the dictionary file.
 */
#include "reports/forms/formdict.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/msgnamed.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/memory.h"
#include "panelkit/text.h"

namespace {

constexpr int kVarFile = kVariableFile;
// Names beyond the 64th are ignored.
constexpr int kGroupsMax = 64;  // groups one load may name

// The loaded entries, sorted by code; absent until FormDictAlloc.
std::vector<TagColumnVar>* g_table = nullptr;
std::string g_openedPath;  // the dictionary file the last open chose, for reports

// Shows the error with the dictionary's path and hands the status back, so a caller can report and
// return in one statement.
int Reported(int status, int operation) {
  MsgDbErrorPath(status, 1, operation, g_openedPath.c_str(), 0);
  return status;
}

// Compares the full field with its blank padding, so a search key must be padded the same way, as
// CodeKey does.
bool CodeLess(const TagColumnVar& a, const TagColumnVar& b) {
  return std::memcmp(a.code, b.code, kDictCodeSize) < 0;
}

// The code as the table stores it: blank-padded to the field, then NUL. False
// for a code that does not fit.
bool CodeKey(const char* code, char* key) {
  std::string text = code ? code : "";
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  if (text.empty() || text.size() > size_t(kDictCodeSize)) return false;
  std::memset(key, ' ', kDictCodeSize);
  std::memcpy(key, text.data(), text.size());
  key[kDictCodeSize] = 0;
  return true;
}

// The size is that of the whole array; its last byte is given up for the end mark.
void TrimField(char* text, size_t size) {
  text[size - 1] = 0;
  PkTextNormalize(text, kPkTrimTrailing);
}

int LoadList(int newPageFlag, const int* groups, int n) {
  // Without FormDictAlloc there is no table to fill, and nothing is opened.
  if (!g_table) return -1;
  FileHandle file;
  int16_t handle = 0;
  if (int st = FormDictOpen(&handle)) return st;
  // From here on the handle belongs to this object, which covers the early ways out as well.
  file = FileHandle::Adopt(handle);
  g_table->clear();
  int st = 0;
  for (int i = 0; i < n; ++i) {
    int count = 0;
    // Passing the present count as the start makes each group follow the ones before it.
    st = FormDictLoadGroup(handle, newPageFlag, groups[i], &count, FormDictCount());
    if (st != 0) break;
  }
  // Needed for the search by halves in FormDictFind, and done even after a failed group. Being
  // stable, it lets the group named first win when two groups hold the same code.
  std::stable_sort(g_table->begin(), g_table->end(), CodeLess);
  return st;
}

// A record of the dictionary written as a line of the table's source.
std::string DumpLine(const TagColumnVar& v) {
  // The record's fields need not end in a NUL, so each is copied into a zeroed buffer one byte
  // longer.
  char code[kDictCodeSize + 1] = {};
  std::memcpy(code, v.code, kDictCodeSize);
  char format[kDictFormatSize + 1] = {};
  std::memcpy(format, v.printFormat, kDictFormatSize);
  char description[sizeof v.description] = {};
  std::memcpy(description, v.description, sizeof description - 1);
  // Groups only company dictionaries hold (13 and 14 of the checks) have no name.
  const std::string group = std::string("_DD_GROUP_") + (v.group >= 0 && v.group <= kDictGroupsBuiltIn
                                                             ? kDictGroupNames[v.group]
                                                             : std::to_string(v.group));
  // A date format outside the named ones is written as 0, and an unknown type as an empty column.
  const std::string date =
      v.dateFormat >= 1 && v.dateFormat <= kDictDateFormats ? std::string("_") + kDictDateFormatNames[v.dateFormat] : "0";
  const std::string type = v.type >= 1 && v.type <= kFormTypesNamed ? std::string("_") + kFormTypeNames[v.type]
                           : v.type == kFormTypeLogo                   ? std::string("_") + kFormTypeLogoName
                                                                   : std::string();
  char line[400];
  std::snprintf(line, sizeof line,
                "   { \"%18s\", %-24s, %3d, '%c', '%c', %3d, %3d, %4d, %4d, %-12s, %-12s, %3d, \"%-18s\", \"%-39s\" },",
                code, group.c_str(), v.fieldNumber, v.justify ? v.justify : ' ',
                v.wordsOrFigures ? v.wordsOrFigures : ' ', v.sourceFile, v.printWidth, v.offset, v.fractionOffset,
                date.c_str(), type.c_str(), v.widthFollowsDescription, format, description);
  return line;
}

// A short write counts as a failure even when the call itself reports success.
bool WriteAll(int handle, const std::string& text) {
  int32_t written = 0;
  return PkFileWrite(handle, text.data(), int32_t(text.size()), &written) == 0 && written == int32_t(text.size());
}

}  // namespace

// ---- The table ------------------------------------------------------------------

bool FormDictAlloc() {
  // A second call keeps the table and the entries already loaded.
  if (!g_table) {
    g_table = new std::vector<TagColumnVar>();
    g_table->reserve(128);
  }
  return true;
}

// Pointers obtained from FormDictTable are no longer valid after this. Calling it with no table
// does no harm.
int FormDictFree() {
  delete g_table;
  g_table = nullptr;
  return 0;
}

int FormDictCount() { return g_table ? int(g_table->size()) : 0; }

// The pointer holds only until the next load or FormDictFree, as either may move or release the
// entries.
TagColumnVar* FormDictTable() { return g_table ? g_table->data() : nullptr; }

// The walk has no effect; the routine stays for the callers that make it.
int FormDictWalk() { return 1; }

int FormDictOpen(int16_t* handle) {
  if (handle) *handle = 0;
  g_openedPath = FileCompanyFirstPath(kVarFile);
  int16_t h = 0;
  const int st = NxOpen(&h, g_openedPath.c_str(), nx::kModeNormal);
  if (st != 0) {
    MsgDbErrorPath(st, 1, -100, g_openedPath.c_str(), 0);
    return st;
  }
  // A caller that passes no handle only learns whether the file opens.
  if (handle) *handle = h;
  else NxClose(h);
  return 0;
}

// A null list names no groups, which leaves the table empty once the file has opened.
int FormDictLoadGroups(int newPageFlag, const int* groups) {
  int n = 0;
  while (groups && groups[n] != kDictEndOfGroups && n < kGroupsMax) ++n;
  return LoadList(newPageFlag, groups, n);
}

// Each argument must be passed as an int and the list must end with kDictEndOfGroups, since
// nothing else marks where it stops.
int FormDictLoad(int newPageFlag, ...) {
  int groups[kGroupsMax];
  int n = 0;
  va_list args;
  va_start(args, newPageFlag);
  for (int g = va_arg(args, int); g != kDictEndOfGroups && n < kGroupsMax; g = va_arg(args, int)) groups[n++] = g;
  va_end(args);
  return LoadList(newPageFlag, groups, n);
}

int FormDictLoadGroup(int16_t handle, int newPageFlag, int group, int* count, int first) {
  if (count) *count = 0;
  if (!g_table) return -1;
  // Drops whatever lies from first on, so 0 starts the table over and the present count appends.
  // The new entries are not sorted here; that must happen before FormDictFind is used.
  g_table->resize(size_t(std::clamp(first, 0, FormDictCount())));
  NxSetDefaults(handle, kVarKeyGroup, -1);
  char key[nx::kMaxKeyLength] = {};
  // The key is the group followed by field number 0, so the greater-or-equal read starts at the
  // group's lowest field.
  const int16_t keyGroup[2] = {int16_t(group), 0};
  std::memcpy(key, keyGroup, sizeof keyGroup);
  TagColumnVar v{};
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &v, sizeof v);
  if (st == nx::kEndOfFile) return 0;
  if (st != 0) return Reported(st, nx::kOpGetGreaterOrEqual);
  int n = 0;
  while (st == 0 && v.group == group) {
    // The new-page entry of the control group is loaded only when the caller asks for it;
    // otherwise its code counts as unknown.
    if (!(group == kDictGroupCtrl && v.fieldNumber == kDictNewPageField && !newPageFlag)) {
      TrimField(v.printFormat, sizeof v.printFormat);
      v.code[kDictCodeSize] = 0;
      v.description[sizeof v.description - 1] = 0;
      g_table->push_back(v);
      ++n;
    }
    st = NxRead(nx::kOpGetNext, handle, key, &v, sizeof v);
  }
  // Set before the error check, so the caller also learns how many entries came in ahead of a
  // failed read.
  if (count) *count = n;
  if (st != 0 && st != nx::kEndOfFile) return Reported(st, nx::kOpGetNext);
  return 0;
}

bool FormDictFind(const char* code, TagColumnVar* entry) {
  if (!g_table) return false;
  TagColumnVar probe{};
  // Blanks around the code do not matter, but upper and lower case do.
  if (!CodeKey(code, probe.code)) return false;
  auto it = std::lower_bound(g_table->begin(), g_table->end(), probe, CodeLess);
  if (it == g_table->end() || std::memcmp(it->code, probe.code, kDictCodeSize) != 0) return false;
  if (entry) {
    *entry = *it;
    // The stored code is padded with blanks; the caller gets it trimmed.
    TrimField(entry->code, sizeof entry->code);
  }
  return true;
}

// ---- Codes in a form line ---------------------------------------------------------

bool FormCodeScan(int bracePosition, int16_t* length, char* code, const char* line) {
  // Dots and blanks only draw the field's width and are left out of the code: "{DESC......}" gives
  // "DESC" with length 12, both braces counted. Without a closing brace the result is false and
  // the length 0, but the characters found are still returned.
  if (length) *length = 0;
  if (code) code[0] = 0;
  if (!line || bracePosition < 0) return false;
  const int size = int(std::strlen(line));
  int n = 0;
  for (int i = bracePosition + 1; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '}') {
      if (length) *length = int16_t(i - bracePosition + 1);
      if (code) code[n] = 0;
      return true;
    }
    if (c == '.' || c < '!' || c > 'z') continue;
    // A code too long for the buffer is cut, while the length still measures the whole field.
    if (code && n < kCodeScanSize - 1) code[n++] = char(c);
  }
  if (code) code[n] = 0;
  return false;
}

bool FormCodeFind(int blankFlag, int16_t* position, int16_t* start, int16_t* length, int16_t* error, char* line,
                  TagColumnVar* entry) {
  if (start) *start = 0;
  if (length) *length = 0;
  if (error) *error = 0;
  if (entry) std::memset(entry, 0, sizeof *entry);
  if (!line || !position) return false;
  const int size = int(std::strlen(line));
  int from = std::max<int>(*position, 0);
  if (from >= size) return false;
  const char* brace = static_cast<const char*>(std::memchr(line + from, '{', size_t(size - from)));
  if (!brace) return false;
  const int at = int(brace - line);
  // Set before the checks, so that after an error the caller can name the column of the faulty
  // code.
  if (start) *start = int16_t(at);
  char code[kCodeScanSize];
  int16_t n = 0;
  if (!FormCodeScan(at, &n, code, line)) {
    if (error) *error = kCodeNoClosingBrace;
    return false;
  }
  TagColumnVar found{};
  if (!FormDictFind(code, &found)) {
    if (error) *error = kCodeUnknown;
    return false;
  }
  if (length) *length = n;
  *position = int16_t(at + n);
  // Position moves on only after a success. In "No {DESC..}" the start is 3, the length 8 and the
  // next position 11. Blanking keeps the line's length, so later columns do not shift.
  if (blankFlag) std::memset(line + at, ' ', size_t(n));
  if (entry) *entry = found;
  return true;
}

// Keeps the codes and blanks the text between them. An opening brace without a partner keeps
// everything after it. The output needs room for the whole line and its end mark.
int FormTextBlank(char* out, const char* line) {
  if (!out) return 0;
  if (!line) {
    out[0] = 0;
    return 0;
  }
  const size_t size = std::strlen(line);
  std::memset(out, ' ', size);
  out[size] = 0;
  bool inside = false;
  for (size_t i = 0; i < size; ++i) {
    if (line[i] == '{') inside = true;
    if (inside) out[i] = line[i];
    if (line[i] == '}') inside = false;
  }
  return 0;
}

bool FormValueJustify(char* value, int room, const TagColumnVar* entry) {
  if (!value || !entry) return true;
  // A negative room means no limit. A smaller room than printWidth cuts the value and becomes the
  // width to align in; a larger one changes nothing.
  const int width = std::max<int>(entry->printWidth, 0);
  if (room >= 0 && room < width && int(std::strlen(value)) > room) value[room] = 0;
  const int span = room >= 0 && room < width ? room : width;
  std::string text = value;
  switch (entry->justify) {
    case 'C': {
      const size_t first = text.find_first_not_of(' ');
      const size_t last = text.find_last_not_of(' ');
      text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
      if (int(text.size()) < span) {
        // An odd blank goes to the right: "abc" in a width of 10 gets 3 blanks before and 4 after.
        const size_t left = (size_t(span) - text.size()) / 2;
        text = std::string(left, ' ') + text + std::string(size_t(span) - text.size() - left, ' ');
      }
      break;
    }
    case 'L': {
      const size_t first = text.find_first_not_of(' ');
      const size_t last = text.find_last_not_of(' ');
      text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
      // An empty value stays empty here, whereas centring and right alignment turn it into blanks.
      if (!text.empty() && int(text.size()) < span) text.resize(size_t(span), ' ');
      break;
    }
    case 'R': {
      const size_t first = text.find_first_not_of(' ');
      const size_t last = text.find_last_not_of(' ');
      text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
      if (int(text.size()) < span) text = std::string(size_t(span) - text.size(), ' ') + text;
      break;
    }
    default: return true;
  }
  // The padded text replaces the value in place, so the buffer must hold printWidth characters and
  // the end mark.
  std::memcpy(value, text.c_str(), text.size() + 1);
  return true;
}

// Returns true when it changed the value: 'W' blanks a value without any digit from 1 to 9, 'F'
// removes a fraction that is all zeros. Text, date and time types are left alone.
bool FormValueZeroRule(char* value, int room, const TagColumnVar* entry) {
  if (!value || !entry) return false;
  switch (entry->type) {
    case kFormTypeChar: case kFormTypeString: case kFormTypeDate: case kFormTypeUnsChar: case kFormTypeExtDate: case kFormTypeTime: case 16:
      return false;
    default: break;
  }
  const size_t size = std::strlen(value);
  if (entry->wordsOrFigures == 'W') {
    if (std::strpbrk(value, "123456789")) return false;
    std::memset(value, ' ', size);
    return true;
  }
  if (entry->wordsOrFigures != 'F') return false;
  const char* point = std::strrchr(value, '.');
  if (!point) return false;
  for (const char* p = point + 1; *p; ++p)
    if (*p != '0' && *p != ' ') return false;
  // "125.00" becomes "125" with three blanks, and "0.00" keeps its "0". A fraction such as ".50"
  // was turned away by the loop above.
  for (char* p = value + (point - value); *p; ++p) *p = ' ';
  if (entry->type == kFormTypeFloat || entry->type == kFormTypeDouble || entry->type == kFormTypeFraction) {
    std::string text = value;
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    // With the fraction gone the number would stand too far left, so it is moved to the right edge
    // again.
    const size_t width = size_t(std::max<int>(entry->printWidth, 0));
    if (text.size() < width) text = std::string(width - text.size(), ' ') + text;
    std::memcpy(value, text.c_str(), text.size() + 1);
  }
  return true;
}

// Shows the message if it can and returns 0 either way; a message file that does not open or read
// just means no box.
int FormCodeError(int help, int error, int line, int column, const char* code) {
  FileHandle messages;
  if (messages.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return 0;
  char* list[kMsgListLines + 1] = {};
  int width = 0, count = 0;
  if (MsgReadLines(kMsgFormCodeError, messages.get(), list, &width, &count, sizeof list) != 0) return 0;
  // The lines name their values by marks; the values are put in as text.
  auto fill = [](const char* text, const std::string& first, const std::string& second) {
    return MsgMarksFilled(text ? text : "", {first, second});
  };
  std::string shown[2];
  const std::string lineText = std::to_string(line);
  // An unknown code uses the third and fourth message lines. Other errors, or a message with fewer
  // than four lines, use the first two.
  if (error == kCodeUnknown && count >= 4) {
    shown[0] = fill(list[2], code ? code : "", "");
    shown[1] = fill(list[3], lineText, "");
  } else if (count >= 2) {
    shown[0] = fill(list[0], lineText, std::to_string(column));
    shown[1] = fill(list[1], lineText, std::to_string(column));
  }
  MsgLinesFree(list);
  char* box[3] = {};
  int boxWidth = 0;
  for (int i = 0; i < 2; ++i) {
    // The box gets its own blocks so that MsgLinesFree can release them; the third slot stays
    // null.
    box[i] = static_cast<char*>(PkMemGet(1, kMsgLineBlock));
    if (!box[i]) break;
    PkTextCopy(box[i], kMsgLineBlock, shown[i].c_str());
    boxWidth = std::max(boxWidth, int(std::strlen(box[i])));
  }
  if (box[0] && box[1]) MsgBoxShow(box, 2, boxWidth, help, kMsgBoxQuestion);
  MsgLinesFree(box);
  return 0;
}

int FormScanLayout(int* lineCount, uint8_t* result, int formFile) {
  if (lineCount) *lineCount = 0;
  if (!result) return 0;
  // Bytes 2 to 5 are the answer and are cleared even if the rewind then fails. Bytes 0 and 1
  // belong to the caller, and the array must hold at least six.
  std::memset(result + 2, 0, 4);
  if (PkTextFileRewind(formFile) != 0) return 0;
  // The closing brace is left off on purpose of the match, since a code may be followed by dots
  // before it.
  static const char* const kAddress3[] = {"{ADDR3", "{CV_ADDR3", "{S_ADDR3"};
  static const char* const kCountry[] = {"{CNTRY", "{CV_CNTRY", "{S_CNTRY"};
  static const char* const kContact[] = {"{CONTACT", "{CV_CONT", "{S_CONTACT"};
  auto holds = [](const char* line, const char* const* codes) {
    for (int i = 0; i < 3; ++i)
      if (FormCodeLocate(codes[i], line, nullptr)) return true;
    return false;
  };
  char line[kFormLineMax + 1];
  int count = 0, newPageLine = -1;
  while (PkTextFileReadLine(formFile, line) == kPkTextOk) {
    ++count;
    if (!line[0]) continue;
    if (FormCodeLocate("{NEW_PG", line, nullptr)) newPageLine = count;
    if (holds(line, kAddress3)) result[2] = 1;
    if (holds(line, kCountry)) result[3] = 1;
    if (holds(line, kContact)) result[4] = 1;
  }
  // The mark is set only if the new-page code stands on the very last line of the form.
  if (newPageLine > 0 && newPageLine == count) result[5] = 1;
  if (lineCount) *lineCount = count;
  return count;
}

// A plain, case-sensitive text search from the given position. When nothing is found the position
// keeps its old value.
bool FormCodeLocate(const char* code, const char* line, int* position) {
  if (!code || !line || !*code) return false;
  const int from = position ? std::max(*position, 0) : 0;
  if (from > int(std::strlen(line))) return false;
  const char* at = std::strstr(line + from, code);
  if (!at) return false;
  if (position) *position = int(at - line);
  return true;
}

// Clears through the closing brace, or to the end of the line if there is none, without changing
// the line's length.
int FormCodeBlank(int start, char* line) {
  if (!line || !line[0] || start < 0) return 0;
  const int size = int(std::strlen(line));
  for (int i = start; i < size; ++i) {
    const bool closing = line[i] == '}';
    line[i] = ' ';
    if (closing) break;
  }
  return 1;
}

// ---- The dictionary file -----------------------------------------------------------

int FormDictDump(const char* outputPath) {
  if (!outputPath) return nx::kInvalidOperation;
  int16_t h = 0;
  if (int st = FormDictOpen(&h)) return st;
  FileHandle file = FileHandle::Adopt(h);
  // Reads by code, so the listing comes out sorted by code and not by group.
  NxSetDefaults(h, kVarKeyCode, -1);
  int out = -1;
  if (PkFileCreate(outputPath, &out) != 0) return nx::kFileNotFound;
  std::string text;
  for (int i = 0; i < 4; ++i) text += "//\r\n";
  text += "#include <zormain.h>\r\n#include <zorccol.off>\r\n\r\n\r\nstruct TagColumnVar VARIABLES[] = {\r\n";
  char key[nx::kMaxKeyLength] = {};
  TagColumnVar v{};
  int st = NxRead(nx::kOpGetFirst, h, key, &v, kVarRecordSize);
  while (st == 0) {
    text += DumpLine(v) + "\r\n";
    st = NxRead(nx::kOpGetNext, h, key, &v, kVarRecordSize);
  }
  // A read error does not stop the output: what was read so far is still written and closed
  // properly, and the error is returned.
  if (st != nx::kEndOfFile) Reported(st, nx::kOpGetNext);
  text += "   {0}\r\n   };\r\n";
  const bool written = WriteAll(out, text);
  PkFileClose(out);
  if (st == nx::kEndOfFile) st = 0;
  // A read error takes precedence over a failed write, which gives -1.
  return st != 0 ? st : written ? 0 : -1;
}

// Empties the dictionary file and fills it with the built-in entries, so entries found only in
// this file are lost. A table already in memory keeps its old contents until the next load.
int FormDictRebuild() {
  int16_t h = 0;
  if (int st = FormDictOpen(&h)) return st;
  FileHandle file = FileHandle::Adopt(h);
  int count = 0;
  const TagColumnVar* entries = FormDictBuiltIn(&count);
  // Deleting and inserting belong to one transaction, and the error returns below leave without
  // committing it.
  TxnScope txn(kVarFile);
  if (int st = txn.Begin()) return st;
  char key[nx::kMaxKeyLength] = {};
  TagColumnVar v{};
  int st = NxRead(nx::kOpGetFirst, h, key, &v, kVarRecordSize);
  while (st == 0) {
    st = NxWrite(nx::kOpDelete, h, nullptr, &v, kVarRecordSize);
    if (st != 0) return Reported(st, nx::kOpDelete);
    // Once the first record is deleted, the next one is the first, so the loop reads from the
    // start until the file is empty.
    st = NxRead(nx::kOpGetFirst, h, key, &v, kVarRecordSize);
  }
  if (st != nx::kEndOfFile) return Reported(st, nx::kOpGetFirst);
  for (int i = 0; i < count; ++i) {
    // Copied into the work record because the built-in entries are constant.
    v = entries[i];
    st = NxWrite(nx::kOpInsert, h, nullptr, &v, kVarRecordSize);
    if (st != 0) return Reported(st, nx::kOpInsert);
  }
  return txn.Commit();
}
