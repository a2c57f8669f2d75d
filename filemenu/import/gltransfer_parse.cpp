/*
 * Turns the bytes of a ledger transfer file into a header and detail lines with fixed-width text
 * fields. GLTransferHeaderRead picks the form from the leading bytes; the caller passes that form
 * to GLTransferLineRead, which moves a caller-held position from record to record, and hands each
 * record to GLTransferDetailParse. Comma lines are split by GLTransferFieldGet, and amounts of
 * both forms go through GLTransferAmountParse. No state is kept between calls, and the side letter
 * and the balance of the entry are left to the caller.
 */
#include "import/gltransfer_parse.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "panelkit/util.h"
#include "records/acctnumber.h"

namespace {

// Without the cast, a byte above 127 would be negative where char is signed and count as a control
// character.
bool IsControl(char c) { return static_cast<unsigned char>(c) < ' '; }

// Blank up to the end or a control character.
bool BlankRecord(const std::string& r) {
  for (char c : r) {
    if (IsControl(c)) return true;
    if (c != ' ') return false;
  }
  return true;
}

// Needs width + 1 bytes at out. Longer text is cut; "AB" at width 6 becomes AB and four blanks.
void Pad(char* out, size_t width, const std::string& text) {
  std::memset(out, ' ', width);
  std::memcpy(out, text.data(), text.size() < width ? text.size() : width);
  out[width] = 0;
}

std::string Columns(const std::string& r, size_t from, size_t count) {
  // substr throws when from lies beyond the end, and a file's last record may be shorter than its
  // columns.
  if (from >= r.size()) return std::string();
  return r.substr(from, count);
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || IsControl(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

}  // namespace

bool GLTransferFieldGet(const std::string& line, size_t* pos, const char* stops, std::string* field) {
  field->clear();
  size_t i = *pos;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i >= line.size() || IsControl(line[i])) {
    *pos = i;
    return false;
  }
  if (line[i] == '"') {
    ++i;
    while (i < line.size()) {
      if (line[i] == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          field->push_back('"');
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      field->push_back(line[i++]);
    }
    while (i < line.size() && line[i] != ',' && !IsControl(line[i]) && !(stops && std::strchr(stops, line[i]))) ++i;
  } else {
    while (i < line.size() && line[i] != ',' && !IsControl(line[i]) && !(stops && std::strchr(stops, line[i])))
      field->push_back(line[i++]);
  }
  // strchr also matches the terminating zero of stops, so a zero byte is ruled out first.
  if (i < line.size() && (line[i] == ',' || (stops && line[i] && std::strchr(stops, line[i])))) ++i;
  *pos = i;
  // An empty field between two commas counts as present and reads as one blank; false is kept for
  // a line that has run out.
  if (field->empty()) field->assign(1, ' ');
  return true;
}

bool GLTransferAmountParse(const std::string& text, double* amount) {
  std::string plain;
  for (char c : text) {
    if (c == ',' || c == ' ') continue;
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    plain.push_back(c);
  }
  if (text.size() > 31) return false;
  if (plain.empty()) {
    *amount = 0;
    return true;
  }
  // One sign, leading, and one decimal point at most.
  if (plain.find('-', 1) != std::string::npos) return false;
  if (plain.find('.') != plain.rfind('.')) return false;
  if (plain.find_first_of("0123456789") == std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(plain.c_str(), &end);
  if (errno != 0 || end != plain.c_str() + plain.size()) return false;
  *amount = v;
  return true;
}

int GLTransferHeaderRead(const std::string& bytes, GLXferHeader* header) {
  *header = GLXferHeader{};
  const std::string first = bytes.substr(0, kGLXferRecordBytes);
  if (first.compare(0, 6, "GLXFER") == 0) {
    header->form = GLXferForm::kChronotab;
    Pad(header->source, 6, kGLXferSource);
    Pad(header->reference, 10, kGLXferReference);
    // The mark written after an import puts 0 in these columns, so a count of zero is refused as
    // already imported, and so is a blank or non-numeric one. "    12" builds up as 1, then 1 * 10
    // + 2 = 12.
    const std::string count = Trimmed(Columns(first, kGLXferCountColumn, kGLXferCountWidth));
    header->count = 0;
    for (char c : count) {
      if (!std::isdigit(static_cast<unsigned char>(c)) || header->count > 100000) return kMsgGLXferDone;
      header->count = header->count * 10 + (c - '0');
    }
    if (header->count == 0) return kMsgGLXferDone;
    header->date = PkDateFromText(Trimmed(Columns(first, 12, 8)).c_str());
    return header->date == 0 ? kMsgGLXferBadDate : 0;
  }
  header->form = GLXferForm::kComma;
  const std::string line = first.substr(0, first.find('\n'));
  size_t pos = 0;
  std::string source, reference, date;
  // Only the source may also end at a point: "GJ.1001,20240131" gives source GJ, reference 1001
  // and date 20240131.
  if (!GLTransferFieldGet(line, &pos, ".", &source) || !GLTransferFieldGet(line, &pos, nullptr, &reference) ||
      !GLTransferFieldGet(line, &pos, nullptr, &date))
    return kMsgGLXferMissingField;
  Pad(header->source, 6, source);
  Pad(header->reference, 10, reference);
  const std::string d = Trimmed(date);
  char* end = nullptr;
  const long number = std::strtol(d.c_str(), &end, 10);
  if (d.empty() || end != d.c_str() + d.size() || number <= 0 || number > 99991231 ||
      !PkDateValid(static_cast<int32_t>(number)))
    return kMsgGLXferBadDate;
  header->date = static_cast<int32_t>(number);
  return 0;
}

int GLTransferLineRead(const std::string& bytes, GLXferForm form, size_t* pos, std::string* record) {
  record->clear();
  if (form == GLXferForm::kChronotab) {
    while (*pos < bytes.size()) {
      const std::string r = bytes.substr(*pos, kGLXferRecordBytes);
      if (!BlankRecord(r)) {
        *record = r;
        *pos += r.size();
        return 0;
      }
      // Steps one byte, not a whole record, to pass line ends between records: with CR LF after
      // the first 128 bytes, positions 128 and 129 are skipped and the next record starts at 130.
      ++*pos;
    }
    return 1;
  }
  while (*pos < bytes.size()) {
    const size_t lf = bytes.find('\n', *pos);
    const size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
    std::string r = bytes.substr(*pos, end - *pos);
    // Measured with its line end, so a CR LF line holds at most 78 characters of text. *pos stays
    // put, and a repeated call gives the same message.
    if (r.size() > static_cast<size_t>(kGLXferLineMax)) return kMsgGLXferLineTooLong;
    *pos = end;
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    if (BlankRecord(r)) continue;
    *record = r;
    return 0;
  }
  return 1;
}

int GLTransferDetailParse(const std::string& record, GLXferForm form, GLXferLine* line, int* field) {
  *line = GLXferLine{};
  *field = 0;
  if (form == GLXferForm::kChronotab) {
    // Raised before each field is parsed, so on failure it names the field at fault: a bad credit
    // leaves 4.
    ++*field;
    AcctNumberPut(line->account, Trimmed(Columns(record, 8, 10)).c_str());
    ++*field;
    Pad(line->description, 24, Columns(record, 23, 24));
    ++*field;
    double debit = 0, credit = 0;
    if (!GLTransferAmountParse(Trimmed(Columns(record, 53, 12)), &debit)) return kMsgGLXferBadAmount;
    ++*field;
    if (!GLTransferAmountParse(Trimmed(Columns(record, 65, 12)), &credit)) return kMsgGLXferBadAmount;
    // A non-zero debit decides the side and the credit is then ignored; with a zero or blank debit
    // the line is a credit.
    const bool isDebit = !PkIsZero(debit);
    line->side = isDebit ? 'D' : 'C';
    line->amount = isDebit ? debit : credit;
    return 0;
  }
  size_t pos = 0;
  std::string account, description, letter, amount;
  ++*field;
  if (!GLTransferFieldGet(record, &pos, nullptr, &account)) return kMsgGLXferMissingField;
  ++*field;
  if (!GLTransferFieldGet(record, &pos, nullptr, &description)) return kMsgGLXferMissingField;
  ++*field;
  if (!GLTransferFieldGet(record, &pos, nullptr, &letter)) return kMsgGLXferMissingField;
  AcctNumberPut(line->account, Trimmed(account).c_str());
  Pad(line->description, 24, description);
  line->side = static_cast<char>(std::toupper(static_cast<unsigned char>(Trimmed(letter).empty() ? ' ' : Trimmed(letter)[0])));
  ++*field;
  // A line that ends after the letter is accepted and keeps the amount 0 set by the reset above.
  if (GLTransferFieldGet(record, &pos, nullptr, &amount) && !GLTransferAmountParse(Trimmed(amount), &line->amount))
    return kMsgGLXferBadAmount;
  return 0;
}
