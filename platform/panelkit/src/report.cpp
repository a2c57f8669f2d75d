// Run-time services of the report writer: the keyboard poll, format widths,
// the decimal mark, text for people, the desktop's viewer, blank rows.
#include "panelkit/report.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "internal.h"
#include "panelkit/frontend.h"
#include "panelkit/process.h"

// ---- Keyboard poll -------------------------------------------------------------

bool PkKeyPoll() { return PkKeyPending(); }

bool PkKeyPollAccept(PkKeyRecord* record) {
  if (record) std::memset(record, 0, sizeof *record);
  if (!PkKeyPending()) return false;
  const int32_t key = pk::KeyTake();
  if (key == kPkKeyNone || key == 0) return false;
  if (record) record->key = key;
  return true;
}

// ---- Format texts -------------------------------------------------------------------

int PkPrintFormatWidth(const char* format, size_t size) {
  if (!format) return 0;
  const std::string f(format, strnlen(format, size));
  if (f.empty()) return 0;
  if (f.find('%') == std::string::npos) return static_cast<int>(f.size());
  int width = 0;
  size_t i = 0, afterLast = 0;
  while (i < f.size()) {
    if (f[i] != '%') {
      ++width;
      ++i;
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++width;
      i += 2;
      continue;
    }
    ++i;
    while (i < f.size() && std::strchr("-+ 0#'", f[i])) ++i;
    // Numbers stop growing at a million: no format prints wider.
    auto number = [&] {
      int n = 0;
      while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) n = std::min(n * 10 + (f[i++] - '0'), 1000000);
      return n;
    };
    int w = number(), precision = -1;
    if (i < f.size() && f[i] == '*') ++i;
    if (i < f.size() && f[i] == '.') {
      ++i;
      precision = number();
    }
    while (i < f.size() && std::strchr("hlLqjzt", f[i])) ++i;
    const char conversion = i < f.size() ? f[i++] : 's';
    width += w > 0 ? w : (conversion == 's' && precision > 0 ? precision : 0);
    afterLast = i;
  }
  // Picture letters after the last conversion belong to the run-time's
  // pictures ("%-10sC", "%11.4fF") and print nothing.
  size_t tail = afterLast;
  while (tail < f.size() && std::strchr("CmuFP", f[tail])) ++tail;
  if (afterLast > 0 && tail == f.size()) width -= static_cast<int>(f.size() - afterLast);
  return width;
}

// ---- Decimal mark ---------------------------------------------------------------

char* PkNumberMark(char* text, size_t size, char point) {
  if (!text || !size) return text;
  const std::string s(text, strnlen(text, size - 1));
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const size_t lead = i;
  std::string sign;
  if (i < s.size() && (s[i] == '-' || s[i] == '+' || s[i] == '(')) sign = s[i++];
  const size_t digitsAt = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  const std::string whole = s.substr(digitsAt, i - digitsAt);
  std::string fraction;
  bool hasPoint = false;
  if (i < s.size() && s[i] == '.') {
    hasPoint = true;
    size_t f = ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    fraction = s.substr(f, i - f);
  }
  std::string rest = s.substr(i);
  // Only a closing bracket, a trailing sign and blanks may follow the number.
  for (char c : rest)
    if (c != ' ' && c != ')' && c != '-' && c != '+' && c != '%') return text;
  if (whole.empty() && fraction.empty()) return text;
  const char separator = point == '.' ? ',' : '.';
  std::string grouped;
  for (size_t k = 0; k < whole.size(); ++k) {
    if (k && (whole.size() - k) % 3 == 0) grouped += separator;
    grouped += whole[k];
  }
  // The separators take the room of leading blanks first, then of trailing
  // ones, so that the text keeps its width while it has blanks to give.
  size_t added = grouped.size() - whole.size();
  const size_t fromLead = std::min(lead, added);
  added -= fromLead;
  while (added > 0 && !rest.empty() && rest.back() == ' ') {
    rest.pop_back();
    --added;
  }
  std::string number = sign + grouped + (hasPoint ? std::string(1, point) + fraction : std::string()) + rest;
  std::string out = std::string(lead - fromLead, ' ') + number;
  if (out.size() >= size) return text;  // no room: left as printed
  std::memcpy(text, out.c_str(), out.size() + 1);
  return text;
}

// ---- Text for people ------------------------------------------------------------

std::string PkTextForPeople(const char* cp437, size_t length) {
  std::string out;
  if (!cp437) return out;
  out.reserve(length + length / 8);
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(cp437[i]);
    if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
      out += static_cast<char>(c);
      continue;
    }
    pk::AppendUtf8(out, PkCp437Char(c));
  }
  return out;
}

// ---- Main window and the desktop ----------------------------------------------

int32_t PkMainWindow() { return 1; }

int PkShellOpen(const char* path) {
  if (!path || !*path) return -1;
  PkRunOptions o;
  o.searchPath = true;
  // xdg-open hands the file to the viewer and ends; a viewer it waits for
  // is left to run.
  o.boundMs = 5000;
  o.killAtBound = false;
  const PkRunResult r = PkProgramRun({"xdg-open", path}, o);
  if (!r.started) return -1;
  return r.timedOut || r.exitCode == 0 ? 0 : -1;
}

// ---- Window rows ------------------------------------------------------------------

bool PkWindowIsOpen(const PkWindowBlock* window) { return pk::WinOf(window) != nullptr; }

int PkWindowRowClear(PkWindowBlock* window, int row) {
  pk::Win* w = pk::WinOf(window);
  if (!w) return -1;
  const int inset = w->frame ? 1 : 0;
  const int width = w->cols - 2 * inset;
  if (width <= 0) return 0;
  pk::WinText(w, row, inset, w->colors[kPkColorText], std::string(static_cast<size_t>(width), ' '));
  return 0;
}
