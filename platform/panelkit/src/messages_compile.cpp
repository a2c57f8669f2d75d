// The message compiler: text sources into the message file's record form.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "nexdb/nexdb.h"
#include "panelkit/messages.h"

namespace {

// Returns false so that a caller can report and leave in one statement.
bool Fail(std::string* error, const std::string& name, int line, const std::string& what) {
  if (error) *error = name + ":" + std::to_string(line) + ": " + what;
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text of a '>' line with its escapes resolved; false with *what set.
bool Unescape(const std::string& raw, std::string* text, std::string* what) {
  text->clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == '\\') {
      if (i + 1 < raw.size() && raw[i + 1] == '\\') {
        *text += '\\';
        ++i;
        continue;
      }
      int hi, lo;
      if (i + 3 < raw.size() && raw[i + 1] == 'x' && (hi = HexDigit(raw[i + 2])) >= 0 &&
          (lo = HexDigit(raw[i + 3])) >= 0) {
        // Stored lines end at the first zero byte when PkMessageRead measures them with strnlen,
        // so a zero inside would cut the line.
        if (hi == 0 && lo == 0) {
          *what = "\\x00 cannot be part of a line";
          return false;
        }
        *text += static_cast<char>(hi * 16 + lo);
        i += 3;
        continue;
      }
      *what = "unknown escape; write \\\\ for a backslash or \\xNN for a byte";
      return false;
    }
    if (c < ' ' || c >= 127) {
      *what = "only printable ASCII in a line; write other bytes as \\xNN";
      return false;
    }
    *text += static_cast<char>(c);
  }
  return true;
}

// Lines of a message marked "list" ("message 237 list"): texts that code
// loads into lists of its own.
constexpr int kMaxListLines = 127;

}  // namespace

// Reads one source and appends its messages to *out only when all of it is good; on failure *out
// is unchanged. Messages already in *out count for the duplicate check, so numbers must be unique
// across the sources collected in it.
bool PkMessageParse(const std::string& source, const std::string& name, std::vector<PkMessageSource>* out,
                    std::string* error) {
  std::map<int, std::string> seen;  // number -> where it is defined
  for (const auto& m : *out) seen[m.number] = m.file + ":" + std::to_string(m.lineNo);
  std::vector<PkMessageSource> parsed;
  // Checks that the message read last has at least one line. That is known only when the next
  // message starts or the source ends, so it is called at both places.
  auto finish = [&]() {
    if (!parsed.empty() && parsed.back().lines.empty())
      return Fail(error, name, parsed.back().lineNo,
                  "message " + std::to_string(parsed.back().number) + " has no lines");
    return true;
  };
  std::istringstream in(source);
  std::string line;
  int lineNo = 0;
  bool listMessage = false;  // the message being read was marked "list"
  while (std::getline(in, line)) {
    ++lineNo;
    // getline leaves the carriage return of a CRLF line in place; without this, Unescape would
    // refuse it as unprintable.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (line[first] == '>') {
      if (parsed.empty()) return Fail(error, name, lineNo, "a '>' line before the first 'message N'");
      std::string raw = line.substr(first + 1);
      // One blank after the > belongs to the syntax and is dropped; further blanks are text, which
      // allows indenting. A > alone makes an empty line.
      if (!raw.empty()) {
        if (raw[0] != ' ') return Fail(error, name, lineNo, "'>' must be followed by a blank or end the line");
        raw.erase(0, 1);
      }
      std::string text, what;
      if (!Unescape(raw, &text, &what)) return Fail(error, name, lineNo, what);
      // Measured after unescaping, so \x41 counts as one character.
      if (text.size() > static_cast<size_t>(kPkMessageMaxLineChars))
        return Fail(error, name, lineNo,
                    "line of " + std::to_string(text.size()) + " characters; at most " +
                        std::to_string(kPkMessageMaxLineChars) + " fit");
      auto& m = parsed.back();
      const int most = listMessage ? kMaxListLines : kPkMessageMaxLines;
      if (m.lines.size() >= static_cast<size_t>(most))
        return Fail(error, name, lineNo,
                    "message " + std::to_string(m.number) + " has more than " + std::to_string(most) + " lines");
      m.lines.push_back(text);
      continue;
    }
    // "message N", optionally followed by a comment.
    std::istringstream words(line);
    std::string keyword, numberText, rest;
    words >> keyword >> numberText;
    std::getline(words, rest);
    const size_t restStart = rest.find_first_not_of(" \t");
    if (keyword != "message")
      return Fail(error, name, lineNo, "expected 'message N', a '> text' line, a '#' comment or a blank line");
    // At most six digits, so std::stoi further down cannot overflow; the range check then sets the
    // real limit.
    if (numberText.empty() || numberText.find_first_not_of("0123456789") != std::string::npos ||
        numberText.size() > 6)
      return Fail(error, name, lineNo, "'message' needs a number");
    // "list": a message that code reads as a list of texts, never shown as a
    // message screen, so it may hold more lines than a screen.
    bool list = false;
    // The character after list must be a blank, a tab or the end of the line; a word such as
    // listing is refused below as unexpected text.
    if (restStart != std::string::npos && rest.compare(restStart, 4, "list") == 0 &&
        (rest.size() == restStart + 4 || rest[restStart + 4] == ' ' || rest[restStart + 4] == '\t')) {
      list = true;
      const size_t after = rest.find_first_not_of(" \t", restStart + 4);
      if (after != std::string::npos && rest[after] != '#')
        return Fail(error, name, lineNo, "unexpected text after 'list'");
    } else if (restStart != std::string::npos && rest[restStart] != '#') {
      return Fail(error, name, lineNo, "unexpected text after the message number");
    }
    const int number = std::stoi(numberText);
    if (number < kPkMessageFirstNumber || number >= kPkMessageEndNumber)
      return Fail(error, name, lineNo,
                  "message number " + numberText + " outside 1.." + std::to_string(kPkMessageEndNumber - 1));
    auto dup = seen.find(number);
    if (dup != seen.end())
      return Fail(error, name, lineNo,
                  "message " + numberText + " is already defined at " + dup->second);
    // Must run before the push_back below: it looks at parsed.back(), which is still the previous
    // message here.
    if (!finish()) return false;
    // Set only now, because the flag governs the limit for the > lines that follow this heading.
    listMessage = list;
    PkMessageSource m;
    m.number = number;
    m.file = name;
    m.lineNo = lineNo;
    parsed.push_back(std::move(m));
    seen[number] = name + ":" + std::to_string(lineNo);
  }
  if (!finish()) return false;
  out->insert(out->end(), parsed.begin(), parsed.end());
  return true;
}

// Reads the files in order into the same list, so a number used in two files is reported with the
// place of its first definition. When a file fails, messages from the files before it remain in
// *out.
bool PkMessageParseFiles(const std::vector<std::string>& files, std::vector<PkMessageSource>* out,
                         std::string* error) {
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      if (error) *error = f + ": cannot be read";
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!PkMessageParse(text.str(), f, out, error)) return false;
  }
  return true;
}

// Builds the message file in one transaction. Once the file has been created, a failure at a later
// step deletes it, so no partly filled file is left behind. Returns 0 or the status of the failing
// step.
int PkMessageFileWrite(const char* path, const std::vector<PkMessageSource>& messages, std::string* error) {
  auto fail = [&](const char* step, int16_t status) {
    if (error) *error = std::string(path) + ": " + step + " failed with status " + std::to_string(status);
    return static_cast<int>(status);
  };
  // One key in two segments, number then line, so a message's records lie together in line order;
  // PkMessageRead depends on that. Positions count from 1 and must follow the layout of
  // PkMessageRecord.
  nx::NxFileSpec spec{};
  spec.recordLength = sizeof(PkMessageRecord);
  spec.pageSize = 4096;
  spec.keyCount = 1;
  nx::NxKeySpec keys[2]{};
  keys[0].position = 1;
  keys[0].length = 2;
  keys[0].flags = nx::kKeySegmented | nx::kKeyExtendedType;
  keys[0].type = nx::kTypeInteger;
  keys[1].position = 3;
  keys[1].length = 2;
  keys[1].flags = nx::kKeyExtendedType;
  keys[1].type = nx::kTypeInteger;
  int16_t status = NxCreate(path, &spec, keys, sizeof keys, 1);
  if (status != nx::kOk) return fail("creating the file", status);
  int16_t handle = -1;
  status = NxOpen(&handle, path, nx::kModeExclusive);
  if (status != nx::kOk) {
    NxDelete(path);
    return fail("opening the new file", status);
  }

  // Sorts pointers, which leaves the caller's list in its order and copies no texts.
  std::vector<const PkMessageSource*> order;
  for (const auto& m : messages) order.push_back(&m);
  std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->number < b->number; });

  // A width of -1 means the length of the stored text; the heading passes its own. The text is cut
  // one byte short of the field, and the zeroed record supplies the terminator.
  auto insert = [&](int number, int line, const std::string& text, int width = -1) {
    PkMessageRecord rec{};
    rec.number = static_cast<int16_t>(number);
    rec.line = static_cast<int16_t>(line);
    const size_t n = std::min(text.size(), sizeof rec.text - 1);
    std::memcpy(rec.text, text.data(), n);
    rec.width = static_cast<int16_t>(width >= 0 ? width : static_cast<int>(n));
    return NxWrite(nx::kOpInsert, handle, nullptr, &rec, sizeof rec);
  };
  status = NxBegin();
  // Remembered because status changes with the inserts, and an abort is due only if the
  // transaction really began.
  const bool inTransaction = status == nx::kOk;
  const char* step = "starting the transaction";
  if (status == nx::kOk) {
    step = "inserting a record";
    for (const auto* m : order) {
      // Line 0 heads the message: its widest line and, as text, its line count.
      size_t widest = 0;
      for (const auto& l : m->lines) widest = std::max(widest, std::min(l.size(), sizeof(PkMessageRecord::text) - 1));
      // For message 7 with the lines Save? and Yes, this writes record 7/0 with text "2" and width
      // 5; the loop below then adds 7/1 and 7/2.
      if ((status = insert(m->number, 0, std::to_string(m->lines.size()), static_cast<int>(widest))) != nx::kOk) break;
      for (size_t i = 0; i < m->lines.size() && status == nx::kOk; ++i)
        status = insert(m->number, static_cast<int>(i + 1), m->lines[i]);
      if (status != nx::kOk) break;
    }
    // A closing record numbered above the messages the parser accepts. Reading the last message
    // therefore meets a different number after its final line, and PkMessageRead refuses this
    // number as a message.
    if (status == nx::kOk) status = insert(kPkMessageEndNumber, 0, "");
  }
  if (status == nx::kOk) {
    step = "committing";
    status = NxEnd();
  } else if (inTransaction) {
    NxAbort();
  }
  // The file is closed on success and failure alike, before a possible delete. The status of the
  // close counts only if nothing failed earlier, so the first error is the one reported.
  const int16_t closeStatus = NxClose(handle);
  if (status == nx::kOk && closeStatus != nx::kOk) {
    step = "closing";
    status = closeStatus;
  }
  if (status != nx::kOk) {
    NxDelete(path);
    return fail(step, status);
  }
  return 0;
}
