/*
 * Turns the dictionary text into packed records and gives the names for type, date format and
 * group numbers. The parser goes line by line: a "group" line sets the group for the entries after
 * it, and an entry line is split into fixed columns, a quoted format and a free description. The
 * first bad line ends the reading with its number in the message. Number, Named and Letter check
 * single columns, using the same name tables as the lookup functions.
 */
#include "vardict.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "reports/forms/formdict.h"

namespace rc {

namespace {

// By value: the members it fills sit unaligned in a packed record.
std::optional<int16_t> Number(const std::string& text, long lo, long hi) {
  // An empty text is refused here because strtol would leave end at the terminator and return 0,
  // as if a zero had been written.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole text must be used up, so "12x" fails. A number too big for long is clamped by strtol
  // and then fails the range check.
  if (*end || v < lo || v > hi) return std::nullopt;
  return int16_t(v);
}

// The tables are searched from index 1, so the index found is the number stored in the record; -1
// means not found.
int Named(const std::string& text, const char* const* names, int count) {
  for (int i = 1; i <= count; ++i)
    if (text == names[i]) return i;
  return -1;
}

bool Letter(const std::string& text, const char* allowed, char* out) {
  // A dash stands for a blank in the record, since a blank column could not be read as a word.
  if (text == "-") {
    *out = ' ';
    return true;
  }
  if (text.size() != 1 || !std::strchr(allowed, text[0])) return false;
  *out = text[0];
  return true;
}

// A quoted text and what follows it.
bool Quoted(std::istringstream& in, std::string* out) {
  in >> std::ws;
  if (in.get() != '"') return false;
  std::getline(in, *out, '"');
  return !in.fail();
}

}  // namespace

const char* VariableTypeName(int type) {
  // The logo type has a number outside the run of named types and is therefore handled by itself,
  // here and in VariablesParse.
  if (type >= 1 && type <= kFormTypesNamed) return kFormTypeNames[type];
  return type == kFormTypeLogo ? kFormTypeLogoName : "";
}

const char* VariableDateFormatName(int format) {
  return format >= 0 && format <= kDictDateFormats ? kDictDateFormatNames[format] : "";
}

const char* VariableGroupName(int group) {
  return group >= 0 && group <= kDictGroupsBuiltIn ? kDictGroupNames[group] : "";
}

int VariablesParse(const std::string& path, std::vector<TagVariable>* out, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    *error = path + ": cannot be read";
    return 1;
  }
  // Collected locally and moved to the caller at the end, so a failure leaves *out unchanged.
  std::vector<TagVariable> entries;
  // No group seen yet; valid groups start at 0.
  int group = -1;
  int lineNo = 0;
  std::string line;
  auto fail = [&](const std::string& why) {
    *error = path + ":" + std::to_string(lineNo) + ": " + why;
    return 1;
  };
  while (std::getline(file, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(' ');
    // A '#' makes a comment only as the first non-blank character. Further on it is data, for
    // instance in a print format.
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "group") {
      std::string number, name;
      in >> number >> name;
      const std::optional<int16_t> n = Number(number, 0, 32767);
      if (!n) return fail("bad group number");
      const int16_t g = *n;
      // Built-in groups must carry their known name, which catches a wrong number. Above that
      // range the name is not checked.
      if (g <= kDictGroupsBuiltIn && name != kDictGroupNames[g]) return fail("group " + number + " is " + kDictGroupNames[g]);
      group = g;
      continue;
    }
    if (group < 0) return fail("an entry before its group");
    // Zeroed first: the fixed texts are copied without a terminator, and the ending NULs come from
    // here.
    TagVariable v{};
    if (word.size() > size_t(kDictCodeSize)) return fail("code longer than 18 characters");
    std::memset(v.code, ' ', kDictCodeSize);
    std::memcpy(v.code, word.data(), word.size());
    v.group = int16_t(group);
    std::string field, just, zero, source, width, offset, fraction, date, type, label;
    in >> field >> just >> zero >> source >> width >> offset >> fraction >> date >> type >> label;
    // One test covers all ten columns, because a stream that has failed once stays failed.
    if (in.fail()) return fail("missing columns");
    if (const auto n = Number(field, 0, 32767)) v.fieldNumber = *n;
    else return fail("bad field number");
    if (!Letter(just, "LCRN", &v.justify)) return fail("bad justification");
    if (!Letter(zero, "WFN", &v.wordsOrFigures)) return fail("bad zero rule");
    if (const auto n = Number(source, 0, 255)) v.sourceFile = *n;
    else return fail("bad file number");
    if (const auto n = Number(width, 0, 255)) v.printWidth = *n;
    else return fail("bad width");
    // Unlike the other numeric columns, the offset may be -1.
    if (const auto n = Number(offset, -1, 32767)) v.offset = *n;
    else return fail("bad offset");
    if (const auto n = Number(fraction, 0, 32767)) v.fractionOffset = *n;
    else return fail("bad fraction offset");
    // "0" is accepted apart from the names because Named does not look at index 0.
    const int d = date == "0" ? 0 : Named(date, kDictDateFormatNames, kDictDateFormats);
    if (d < 0) return fail("bad date format");
    v.dateFormat = int16_t(d);
    int t = Named(type, kFormTypeNames, kFormTypesNamed);
    if (type == kFormTypeLogoName) t = kFormTypeLogo;
    if (t < 0) return fail("bad type");
    v.type = int16_t(t);
    if (const auto n = Number(label, 0, 1)) v.widthFollowsDescription = *n;
    else return fail("bad label flag");
    std::string format;
    if (!Quoted(in, &format)) return fail("the format must be quoted");
    if (format.size() > size_t(kDictFormatSize)) return fail("format longer than 18 characters");
    std::memset(v.printFormat, ' ', kDictFormatSize);
    std::memcpy(v.printFormat, format.data(), format.size());
    std::string description;
    // The description is the rest of the line, so it may contain blanks and quotes; blanks at both
    // ends are dropped. It may also be empty.
    std::getline(in, description);
    const size_t from = description.find_first_not_of(' ');
    description = from == std::string::npos ? std::string() : description.substr(from);
    while (!description.empty() && description.back() == ' ') description.pop_back();
    if (description.size() > size_t(kDictDescriptionSize)) return fail("description longer than 39 characters");
    std::memcpy(v.description, description.data(), description.size());
    entries.push_back(v);
  }
  *out = std::move(entries);
  return 0;
}

}  // namespace rc
