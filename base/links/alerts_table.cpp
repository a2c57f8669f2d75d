/*
 * Keeps the alert, rule, history and e-mail definition files through the Nx record calls, and one
 * small preferences file through plain POSIX calls. Each table class supplies a Def() entry
 * describing its file, and the shared base creates, opens and closes the file from it. A table
 * first needs a handle from Open, OpenNumberedCopy or SetHandle; a handle taken by SetHandle is
 * never closed here. A lookup runs BuildKey, which fills the key buffer and selects the key, then
 * reads into the table's record buffer; updates and deletes follow on the record just read.
 * Methods of one table share both buffers, so a later call overwrites what an earlier one left.
 */
#include "links/alerts_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/keypossaver.h"

namespace {

using nx::kKeyCaseInsensitive;
using nx::kKeyDuplicates;
using nx::kKeyModifiable;
using nx::kTypeAutoIncrement;
using nx::kTypeInteger;
using nx::kTypeString;
using nx::kTypeZString;

constexpr int16_t D = kKeyDuplicates;
constexpr int16_t M = kKeyModifiable;
constexpr int16_t NC = kKeyCaseInsensitive;

// Entries give key number, position counted from 1, length, flags and type. Segments of one key
// must stay adjacent, because GetFileSpec looks only at the next entry to see whether a key goes
// on. Key 1 lacks D, so the file holds one alert per pair of leading condition bytes and entity
// key; InsertOrUpdate relies on that refusal. Key 2 needs M because UpdateExisting may put another
// rule's name into a stored alert.
constexpr AlertsSegmentDef kAlertSegments[] = {
    {0, 1, 4, 0, kTypeAutoIncrement},                                                   // alert id
    {1, 261, 1, 0, kTypeString},      {1, 262, 1, 0, kTypeString},  {1, 265, 64, 0, kTypeString},
    {2, 5, 128, D | M, kTypeZString},                                                   // rule name
    {3, 262, 1, D, kTypeString},                                                        // entity type
    {4, 262, 1, D, kTypeString},      {4, 265, 11, D, kTypeString},
    {5, 262, 1, D, kTypeString},      {5, 265, 11, D, kTypeString},
    {6, 262, 1, D, kTypeString},      {6, 265, 11, D, kTypeString},
    {7, 262, 1, D, kTypeString},      {7, 265, 15, D, kTypeString},
    {8, 262, 1, D, kTypeString},      {8, 265, 11, D, kTypeString},
};
// Without D on key 0, two rules cannot have names that differ only in case.
constexpr AlertsSegmentDef kRuleSegments[] = {
    {0, 1, 128, NC | M, kTypeZString},
    {1, 133, 4, 0, kTypeAutoIncrement},
};
// Key 2 joins the alert id and the entry id, so that one alert's entries lie together in entry
// order for HistoryFirst and HistoryNext.
constexpr AlertsSegmentDef kHistorySegments[] = {
    {0, 1, 4, D, kTypeInteger},
    {1, 5, 4, 0, kTypeAutoIncrement},
    {2, 1, 4, D, kTypeInteger},
    {2, 5, 4, D, kTypeInteger},
};
// Key 0 accepts duplicate names, so the file itself does not refuse a second definition of the
// same name; EmailSave looks the name up first for that reason. Key 1 lacks M, so an update has to
// carry the stored id.
constexpr AlertsSegmentDef kEmailSegments[] = {
    {0, 1, 128, NC | D | M, kTypeZString},
    {1, 129, 4, 0, kTypeAutoIncrement},
};

template <size_t N>
constexpr int Count(const AlertsSegmentDef (&)[N]) {
  return int(N);
}

// The Def() methods pick their entry by index, so the order here is fixed. The number after the
// flags counts keys, not segments: the alert file has 16 segments but 9 keys, numbered 0 to 8.
const AlertsFileDef kDefs[] = {
    {kAlertsAlertFile, kAlertRecordSize, 0, 9, kAlertSegments, Count(kAlertSegments)},
    {kAlertsRuleFile, kAlertRuleRecordSize, 0, 2, kRuleSegments, Count(kRuleSegments)},
    {kAlertsHistoryFile, kAlertHistoryRecordSize, 0, 3, kHistorySegments, Count(kHistorySegments)},
    {kAlertsEmailFile, kAlertEmailFixedSize, nx::kFileVariableLength, 2, kEmailSegments, Count(kEmailSegments)},
};

std::string Join(const char* folder, const char* name) { return std::string(folder) + "/" + name; }

// Copies at most max characters of a text that may lack its NUL.
void CopyText(char* to, const char* from, size_t max) { std::memcpy(to, from, strnlen(from, max)); }

// The text may fill its field without a NUL, so it is copied into a string before strtod. Parsing
// stops at the first character that does not fit: "12x" gives 12, and an empty or non-numeric text
// gives 0.
double Number(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  return std::strtod(s.c_str(), nullptr);
}

// Conditions where a lower threshold is the stricter one (a balance below,
// a sale within so many days, ...).
bool LowerIsStricter(int32_t code) {
  // These are whole condition codes, all four bytes of them. A code not listed here is treated as
  // one where the higher threshold is stricter.
  switch (code) {
    case 65794:
    case 132360:
    case 262662:
    case 524808:
    case 852997:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- AlertsTable ----------------------------------------------------------

AlertsTable::~AlertsTable() {
  // The copy is held open exclusively, so it has to be closed before it can be deleted. copyPath_
  // is set only by OpenNumberedCopy; files opened in other ways stay on disk.
  Close();
  if (!copyPath_.empty()) NxDelete(copyPath_.c_str());
}

// Returns the size in bytes of the key array it filled, as NxCreate wants it, or 0 with keys
// untouched when maxSegments is too small. The caller's array needs room for every segment, not
// just one entry per key.
int AlertsTable::GetFileSpec(nx::NxFileSpec* spec, nx::NxKeySpec* keys, int maxSegments) const {
  const AlertsFileDef& def = Def();
  *spec = {};
  spec->recordLength = def.recordLength;
  spec->pageSize = kAlertsPageSize;
  spec->keyCount = def.keyCount;
  spec->flags = def.flags;
  if (def.segmentCount > maxSegments) return 0;
  for (int i = 0; i < def.segmentCount; ++i) {
    const AlertsSegmentDef& s = def.segments[i];
    // Every segment but the last of its key is marked as continued. For key 1 of the alert file
    // the first two segments get kKeySegmented and the third does not.
    const bool more = i + 1 < def.segmentCount && def.segments[i + 1].key == s.key;
    keys[i] = {};
    keys[i].position = s.position;
    keys[i].length = s.length;
    keys[i].flags = int16_t(s.flags | nx::kKeyExtendedType | (more ? nx::kKeySegmented : 0));
    keys[i].type = s.type;
  }
  return def.segmentCount * int(sizeof(nx::NxKeySpec));
}

void AlertsTable::GetFileName(char* buffer, size_t size) const {
  if (buffer == nullptr || size == 0) return;
  std::snprintf(buffer, size, "%s", Def().name);
}

int16_t AlertsTable::Open(const char* folder, bool createIfMissing) {
  // A table that already has a handle reports success without looking at folder; call Close first
  // to move to another folder.
  if (handle_ != 0) return nx::kOk;
  char name[64];
  GetFileName(name, sizeof name);
  const std::string path = Join(folder, name);
  int16_t h = 0;
  int16_t st = NxOpen(&h, path.c_str(), nx::kModeNormal);
  if (st == nx::kFileNotFound && createIfMissing) {
    st = Create(path.c_str());
    if (st == nx::kOk) st = NxOpen(&h, path.c_str(), nx::kModeNormal);
  }
  if (st == nx::kOk) {
    handle_ = h;
    owned_ = true;
  }
  return st;
}

int16_t AlertsTable::Close() {
  int16_t st = nx::kOk;
  // Only an owned handle is closed; a lent one is merely forgotten. The members are cleared even
  // when NxClose fails, so the returned status is the only trace of the failure.
  if (handle_ > 0 && owned_) st = NxClose(handle_);
  handle_ = 0;
  owned_ = false;
  return st;
}

int16_t AlertsTable::Create(const char* path) {
  nx::NxFileSpec spec{};
  nx::NxKeySpec keys[kAlertsMaxSegments]{};
  const int bytes = GetFileSpec(&spec, keys, kAlertsMaxSegments);
  return NxCreate(path, &spec, keys, int16_t(bytes));
}

// Tries the numbers from 1 upwards, the name ending in .001, .002 and so on, until one can be
// created and opened exclusively. Any failure moves on to the next number, and when none works the
// status of the last attempt is returned.
int16_t AlertsTable::OpenNumberedCopy(const char* folder) {
  int16_t st = nx::kFileNotFound;
  for (int n = 1; n <= kAlertsNumberedCopies; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s.%03d", kAlertsCopyName, n);
    const std::string path = Join(folder, name);
    st = NxExists(path.c_str());
    if (st == nx::kOk) {
      // Only a copy whose owner is gone can be had exclusively: it is
      // replaced. One that is held is someone's working copy.
      int16_t probe = 0;
      st = NxOpen(&probe, path.c_str(), nx::kModeExclusive);
      if (st != nx::kOk) continue;
      NxClose(probe);
      st = NxDelete(path.c_str());
      if (st != nx::kOk) continue;
    } else if (st != nx::kFileNotFound) {
      continue;
    }
    st = Create(path.c_str());  // 59 when another process took the name first
    if (st != nx::kOk) continue;
    int16_t h = 0;
    st = NxOpen(&h, path.c_str(), nx::kModeExclusive);
    if (st != nx::kOk) continue;
    // The present handle is given up only now that the new copy is open, so a search that fails on
    // every number leaves the table as it was.
    Close();
    if (!copyPath_.empty()) NxDelete(copyPath_.c_str());  // an earlier copy of this table
    handle_ = h;
    owned_ = true;
    copyPath_ = path;
    return st;
  }
  return st;
}

// Takes a handle that stays the caller's: an owned one held before is closed, and the new one is
// marked as not owned, so that neither Close nor the destructor closes it.
void AlertsTable::SetHandle(int16_t handle) {
  Close();
  handle_ = handle;
  owned_ = false;
}

void AlertsTable::ClearHandle() {
  if (owned_) {
    Close();
    return;
  }
  handle_ = 0;
}

// Lays the fields one after another in key_, one pointer per segment in key order. The segment
// layout comes from the open file, not from the tables above. For key 1 of the alert file the
// lengths 1, 1 and 64 put the fields at 0, 1 and 2, 66 bytes in all. Too few fields are refused;
// extra ones are ignored.
int16_t AlertsTable::BuildKey(int16_t keyNumber, std::initializer_list<const void*> fields) {
  nx::NxKeySpec segs[kAlertsMaxSegments]{};
  int16_t count = 0;
  int16_t st = NxKeyDef(handle_, segs, keyNumber, &count);
  if (st != nx::kOk) return st;
  if (count == 0) return nx::kInvalidKeyNumber;
  if (int(fields.size()) < count) return nx::kInvalidOperation;
  // The zeros pad texts shorter than their segment and stand in for fields passed as null.
  std::memset(key_, 0, sizeof key_);
  int at = 0;
  const void* const* field = fields.begin();
  for (int i = 0; i < count; ++i, ++field) {
    const nx::NxKeySpec& s = segs[i];
    if (at + s.length > kAlertsKeyBufferSize) return nx::kKeyBufferTooShort;
    const bool text = (s.flags & nx::kKeyExtendedType) && s.type == kTypeZString;
    if (*field != nullptr) {
      // Only a zero-terminated text may be shorter than its segment. For other types the full
      // segment length is read from the pointer, so the caller's field must be at least that long.
      const size_t n = text ? strnlen(static_cast<const char*>(*field), size_t(s.length)) : size_t(s.length);
      std::memcpy(key_ + at, *field, n);
    }
    at += s.length;
  }
  // NxRead is given no key number, so this call is what makes the following reads use this key.
  return NxSetDefaults(handle_, keyNumber, -1);
}

int16_t AlertsTable::Read(int16_t op, void* data, int32_t length) { return NxRead(op, handle_, key_, data, length); }

int16_t AlertsTable::Write(int16_t op, void* data, int32_t length, bool withKey) {
  return NxWrite(op, handle_, withKey ? key_ : nullptr, data, length);
}

int16_t AlertsTable::GetEqual(void* data, int32_t length) { return Read(nx::kOpGetEqual, data, length); }
int16_t AlertsTable::GetGreaterOrEqual(void* data, int32_t length) {
  return Read(nx::kOpGetGreaterOrEqual, data, length);
}
int16_t AlertsTable::GetFirst(void* data, int32_t length) { return Read(nx::kOpGetFirst, data, length); }
int16_t AlertsTable::GetNext(void* data, int32_t length) { return Read(nx::kOpGetNext, data, length); }
int16_t AlertsTable::Insert(void* data, int32_t length) { return Write(nx::kOpInsert, data, length); }
int16_t AlertsTable::Update(void* data, int32_t length) { return Write(nx::kOpUpdate, data, length); }
int16_t AlertsTable::Delete(void* data, int32_t length) {
  // Without data no key buffer is passed either.
  return Write(nx::kOpDelete, data, length, data != nullptr);
}
int32_t AlertsTable::RecordCount() const { return NxRecordCount(handle_); }

// ---- Alerts -----------------------------------------------------------------

const AlertsFileDef& AlertsAlertTable::Def() const { return kDefs[0]; }

// Unlike InsertOrUpdate, this hands a duplicate key status back to the caller and leaves the
// stored alert alone.
int16_t AlertsAlertTable::AlertInsert(AlertRec* rec) {
  std::optional<KeyPosSaver> saver;
  if (Lent()) saver.emplace(Handle());
  // A cleared id lets the auto-increment key assign the number.
  rec->alertId = 0;
  return Insert(rec, sizeof *rec);
}

int16_t AlertsAlertTable::AlertWrite(const AlertRuleRec& rule, const void* entityKey, const AlertAcctBlock& block) {
  return AlertWriteData(rule, entityKey, &block, sizeof block);
}
int16_t AlertsAlertTable::AlertWrite(const AlertRuleRec& rule, const void* entityKey, const AlertCustBlock& block) {
  return AlertWriteData(rule, entityKey, &block, sizeof block);
}
int16_t AlertsAlertTable::AlertWrite(const AlertRuleRec& rule, const void* entityKey, const AlertVendBlock& block) {
  return AlertWriteData(rule, entityKey, &block, sizeof block);
}
int16_t AlertsAlertTable::AlertWrite(const AlertRuleRec& rule, const void* entityKey, const AlertProdBlock& block) {
  return AlertWriteData(rule, entityKey, &block, sizeof block);
}

int16_t AlertsAlertTable::AlertWriteData(const AlertRuleRec& rule, const void* entityKey, const void* data,
                                         size_t size) {
  // Refused rather than cut, since a shortened block could not be read back as its structure.
  if (size > size_t(kAlertDataSize)) return nx::kDataBufferLength;
  AlertRec rec{};
  // The record starts zeroed and at most size - 1 characters are copied, so name and threshold
  // always end in a NUL.
  CopyText(rec.ruleName, rule.name, kAlertNameSize - 1);
  CopyText(rec.threshold, rule.threshold, kAlertThresholdSize - 1);
  const int32_t code = rule.condition;
  std::memcpy(rec.condition, &code, sizeof rec.condition);
  // Copies the full key size whatever the entity, so entityKey must point to at least
  // kAlertEntityKeySize readable bytes.
  if (entityKey != nullptr) std::memcpy(rec.entityKey, entityKey, kAlertEntityKeySize);
  if (data != nullptr) std::memcpy(rec.data, data, size);
  return InsertOrUpdate(&rec);
}

int16_t AlertsAlertTable::InsertOrUpdate(AlertRec* rec) {
  std::optional<KeyPosSaver> saver;
  // The saver lives until the return and so spans both the insert and a following update. That is
  // why UpdateExisting is called below and not AlertUpdateExisting, which would set up a second
  // one.
  if (Lent()) saver.emplace(Handle());
  rec->alertId = 0;
  int16_t st = Insert(rec, sizeof *rec);
  if (st == nx::kDuplicateKey) st = UpdateExisting(*rec);
  return st;
}

int16_t AlertsAlertTable::AlertUpdateExisting(const AlertRec& rec) {
  std::optional<KeyPosSaver> saver;
  if (Lent()) saver.emplace(Handle());
  return UpdateExisting(rec);
}

// Merges rec into the stored alert with the same key 1. A stricter rule for the same condition
// takes the alert over; the same rule refreshes its data; another rule that is not stricter
// changes nothing and still gets kOk. With a code where higher is stricter, a stored threshold of
// 1000 yields to 5000, but a stored 5000 stays when another rule brings 1000. The alert keeps its
// id in each case.
int16_t AlertsAlertTable::UpdateExisting(const AlertRec& rec) {
  int16_t st = BuildKey(1, {&rec.condition[0], &rec.condition[1], rec.entityKey});
  if (st != nx::kOk) return st;
  std::memset(&rec_, 0, sizeof rec_);
  st = GetEqual(&rec_, sizeof rec_);
  // Nothing to update counts as success; no alert is inserted here.
  if (st == nx::kKeyNotFound) return nx::kOk;
  if (st != nx::kOk) return st;
  // Key 1 covers just the first two condition bytes, so the record found may differ in the other
  // two. Thresholds are compared only when all four agree.
  if (std::memcmp(rec.condition, rec_.condition, sizeof rec.condition) == 0 && AlertMoreSevere(rec, rec_)) {
    std::memcpy(rec_.ruleName, rec.ruleName, sizeof rec_.ruleName);
    std::memcpy(rec_.threshold, rec.threshold, sizeof rec_.threshold);
  }
  // After a takeover the names are equal, so this lets through the new owner as well as a rule
  // meeting its own alert again.
  if (std::strncmp(rec_.ruleName, rec.ruleName, sizeof rec_.ruleName) != 0) return nx::kOk;
  std::memcpy(rec_.data, rec.data, sizeof rec_.data);
  rec_.carried = rec.carried;
  return Update(&rec_, sizeof rec_);
}

bool AlertsAlertTable::AlertMoreSevere(const AlertRec& newer, const AlertRec& existing) {
  if (std::memcmp(newer.condition, existing.condition, sizeof newer.condition) != 0) return false;
  int32_t code = 0;
  std::memcpy(&code, newer.condition, sizeof code);
  const double a = Number(newer.threshold, sizeof newer.threshold);
  const double b = Number(existing.threshold, sizeof existing.threshold);
  // Equal thresholds are not more severe, so the rule that wrote the alert first keeps it.
  return LowerIsStricter(code) ? a < b : a > b;
}

// ---- Rules and history ------------------------------------------------------

const AlertsFileDef& AlertsRuleTable::Def() const { return kDefs[1]; }

// Inserts rec through the table's buffer with its id (the int32 at
// idOffset) cleared, and gives the record back with the id the file gave it.
template <typename Rec>
int16_t InsertWithNewId(AlertsTable* table, Rec* buffer, size_t idOffset, Rec* rec) {
  *buffer = *rec;
  std::memset(reinterpret_cast<char*>(buffer) + idOffset, 0, sizeof(int32_t));
  const int16_t st = table->Insert(buffer, sizeof *buffer);
  // The insert worked on the table's buffer, so after a failure the caller's record is unchanged.
  if (st == nx::kOk) *rec = *buffer;
  return st;
}

int16_t AlertsRuleTable::RuleInsert(AlertRuleRec* rec) {
  return InsertWithNewId(this, &rec_, offsetof(AlertRuleRec, ruleId), rec);
}

const AlertsFileDef& AlertsHistoryTable::Def() const { return kDefs[2]; }

int16_t AlertsHistoryTable::HistoryInsert(AlertHistoryRec* rec) {
  return InsertWithNewId(this, &rec_, offsetof(AlertHistoryRec, entryId), rec);
}

// Starts at the lowest entry id of the alert. With entries for alerts 5 and 9 only, asking for 7
// lands on an entry of 9, which Check turns into kEndOfFile.
int16_t AlertsHistoryTable::HistoryFirst(int32_t alertId, AlertHistoryRec* out) {
  const int32_t first = 0;
  int16_t st = BuildKey(2, {&alertId, &first});
  if (st != nx::kOk) return st;
  return Check(GetGreaterOrEqual(&rec_, sizeof rec_), alertId, out);
}

// Continues from the table's current position, so it must follow HistoryFirst or HistoryNext for
// the same alert, with no other read on this handle in between.
int16_t AlertsHistoryTable::HistoryNext(int32_t alertId, AlertHistoryRec* out) {
  return Check(GetNext(&rec_, sizeof rec_), alertId, out);
}

int16_t AlertsHistoryTable::Check(int16_t status, int32_t alertId, AlertHistoryRec* out) {
  if (status != nx::kOk) return status;
  if (rec_.alertId != alertId) return nx::kEndOfFile;
  if (out != nullptr) *out = rec_;
  return nx::kOk;
}

// ---- E-mail definitions -----------------------------------------------------

namespace {

struct EmailText {
  size_t offset;  // in the unpacked entry
  size_t width;
};
// Packing and unpacking both walk this table, so its order decides which textOffset belongs to
// which text.
constexpr EmailText kEmailTexts[kAlertEmailTexts] = {
    {offsetof(AlertEmailEntry, text1), sizeof AlertEmailEntry::text1},
    {offsetof(AlertEmailEntry, text2), sizeof AlertEmailEntry::text2},
    {offsetof(AlertEmailEntry, text3), sizeof AlertEmailEntry::text3},
    {offsetof(AlertEmailEntry, text4), sizeof AlertEmailEntry::text4},
    {offsetof(AlertEmailEntry, text5), sizeof AlertEmailEntry::text5},
    {offsetof(AlertEmailEntry, text6), sizeof AlertEmailEntry::text6},
};

}  // namespace

const AlertsFileDef& AlertsEmailTable::Def() const { return kDefs[3]; }

// Stores the texts back to back, each with its NUL, and records where each begins. Texts "ab", ""
// and "cde" get offsets 0, 3 and 4, and the next would start at 8. If they do not fit the area,
// rec is cleared and the length set to 0. The id is left 0 for EmailSave to fill.
int16_t AlertsEmailTable::EmailPack(const AlertEmailEntry& entry, AlertEmailRec* rec, int32_t* length) {
  std::memset(rec, 0, sizeof *rec);
  CopyText(rec->fixed.name, entry.name, kAlertNameSize);
  rec->fixed.flag1 = entry.flag1;
  rec->fixed.flag2 = entry.flag2;
  const char* base = reinterpret_cast<const char*>(&entry);
  size_t used = 0;
  for (int i = 0; i < kAlertEmailTexts; ++i) {
    const char* text = base + kEmailTexts[i].offset;
    const size_t n = strnlen(text, kEmailTexts[i].width);
    // The extra byte is the text's NUL, which the cleared record already supplies.
    if (used + n + 1 > size_t(kAlertEmailTextAreaSize)) {
      std::memset(rec, 0, sizeof *rec);
      if (length) *length = 0;
      return nx::kDataBufferLength;
    }
    rec->fixed.textOffset[i] = int16_t(used);
    std::memcpy(rec->text + used, text, n);
    used += n + 1;
  }
  rec->fixed.textLength = int16_t(used);
  if (length) *length = int32_t(kAlertEmailFixedSize + used);
  return nx::kOk;
}

void AlertsEmailTable::EmailUnpack(const AlertEmailRec& rec, int32_t length, AlertEmailEntry* out) {
  std::memset(out, 0, sizeof *out);
  CopyText(out->name, rec.fixed.name, kAlertNameSize);
  out->flag1 = rec.fixed.flag1;
  out->flag2 = rec.fixed.flag2;
  // The area is what the record holds, whatever its length field says.
  int32_t area = length - kAlertEmailFixedSize;
  // The smallest of the three limits wins. A record shorter than its fixed part gives a negative
  // area, and then every text stays empty.
  if (area > rec.fixed.textLength) area = rec.fixed.textLength;
  if (area > kAlertEmailTextAreaSize) area = kAlertEmailTextAreaSize;
  char* base = reinterpret_cast<char*>(out);
  for (int i = 0; i < kAlertEmailTexts; ++i) {
    // The first text is taken from the start of the area whatever its stored offset says; an
    // offset outside the area leaves that text empty.
    const int32_t at = i == 0 ? 0 : rec.fixed.textOffset[i];
    if (at < 0 || at >= area) continue;
    // A text without a NUL ends at the area's end or at its field's width, whichever comes first.
    // With an area of 8 and an offset of 4, at most 4 bytes are read.
    size_t max = size_t(area - at);
    if (max > kEmailTexts[i].width) max = kEmailTexts[i].width;
    std::memcpy(base + kEmailTexts[i].offset, rec.text + at, strnlen(rec.text + at, max));
  }
}

int16_t AlertsEmailTable::EmailRead(const char* name, AlertEmailEntry* out) {
  int16_t st = BuildKey(0, {name});
  if (st != nx::kOk) return st;
  std::memset(&rec_, 0, sizeof rec_);
  st = GetEqual(&rec_, kAlertEmailMaxRecordSize);
  // The length belongs to the last record call, so it is fetched before anything else uses the
  // handle. With out null the method only finds the record and leaves it in rec_.
  if (st == nx::kOk && out != nullptr) EmailUnpack(rec_, NxLastLength(Handle()), out);
  return st;
}

// Replaces the definition of that name or adds a new one. The name key ignores case, so saving
// "Daily" overwrites an entry stored as "DAILY".
int16_t AlertsEmailTable::EmailSave(const AlertEmailEntry& entry) {
  AlertEmailRec packed;
  int32_t length = 0;
  int16_t st = EmailPack(entry, &packed, &length);
  if (st != nx::kOk) return st;
  st = EmailRead(packed.fixed.name, nullptr);
  if (st == nx::kOk) {
    // The stored id is carried over because its key is not modifiable. The update then applies to
    // the record EmailRead has just found.
    packed.fixed.emailId = rec_.fixed.emailId;
    return Update(&packed, length);
  }
  if (st != nx::kKeyNotFound) return st;
  packed.fixed.emailId = 0;
  return Insert(&packed, length);
}

int16_t AlertsEmailTable::EmailDelete(const char* name) {
  int16_t st = EmailRead(name, nullptr);
  // Deleting a name that does not exist counts as success.
  if (st == nx::kKeyNotFound) return nx::kOk;
  if (st != nx::kOk) return st;
  return Delete(&rec_, NxLastLength(Handle()));
}

// ---- Preferences ------------------------------------------------------------

AlertsPrefsFile::AlertsPrefsFile(const char* folder) : folder_(folder ? folder : "") {
  if (folder_.size() > 259) folder_.resize(259);
}

std::string AlertsPrefsFile::Path() const { return Join(folder_.c_str(), kAlertsPrefsFile); }

// Fills buffer, which must hold kAlertsPrefsSize bytes. A missing or empty file gives zeros and
// true; a read error or a file that is too short gives zeros and false, so half-read preferences
// never reach the caller. Of a longer file only the first kAlertsPrefsSize bytes are used.
bool AlertsPrefsFile::PrefsRead(uint8_t* buffer) {
  std::memset(buffer, 0, kAlertsPrefsSize);
  const std::string path = Path();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return false;
    // A missing file is made empty, as the alerts program expects to find it.
    const int made = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0) close(made);
    return true;
  }
  size_t got = 0;
  bool ok = true;
  while (got < size_t(kAlertsPrefsSize)) {
    const ssize_t n = read(fd, buffer + got, kAlertsPrefsSize - got);
    // An interrupted read is simply repeated; short reads add up until the buffer is full or the
    // file ends.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  if (ok && (got == 0 || got == size_t(kAlertsPrefsSize))) return true;
  std::memset(buffer, 0, kAlertsPrefsSize);
  return false;
}

// Writes a temporary file beside the real one and renames it into place, so a reader finds either
// the old preferences or the complete new ones. Both names share a folder because rename cannot
// cross file systems.
bool AlertsPrefsFile::PrefsWrite(const uint8_t* buffer) {
  const std::string path = Path();
  std::string work = path + ".XXXXXX";
  const int fd = mkstemp(work.data());
  if (fd < 0) return false;
  size_t put = 0;
  while (put < size_t(kAlertsPrefsSize)) {
    const ssize_t n = write(fd, buffer + put, kAlertsPrefsSize - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    put += size_t(n);
  }
  // The data is forced to disk before the rename, so the final name is not given to contents still
  // waiting to be written.
  bool ok = put == size_t(kAlertsPrefsSize) && fsync(fd) == 0;
  // close comes first in the expression so that it runs even when an earlier step failed.
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(work.c_str(), path.c_str()) == 0;
  if (!ok) unlink(work.c_str());
  return ok;
}
