// zorrc dictionary SOURCE OUTPUT: compiles the column dictionary into
// WZORCCOL.DB, one 130-byte entry per field. The source format is described
// at the top of resources/dictionary/wzorccol.dict.
//
//   table ZORACCT                          entries of a data file, under its name without "ZOR"
//   same ZORVEND ZORCUST                   a file that carries another file's entries
//   1 ACCTNO text 11 "%-10sC" +upper Account Number
//   NUMBER NAME TYPE LENGTH [xCOUNT] [@OFFSET] "FORMAT" [+upper] [+desc] [&ASSOC] [HEADING]
//
// Nothing is written unless the whole source is valid.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "nexdb/nexdb.h"
#include "rc.h"
#include "records/dict_record.h"

#if __has_include("panelkit/panelkit.h")
#include "panelkit/panelkit.h"
// Turns a text description of record fields into a record-manager file. CompileDictionary has a
// Parser read the source line by line into Tables of ready-made entries, then hands them to Write,
// which creates the file and inserts the entries in source order. Parser keeps the section being
// filled as the last element of tables_, and open_ says whether fields may be added to it. Errors
// are printed and counted rather than ending the parse, so one run can report several lines. The
// command is made known through a static initializer.
#define HAVE_FORMAT_WIDTH 1
#endif

namespace {

// One entry of the dictionary, as the program reads it.
using Entry = TagDictRecord;

// A fixed type must be given exactly its length in the source. A type with length 0 takes its
// length from the source, and ParseField then checks that the format fits.
struct TypeInfo {
  const char* name;
  int16_t type;
  int length;  // 0: any length (text)
};

const TypeInfo kTypes[] = {
    {"char", kDictChar, 1},     {"byte", kDictByte, 1},       {"flag", kDictFlag, 1},
    {"ubyte", kDictUByte, 1},   {"upper", kDictUpperChar, 1}, {"text", kDictText, 0},
    {"phone", kDictPhone, 0},   {"code", kDictCode, 0},       {"zip", kDictZip, 0},
    {"time", kDictTime, 4},     {"short", kDictShort, 2},     {"ushort", kDictUShort, 2},
    {"long", kDictLong, 4},     {"ulong", kDictULong, 4},     {"date", kDictDate, 4},
    {"float", kDictFloat, 4},   {"double", kDictDouble, 8},   {"qty", kDictQuantity, 8},
    {"amount", kDictAmount, 8}, {"cost", kDictCost, 8},
};

// The column dictionary's own keys; the key definitions file must agree.
const nx::NxKeySpec kKeys[] = {
    {1, 12, int16_t(nx::kKeyExtendedType | nx::kKeyModifiable | nx::kKeySegmented), 0, nx::kTypeString, 0, 0, 0, 0},
    {29, 2, int16_t(nx::kKeyExtendedType | nx::kKeyModifiable), 0, nx::kTypeInteger, 0, 0, 0, 0},
    {1, 12, int16_t(nx::kKeyExtendedType | nx::kKeyModifiable | nx::kKeyDuplicates | nx::kKeySegmented), 0,
     nx::kTypeString, 0, 0, 0, 0},
    {13, 16, int16_t(nx::kKeyExtendedType | nx::kKeyModifiable | nx::kKeyDuplicates), 0, nx::kTypeString, 0, 0, 0, 0},
    {1, 12, int16_t(nx::kKeyExtendedType | nx::kKeyModifiable | nx::kKeyDuplicates | nx::kKeySegmented), 0,
     nx::kTypeString, 0, 0, 0, 0},
    {37, 2, int16_t(nx::kKeyExtendedType | nx::kKeyModifiable | nx::kKeyDuplicates), 0, nx::kTypeInteger, 0, 0, 0, 0},
    {13, 16, int16_t(nx::kKeyExtendedType | nx::kKeyModifiable | nx::kKeyDuplicates), 0, nx::kTypeString, 0, 0, 0, 0},
    {39, 1, int16_t(nx::kKeyExtendedType | nx::kKeyModifiable | nx::kKeyDuplicates | nx::kKeySegmented), 0,
     nx::kTypeString, 0, 0, 0, 0},
    {1, 12, int16_t(nx::kKeyExtendedType | nx::kKeyModifiable | nx::kKeyDuplicates | nx::kKeySegmented), 0,
     nx::kTypeString, 0, 0, 0, 0},
    {13, 16, int16_t(nx::kKeyExtendedType | nx::kKeyModifiable | nx::kKeyDuplicates), 0, nx::kTypeString, 0, 0, 0, 0},
};
// The ten segments of kKeys make five keys: a key runs on while kKeySegmented is set and ends with
// the first segment without it, which gives 2, 2, 2, 1 and 3 segments. Change this count together
// with the array.
constexpr int kKeyCount = 5;

// One section of the source. recordLength comes from the data-file table and bounds the fields;
// end moves forward with each accepted field and is the default offset of the next one.
struct Table {
  int line;
  std::string name;      // dictionary table name
  std::string fileName;  // data file
  int recordLength;
  std::string sameAs;    // empty: entries of its own
  std::vector<Entry> entries;
  int end = 0;           // end of the last field
};

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Takes digits only, so a sign is refused, and at most six of them, so the value stays within
// 999999 and cannot overflow. *out is written only on success, which lets callers keep a default.
bool ParseInt(const std::string& s, int* out) {
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// Pads to the full width and adds no terminating zero; longer text is cut.
void Fill(char* field, size_t width, const std::string& text, char pad) {
  std::memset(field, pad, width);
  std::memcpy(field, text.data(), std::min(text.size(), width));
}

int FormatWidth(const std::string& format) {
#ifdef HAVE_FORMAT_WIDTH
  return PkFormatWidth(format.c_str());
#else
  // Without the panel library, the digits before the first '.' make the width: "%-20sC" gives 20
  // and "%12.2f" gives 12.
  int w = 0;
  for (char c : format)
    if (std::isdigit(static_cast<unsigned char>(c))) w = w * 10 + (c - '0');
    else if (c == '.') break;
  return w;
#endif
}

// Replaces the first '#' by the index: two digits in names, plain in headings.
std::string Numbered(const std::string& s, int index, bool twoDigits) {
  size_t at = s.find('#');
  if (at == std::string::npos) return s;
  char n[16];
  // "%02d" is a minimum width, so index 3 gives "03" but index 100 gives "100".
  std::snprintf(n, sizeof n, twoDigits ? "%02d" : "%d", index);
  return s.substr(0, at) + n + s.substr(at + 1);
}

// Parses in two passes: the lines fill the tables, then the "same" sections are resolved. tables()
// is meant to be used only after Parse has returned true.
class Parser {
 public:
  explicit Parser(std::string source) : source_(std::move(source)) {}

  bool Parse(std::istream& in) {
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) ParseLine(line, text);
    for (Table& t : tables_) {
      if (t.sameAs.empty()) {
        if (t.entries.empty()) Error(t.line, "table " + t.fileName + " has no fields");
        continue;
      }
      // Looked up after all lines are read, so a "same" line may come before the table it names.
      // The source must have fields of its own; this rules out chains and a table that names
      // itself.
      const Table* src = Find(t.sameAs);
      if (!src || !src->sameAs.empty()) {
        Error(t.line, "same: " + t.sameAs + " is not a table with fields of its own");
        continue;
      }
      if (src->end > t.recordLength)
        Error(t.line, t.fileName + " is shorter than the fields of " + t.sameAs);
      // The copied entries differ only in the table name. tables_ does not grow in this loop, so
      // src stays valid.
      for (Entry e : src->entries) {
        Fill(e.tableName, sizeof e.tableName, t.name, ' ');
        t.entries.push_back(e);
      }
    }
    return errors_ == 0;
  }

  const std::vector<Table>& tables() const { return tables_; }

 private:
  // Callers use "return Error(...)" to drop a line at its first error; the count makes Parse fail
  // at the end.
  void Error(int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: %s\n", source_.c_str(), line, message.c_str());
    ++errors_;
  }

  const Table* Find(const std::string& fileName) const {
    for (const Table& t : tables_)
      if (t.fileName == fileName) return &t;
    return nullptr;
  }

  // "ZORACCT" is the table ACCT, "WZORVAR.DB" VAR.
  static std::string TableNameOf(const std::string& file) {
    // Without a dot, find gives npos and substr keeps the whole name. A name with neither prefix
    // gives an empty result, which StartTable refuses.
    std::string base = file.substr(0, file.find('.'));
    if (base.rfind("WZOR", 0) == 0) return base.substr(4);
    if (base.rfind("ZOR", 0) == 0) return base.substr(3);
    return "";
  }

  bool StartTable(int line, const std::string& file) {
    std::string name = TableNameOf(file);
    int number = 0;
    const DataFileEntry* e = DataFileByName(file.c_str(), true, &number);
    if (!e) {
      Error(line, "unknown data file " + file + " (write it as the data-file table does)");
      return false;
    }
    if (name.empty() || name.size() > 11) {
      Error(line, "data file " + file + " has no table name of 1 to 11 characters");
      return false;
    }
    // Each data file may have one section, whether "table" or "same", so Find by file name has a
    // single answer.
    if (Find(file)) {
      Error(line, "second section for " + file);
      return false;
    }
    // The line number is kept for errors that only show once the whole source is read, such as a
    // table without fields.
    tables_.push_back(Table{line, name, file, e->recordLength, "", {}, 0});
    return true;
  }

  void ParseLine(int line, const std::string& raw) {
    std::string text = raw;
    // '#' starts a comment outside quotes at the start of a line or after two
    // blanks; elsewhere it is text ("Account #") or a name's index.
    bool quoted = false;
    size_t first = text.find_first_not_of(" \t");
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '"') quoted = !quoted;
      bool afterTwoBlanks = i >= 2 && std::isspace(static_cast<unsigned char>(text[i - 1])) &&
                            std::isspace(static_cast<unsigned char>(text[i - 2]));
      // In `1 NO# short 2 "nn"  # note` the first '#' stays, as no two blanks precede it, and the
      // second starts the comment. A '#' inside the quoted format is kept as well.
      if (!quoted && text[i] == '#' && (i == first || afterTwoBlanks)) {
        text.resize(i);
        break;
      }
    }
    std::istringstream in(text);
    std::string word;
    // Blank lines and lines holding only a comment end here.
    if (!(in >> word)) return;
    if (word == "table") {
      std::string file, extra;
      if (!(in >> file) || (in >> extra)) return Error(line, "write: table DATAFILE");
      // If the section is refused, open_ becomes false, so its fields are not added to the table
      // before it.
      open_ = StartTable(line, file);
      return;
    }
    if (word == "same") {
      std::string file, from, extra;
      if (!(in >> file >> from) || (in >> extra)) return Error(line, "write: same DATAFILE SOURCEFILE");
      if (StartTable(line, file)) tables_.back().sameAs = from;
      // A "same" section takes no field lines of its own; its entries are copied in at the end of
      // Parse.
      open_ = false;
      return;
    }
    if (tables_.empty() || !open_) return Error(line, "field outside a table section");
    ParseField(line, word, in);
  }

  void ParseField(int line, const std::string& numberText, std::istringstream& in) {
    Table& t = tables_.back();
    // These are the defaults for the optional parts: one occurrence, starting right where the
    // previous field ended.
    int number = 0, length = 0, count = 1, offset = t.end, assoc = 0;
    std::string name, typeName, lengthText;
    if (!ParseInt(numberText, &number) || number < 1 || number > 32000)
      return Error(line, "field number 1 to 32000 expected, not '" + numberText + "'");
    if (!(in >> name >> typeName >> lengthText)) return Error(line, "write: NUMBER NAME TYPE LENGTH ...");
    const TypeInfo* type = nullptr;
    for (const TypeInfo& ti : kTypes)
      if (typeName == ti.name) type = &ti;
    if (!type) return Error(line, "unknown type '" + typeName + "'");
    if (!ParseInt(lengthText, &length) || length < 1) return Error(line, "length expected, not '" + lengthText + "'");
    if (type->length && length != type->length)
      return Error(line, "a " + typeName + " field is " + std::to_string(type->length) + " bytes");
    bool assocGiven = false;
    std::string tok;
    // Reads the options up to the opening quote. At the end of the line reading the word fails,
    // the loop ends, and the check below reports the missing format.
    while ((in >> std::ws).peek() != '"' && in >> tok) {
      // A count of 0 fails this test and falls through to the error, so count is at least 1 from
      // here on.
      if (tok[0] == 'x' && ParseInt(tok.substr(1), &count) && count >= 1) continue;
      if (tok[0] == '@' && ParseInt(tok.substr(1), &offset)) continue;
      return Error(line, "unexpected '" + tok + "' before the format");
    }
    if (in.peek() != '"') return Error(line, "quoted format expected");
    in.get();
    std::string format;
    std::getline(in, format, '"');
    if (format.size() > 15) return Error(line, "format longer than 15 characters");
    uint8_t flags = 0;
    std::string heading;
    while (in >> tok) {
      if (tok == "+upper") {
        flags |= 1;
      } else if (tok == "+desc") {
        flags |= 2;
      } else if (tok[0] == '&') {
        int a = 0;
        // -1 needs a case of its own because ParseInt refuses the sign.
        if (tok == "&-1") a = -1;
        else if (!ParseInt(tok.substr(1), &a)) return Error(line, "bad associated offset '" + tok + "'");
        assoc = a;
        assocGiven = true;
      } else {
        std::string rest;
        // The heading starts at the first word that is no option and takes the rest of the line
        // with its inner blanks, so options must stand before it.
        std::getline(in, rest);
        heading = tok + rest;
        while (!heading.empty() && std::isspace(static_cast<unsigned char>(heading.back()))) heading.pop_back();
        break;
      }
    }
    if (!assocGiven && type->type == 18) assoc = -1;
    if (count > 1 && name.find('#') == std::string::npos)
      return Error(line, "a repeated field needs '#' in its name for the index");
    // Tested with the highest index, which makes the longest name: "ITEM#" with x100 becomes
    // "ITEM100".
    if (Numbered(name, count, true).size() > 15) return Error(line, "field name longer than 15 characters");
    if (heading.size() > 39) return Error(line, "heading longer than 39 characters");
    if (type->length == 0) {
      // One byte more than the width is required: "%-10sC" is 10 wide and needs a length of at
      // least 11.
      int w = FormatWidth(format);
      if (w < 1 || w + 1 > length)
        return Error(line, "text format \"" + format + "\" is " + std::to_string(w) + " wide: it needs " +
                               std::to_string(w + 1) + " bytes, the field has " + std::to_string(length));
    }
    // Gaps are allowed, overlaps are not. After a field that ends at 11, @16 leaves five bytes
    // undescribed, while @8 is refused.
    if (offset < t.end)
      return Error(line, "field overlaps the previous one (offset " + std::to_string(offset) + ", previous end " +
                             std::to_string(t.end) + ")");
    // This is the last number in use, repeats included: a field 5 with x3 takes 5, 6 and 7, so the
    // next must be at least 8.
    int lastNumber = t.entries.empty() ? 0 : t.entries.back().fieldNumber;
    if (number <= lastNumber)
      return Error(line, "field numbers must rise: " + std::to_string(number) + " after " + std::to_string(lastNumber));
    if (offset + length * count > t.recordLength)
      return Error(line, "field ends at " + std::to_string(offset + length * count) + ", past the record length " +
                             std::to_string(t.recordLength) + " of " + t.fileName);
    // A repeated field becomes one entry per occurrence. For "5 PRICE# cost 8 x3" at offset 40
    // these are PRICE01, PRICE02 and PRICE03 with numbers 5 to 7 and offsets 40, 48 and 56, and
    // the table's end moves to 64.
    for (int i = 0; i < count; ++i) {
      Entry e{};
      Fill(e.tableName, sizeof e.tableName, t.name, ' ');
      // Only a repeated field's '#' is its index; elsewhere it is text.
      const bool repeated = count > 1;
      // Names are stored in capitals and padded with blanks, unlike the heading, which keeps its
      // case.
      Fill(e.fieldName, sizeof e.fieldName, Upper(repeated ? Numbered(name, i + 1, true) : name), ' ');
      e.fieldNumber = int16_t(number + i);
      e.dictType = type->type;
      e.length = int16_t(length);
      e.offset = int16_t(offset + i * length);
      e.flags = flags;
      std::string h = repeated ? Numbered(heading, i + 1, false) : heading;
      // At most the size less one byte is copied into a zeroed entry, so a terminating zero
      // remains. A heading too long for the description is cut there.
      std::memcpy(e.description, h.data(), std::min<size_t>(h.size(), sizeof e.description - 1));
      std::memcpy(e.format, format.data(), format.size());
      e.assocOffset = int16_t(assoc);
      std::memcpy(e.heading, h.data(), std::min<size_t>(h.size(), sizeof e.heading - 1));
      t.entries.push_back(e);
    }
    t.end = offset + length * count;
  }

  std::string source_;
  std::vector<Table> tables_;
  bool open_ = false;
  int errors_ = 0;
};

// Returns the exit code, 0 or 1. The caller must pass only tables from a successful parse, as
// nothing is checked again here.
int Write(const std::vector<Table>& tables, const char* out) {
  nx::NxFileSpec file{};
  file.recordLength = kDictRecordSize;
  file.pageSize = 4096;
  file.keyCount = kKeyCount;
  int16_t st = NxCreate(out, &file, kKeys, sizeof kKeys, 1);
  if (st) {
    std::fprintf(stderr, "zorrc dictionary: cannot create %s (status %d)\n", out, st);
    return 1;
  }
  int16_t h = 0;
  st = NxOpen(&h, out, nx::kModeExclusive);
  // Remembered separately because st is overwritten by the inserts, and only a handle that was
  // opened may be closed.
  const bool opened = st == 0;
  for (const Table& t : tables)
    for (size_t i = 0; st == 0 && i < t.entries.size(); ++i) {
      Entry e = t.entries[i];
      // The first failure stops all further inserts, because the inner loop runs only while st is
      // 0; the outer loop then passes the remaining tables without effect.
      st = NxWrite(nx::kOpInsert, h, nullptr, &e, sizeof e);
    }
  if (opened) NxClose(h);
  if (st) {
    std::fprintf(stderr, "zorrc dictionary: cannot write %s (status %d)\n", out, st);
    // A partly filled dictionary is not left behind. The handle is closed above, before the file
    // is deleted.
    NxDelete(out);
    return 1;
  }
  return 0;
}

// Returns 2 for wrong arguments and 1 for a failure. The output path is not touched until the
// source has parsed without errors.
int CompileDictionary(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: zorrc dictionary SOURCE OUTPUT\n");
    return 2;
  }
  std::ifstream in(args[0]);
  if (!in) {
    std::fprintf(stderr, "zorrc dictionary: cannot read %s: %s\n", args[0].c_str(), std::strerror(errno));
    return 1;
  }
  Parser parser(args[0]);
  if (!parser.Parse(in)) return 1;
  return Write(parser.tables(), args[1].c_str());
}

// Initializing this constant makes the rc::Register call, so no code in this file calls
// CompileDictionary by name.
const bool kRegistered =
    rc::Register({"dictionary", "SOURCE OUTPUT   column dictionary into WZORCCOL.DB", &CompileDictionary});

}  // namespace
