/*
 * Checks the code and document number fields of a folder's data files against the byte forms they
 * must be stored in, and collects each field that breaks its form. StoredFormCheck lists the
 * folder and opens the dictionary once, then FileCheck takes each file in turn: the file name
 * gives the table name, CodeFields picks the fields to test from the dictionary, and the records
 * are stepped through one by one. Files are opened read-only. The first failing status ends the
 * run, and findings gathered until then stay in the caller's vector.
 */
#include "core/storedforms.h"

#include <cstdio>
#include <cstring>

#include "core/datafiles.h"
#include "core/dictionary.h"
#include "core/filehandle.h"
#include "core/lookupdict.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/dict_record.h"

namespace {

#pragma pack(push, 1)
// Packed so that the field number follows the table name without a gap, because the bytes are
// copied straight into the search key.
struct FieldKey {
  char table[kDictTableNameSize];
  int16_t field;
};
#pragma pack(pop)

enum class FieldForm { kCode, kZeroFilled, kDocNumber };

// A field the check looks at: where it lies, how wide its text is, and the
// form it is kept in.
struct CheckedField {
  std::string name;
  int16_t offset;
  // Counts the text bytes only. The form checks also read the byte at this index, so a field takes
  // up width + 1 bytes.
  int width;
  FieldForm form;
};

std::string Trimmed(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Recurring codes (and the recurring lines' first seven bytes, which the
// ledger lines' layout calls the journal) are kept with zeros after the
// text; a cash transaction's first seven bytes are zero.
bool ZeroFilled(const std::string& table, const std::string& field) {
  if (field == "RECURCODE") return true;
  return table == "GLRD" && field == "JOURNAL";
}

// A state in an address is a text, not a code that names a record; a user's
// sign-on name is kept as typed, the form the sign-on and the users' own
// files look it up by.
bool NamesNoRecord(const std::string& field) { return field == "STATE" || field == "SHIPSTATE" || field == "USERID"; }

// The documents' own numbers: headers, their lines and back orders.
bool IsDocNumberField(const TagDictRecord& e, const std::string& name) {
  return e.dictType == kDictText && name == "DOCNO";
}

// A text field counts as a code when the last nonblank character of its format is 'C'.
bool IsCodeField(const TagDictRecord& e) {
  if (e.dictType == kDictCode) return true;
  if (e.dictType != kDictText) return false;
  const size_t n = strnlen(e.format, sizeof e.format);
  size_t end = n;
  while (end > 0 && e.format[end - 1] == ' ') --end;
  return end > 0 && e.format[end - 1] == 'C';
}

// The format is copied into a buffer one byte longer so that it ends in a NUL even when it fills
// its field. The width leaves a byte for the terminator: a length of 11 with a picture 12 wide
// gives 10. A length of 0 gives -1, which CodeFields skips.
int WidthOf(const TagDictRecord& e) {
  char text[sizeof e.format + 1] = {};
  std::memcpy(text, e.format, sizeof e.format);
  PkPicture picture{};
  PkPictureParse(text, &picture);
  int width = picture.width;
  if (width > e.length - 1) width = e.length - 1;
  return width;
}

// The code fields of a table inside records of recordLength bytes.
int16_t CodeFields(int16_t dict, const char* table, int recordLength, std::vector<CheckedField>* out) {
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  FieldKey k;
  std::memcpy(k.table, table, kDictTableNameSize);
  // The lowest possible field number makes the first read land on the table's first entry.
  k.field = INT16_MIN;
  std::memcpy(key, &k, sizeof k);
  TagDictRecord e;
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, dict, key, &e, sizeof e);
  for (; st == 0; st = NxRead(nx::kOpGetNext, dict, key, &e, sizeof e)) {
    // The entries run on into the next table, so a different name ends the loop. The status is
    // still 0 then, and the function reports success.
    if (std::memcmp(e.tableName, table, kDictTableNameSize) != 0) break;
    // Fields reaching past the record are left out, which keeps the checks in FileCheck inside the
    // bytes of the record.
    if (e.offset < 0 || e.offset + e.length > recordLength) continue;
    const std::string name = Trimmed(e.fieldName, sizeof e.fieldName);
    const bool docNumber = IsDocNumberField(e, name);
    if (!docNumber && !IsCodeField(e)) continue;
    const int width = WidthOf(e);
    if (width <= 0 || NamesNoRecord(name)) continue;
    const FieldForm form = docNumber                                            ? FieldForm::kDocNumber
                           : ZeroFilled(Trimmed(table, kDictTableNameSize), name) ? FieldForm::kZeroFilled
                                                                                  : FieldForm::kCode;
    out->push_back({name, e.offset, width, form});
  }
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? int16_t(0) : st;
}

int RecordLength(int16_t handle) {
  uint8_t buf[8192];
  uint16_t got = 0;
  const int16_t st = NxStat(handle, buf, sizeof buf, &got);
  // A status of too small a buffer is accepted, because only the leading file specification is
  // needed; the byte count shows whether it arrived whole. With a result of 0, CodeFields finds no
  // field to check.
  if ((st != 0 && st != nx::kDataBufferLength) || got < sizeof(nx::NxFileSpec)) return 0;
  nx::NxFileSpec spec;
  std::memcpy(&spec, buf, sizeof spec);
  return uint16_t(spec.recordLength);
}

int16_t FolderFiles(const std::string& folder, std::vector<std::string>* names) {
  std::vector<char> buffer(16384);
  int32_t count = 0;
  int16_t st = NxListFiles(folder.c_str(), buffer.data(), int32_t(buffer.size()), &count);
  // The buffer grows fourfold from 16384 bytes until the list fits. Growth stops at 16777216
  // bytes, and a list that is still too long comes back as an error status.
  while (st == nx::kDataBufferLength && buffer.size() < (16u << 20)) {
    buffer.resize(buffer.size() * 4);
    st = NxListFiles(folder.c_str(), buffer.data(), int32_t(buffer.size()), &count);
  }
  if (st == nx::kFileNotFound) return 0;  // no database: no data files
  if (st != 0) return st;
  const char* at = buffer.data();
  for (int32_t i = 0; i < count; ++i) {
    names->emplace_back(at);
    // The names lie back to back, each ended by a NUL that has to be stepped over too.
    at += names->back().size() + 1;
  }
  return 0;
}

bool FormOk(const CheckedField& f, const char* bytes) {
  switch (f.form) {
    case FieldForm::kZeroFilled: return ZeroFilledFormOk(bytes, f.width);
    case FieldForm::kDocNumber: return DocNumberFormOk(bytes, f.width);
    case FieldForm::kCode: break;
  }
  return CodeStoredFormOk(bytes, f.width);
}

int16_t FileCheck(int16_t dict, const std::string& folder, const std::string& name,
                  std::vector<StoredFormFinding>* findings) {
  char table[kDictTableNameSize + 1];
  DictTableName(name.c_str(), table);
  if (table[0] == ' ') return 0;  // not one of this program's files
  FileHandle file;
  if (int st = file.OpenPath((folder + "/" + name).c_str(), nx::kModeReadOnly)) return int16_t(st);
  const int recordLength = RecordLength(file.get());
  std::vector<CheckedField> fields;
  if (int16_t st = CodeFields(dict, table, recordLength, &fields)) return st;
  if (fields.empty()) return 0;
  std::vector<char> record(size_t(recordLength) + 65536);
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  int32_t number = 0;
  int16_t st = NxRead(nx::kOpStepFirst, file.get(), key, record.data(), int32_t(record.size()));
  for (; st == 0; st = NxRead(nx::kOpStepNext, file.get(), key, record.data(), int32_t(record.size()))) {
    // Findings number records from 1 in step order, not by key.
    ++number;
    for (const CheckedField& f : fields) {
      const char* bytes = record.data() + f.offset;
      if (FormOk(f, bytes)) continue;
      // One byte more than the width is kept, so that a wrong byte in the terminator's place shows
      // in the finding.
      findings->push_back({name, number, f.name, f.offset, std::string(bytes, size_t(f.width) + 1)});
    }
  }
  return st == nx::kEndOfFile ? int16_t(0) : st;
}

}  // namespace

// A filled code has no NUL before its width, so short codes are padded with blanks. With width 4,
// "AB" and two blanks passes, while "AB" and two NULs fails. A leading blank or NUL is accepted
// only when the whole field repeats it.
bool CodeStoredFormOk(const char* bytes, int width) {
  if (bytes[width] != 0) return false;
  // Empty: all NULs, or all blanks as the dictionary's padding leaves it.
  if (bytes[0] == 0 || bytes[0] == ' ') {
    for (int i = 1; i < width; ++i)
      if (bytes[i] != bytes[0]) return false;
    return true;
  }
  for (int i = 1; i < width; ++i)
    if (bytes[i] == 0) return false;
  return true;
}

// A filled number must end in a nonblank character and hold no NUL. With width 4, two blanks and
// "42" passes, but "42" and two blanks fails. A mix of only blanks and NULs fails as well, since
// neither count reaches the width.
bool DocNumberFormOk(const char* bytes, int width) {
  if (bytes[width] != 0) return false;
  int nuls = 0, blanks = 0;
  for (int i = 0; i < width; ++i) {
    nuls += bytes[i] == 0;
    blanks += bytes[i] == ' ';
  }
  if (nuls == width || blanks == width) return true;  // empty
  return nuls == 0 && bytes[width - 1] != ' ';
}

// Text runs to the first NUL and only NULs may follow, up to and including the terminator. With
// width 4, "AB" and NULs passes; "AB", a NUL and "C" fails, and so does "AB" padded with blanks.
// An all-NUL field is empty and passes, an all-blank one does not.
bool ZeroFilledFormOk(const char* bytes, int width) {
  int n = 0;
  while (n <= width && bytes[n]) ++n;
  if (n > width) return false;
  for (int i = n + 1; i <= width; ++i)
    if (bytes[i] != 0) return false;
  return n == 0 || (bytes[0] != ' ' && bytes[n - 1] != ' ');
}

std::string StoredFormFindingText(const StoredFormFinding& f) {
  std::string out = f.file + " record " + std::to_string(f.record) + " " + f.field + " at " +
                    std::to_string(f.offset) + ": \"";
  // Taken as unsigned, so bytes from 0x80 up print as two hex digits instead of a sign-extended
  // number.
  for (unsigned char c : f.bytes) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += char(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, c == 0 ? "\\0" : "\\x%02x", c);
      out += hex;
    }
  }
  return out + "\"";
}

// The result tells only whether the check ran to its end: 0 can come with findings. They are
// appended, so entries already in the vector remain.
int StoredFormCheck(const std::string& folder, std::vector<StoredFormFinding>* findings) {
  std::vector<std::string> names;
  if (int16_t st = FolderFiles(folder, &names)) return st;
  FileHandle dict;
  if (int st = dict.Open(kFileDictionary, nx::kModeReadOnly)) return st;
  for (const std::string& name : names)
    if (int16_t st = FileCheck(dict.get(), folder, name, findings)) return st;
  return 0;
}
