// zorrc security SOURCE MENUHEADER KEYDEFS OUTPUT: builds the function table
// ZORGEN2.DB (the right each menu command needs) from a text list.
//
// SOURCE: lines of comma-separated fields
//   name, function number (the right, 1..500), menu constant or 0, n1..n5
// "{START}" lines are headings; "{END}" ends the list; blank lines and '#'
// comments are skipped. A menu constant names the first "#define" of
// MENUHEADER whose name begins with it (without regard to case). KEYDEFS is
// the compiled key definitions file, whose ZORGEN2.DB section gives the keys.
// Nothing is written unless the whole list is valid.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../base/core/datafiletable.h"
#include "../../base/settings/userrecords.h"
#include "keyspecs.h"
#include "nexdb/nexdb.h"
#include "rc.h"

namespace {

constexpr const char* kTableName = "ZORGEN2.DB";

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool ParseInt(const std::string& text, long* out) {
  std::string t = Trim(text);
  if (t.empty()) {
    *out = 0;
    return true;
  }
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  if (*end != '\0') return false;
  *out = v;
  return true;
}

// The value of the first "#define NAME VALUE" whose NAME begins with prefix.
bool MenuCommandOf(const std::vector<std::string>& header, const std::string& prefix, long* value) {
  for (const std::string& line : header) {
    if (line.compare(0, 7, "#define") != 0) continue;
    std::istringstream words(line.substr(7));
    std::string name, rest;
    if (!(words >> name)) continue;
    if (name.size() < prefix.size() || strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
    std::getline(words, rest);
    return ParseInt(rest, value);
  }
  return false;
}

int Compile(const std::vector<std::string>& args) {
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: zorrc security SOURCE MENUHEADER KEYDEFS OUTPUT\n");
    return 2;
  }
  const std::string& source = args[0];
  std::ifstream in(source);
  std::ifstream menu(args[1]);
  if (!in || !menu) {
    std::fprintf(stderr, "zorrc security: cannot read %s\n", !in ? source.c_str() : args[1].c_str());
    return 1;
  }
  std::vector<std::string> header;
  for (std::string line; std::getline(menu, line);) header.push_back(line);

  std::vector<SecFunctionRec> rows;
  std::set<int> numbers;
  int errors = 0;
  auto error = [&](int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), line, what.c_str());
    ++errors;
  };
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string f; std::getline(parts, f, ',');) fields.push_back(Trim(f));
    const std::string& name = fields[0];
    if (strcasecmp(name.c_str(), "{END}") == 0) break;
    if (strcasecmp(name.c_str(), "{START}") == 0 || name.empty()) continue;
    if (fields.size() < 3 || fields.size() > 8) {
      error(lineNo, "expected name, number, menu constant and up to five numbers");
      continue;
    }
    if (name.size() > 31) {
      error(lineNo, "a name holds at most 31 characters");
      continue;
    }
    long number = 0, command = 0;
    if (!ParseInt(fields[1], &number) || number < 1 || number > kUserRightCount) {
      error(lineNo, "the function number must be 1 to 500");
      continue;
    }
    if (!numbers.insert(static_cast<int>(number)).second) {
      error(lineNo, "function number " + std::to_string(number) + " is given twice");
      continue;
    }
    if (!fields[2].empty() && fields[2][0] != '0' && !MenuCommandOf(header, fields[2], &command)) {
      error(lineNo, "no menu command " + fields[2] + " in " + args[1]);
      continue;
    }
    SecFunctionRec rec{};
    rec.functionNumber = static_cast<int16_t>(number);
    std::memset(rec.name, ' ', 31);
    std::memcpy(rec.name, name.data(), name.size());
    rec.rightIndex = static_cast<int16_t>(number - 1);
    rec.menuCommand = static_cast<int16_t>(command);
    bool ok = true;
    for (size_t i = 3; i < fields.size(); ++i) {
      long v = 0;
      if (!ParseInt(fields[i], &v)) ok = false;
      rec.extraNumbers[i - 3] = static_cast<int16_t>(v);
    }
    if (!ok) {
      error(lineNo, "fields 4 to 8 must be numbers");
      continue;
    }
    rows.push_back(rec);
  }
  if (errors) return 1;

  std::vector<nx::NxKeySpec> specs;
  int keyCount = 0;
  if (rc::ReadKeySpecs(args[2], kTableName, "zorrc security", &specs, &keyCount)) return 1;
  nx::NxFileSpec file{};
  file.recordLength = kSecFunctionRecordSize;
  file.pageSize = 4096;
  file.keyCount = static_cast<int16_t>(keyCount);
  const std::string& out = args[3];
  int16_t st = NxCreate(out.c_str(), &file, specs.data(), static_cast<int16_t>(specs.size() * sizeof(nx::NxKeySpec)), 1);
  int16_t h = 0;
  if (!st) st = NxOpen(&h, out.c_str(), nx::kModeExclusive);
  for (size_t i = 0; !st && i < rows.size(); ++i) {
    char key[nx::kMaxKeyLength + 1];
    st = NxWrite(nx::kOpInsert, h, key, &rows[i], sizeof rows[i]);
  }
  if (h) NxClose(h);
  if (st) {
    std::fprintf(stderr, "zorrc security: writing %s failed (status %d)\n", out.c_str(), st);
    NxDelete(out.c_str());
    return 1;
  }
  return 0;
}

const bool registered = rc::Register({"security", "SOURCE MENUHEADER KEYDEFS OUTPUT", Compile});

}  // namespace
