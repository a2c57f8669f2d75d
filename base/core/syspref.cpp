/*
 * Holds the system preferences in two independent ways. SysPrefLoad copies part of the stored
 * record, or of the defaults when the read fails, into a shared byte cache that most of the free
 * functions answer from; before the first load the cache is all zeros and its flags read as no.
 * CGnrlPreferences keeps a record of its own, needs OpenTable or UseTable before a read can
 * succeed, and neither fills nor consults the cache.
 */
#include "core/syspref.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/prefread.h"
#include "nexdb/nexdb.h"

namespace {

constexpr int kSysJournalGroups = 8;  // General .. Physical Inventory

// Values go by position; entry 14 is a zero byte rather than a letter.
constexpr char kDefaultOptions[kSysOptionCount] = {'N', 'N', 'Y', 'Y', 'N', 'N', 'T', 'I', 'A', 'Y',
                                                    'Y', 'Y', 'N', 'N', 0,   'Y', 'N', 'C', 'N', 'N',
                                                    'N', 'K', 'N', 'N', 'N', 'Y', 'N', 'N'};
constexpr char kDefaultJournalFlags[kSysJournalFlags] = {'Y', 'N', 'Y', 'Y', 'Y', 'Y', 'Y'};
constexpr const char* kDefaultLinkFolders[5] = {"KYPWIN", "KYPOSWIN", "KYOEWIN", nullptr, "KYJC"};

// Index i here is byte kSysPrefCacheStart + i of the record.
unsigned char g_cache[kSysPrefCacheSize];
TagSystemPref g_record;

bool IsYes(unsigned char c) { return c == 'Y' || c == 'y' || c == 1; }

// An index outside the cache reads as 0, which IsYes takes as no.
unsigned char CacheAt(int i) { return i >= 0 && i < kSysPrefCacheSize ? g_cache[i] : 0; }

bool JournalFlag(int group, int flag) {
  if (group < 0 || group >= kSysJournalCount) return false;
  // Turns a place in the record into a cache index. The groups lie one after another, so flag 3 of
  // group 2 is 2 * kSysJournalFlags + 3 bytes after the first flag.
  return IsYes(CacheAt(offsetof(TagSystemPref, journalFlags) - kSysPrefCacheStart + kSysJournalFlags * group + flag));
}

}  // namespace

int SysPrefDefault(char* record) {
  if (!record) return 0;
  TagSystemPref pref{};
  std::memcpy(pref.key, kPrefKeySystem, sizeof pref.key);
  // The sibling programs sit beside this one: in the folder that holds the
  // program's folder, or at the root when that path leaves them no room.
  std::string beside = ProgramPath();
  while (beside.size() > 1 && beside.back() == '/') beside.pop_back();
  // A program path of /a/prog leaves /a/, and the first folder becomes /a/KYPWIN. Without a slash
  // nothing is left and the bare folder name is stored.
  const size_t slash = beside.find_last_of('/');
  beside = slash == std::string::npos ? std::string() : beside.substr(0, slash + 1);
  for (int k = 0; k < 5; ++k) {
    // The entry without a default keeps its zeroed, empty text.
    if (!kDefaultLinkFolders[k]) continue;
    std::string folder = beside + kDefaultLinkFolders[k];
    if (folder.size() >= sizeof pref.linkedFolders[k]) folder = std::string("/") + kDefaultLinkFolders[k];
    std::snprintf(pref.linkedFolders[k], sizeof pref.linkedFolders[k], "%s", folder.c_str());
  }
  std::memcpy(pref.options, kDefaultOptions, sizeof pref.options);
  for (int j = 0; j < kSysJournalGroups; ++j)
    std::memcpy(pref.journalFlags[j], kDefaultJournalFlags, sizeof pref.journalFlags[j]);
  std::memcpy(record, &pref, sizeof pref);
  return 0;
}

// A nonzero status still leaves usable defaults in the record and the cache, except when the file
// is missing and no handle was given: then both stay as they were.
int SysPrefLoad(int16_t handle, char* buffer) {
  char* record = buffer ? buffer : reinterpret_cast<char*>(&g_record);
  TagSystemPref read;
  // Reads into a local record first, so a failed read cannot leave the caller's buffer half
  // changed.
  int st = PrefRead(handle, &read);
  if (st == nx::kFileNotFound && handle == 0) return st;
  if (st == 0)
    std::memcpy(record, &read, sizeof read);
  else
    SysPrefDefault(record);
  std::memcpy(g_cache, record + kSysPrefCacheStart, kSysPrefCacheSize);
  return st;
}

bool SysPrefFlagIs(int i, char c) { return i >= 0 && i < kSysPrefCacheSize && g_cache[i] == static_cast<unsigned char>(c); }

bool SysPrefIsYes(int i) { return IsYes(CacheAt(i)); }

// Asks the file instead of the cache, so a change made by SysPrefSetChar is not seen here. When
// the read fails, without a report, the cache answers.
bool SysPrefStoredIsYes(int i) {
  TagSystemPref stored;
  PrefReadMode quiet;
  quiet.report = false;
  if (i < 0 || i >= kSysPrefCacheSize || PrefRead(0, &stored, quiet) != 0) return SysPrefIsYes(i);
  return IsYes(reinterpret_cast<const unsigned char*>(&stored)[kSysPrefCacheStart + i]);
}

// Two options are forced into their valid letters. At index 20 only a capital 'Y' counts, so 'y'
// or a byte of 1, which SysPrefIsYes accepts, comes back as 'N'.
char SysPrefGetChar(int i) {
  char c = static_cast<char>(CacheAt(i));
  if (i == kSysOptCostingMethod && c != 'A' && c != 'L' && c != 'S') return 'A';
  if (i == 20 && c != 'Y') return 'N';
  return c;
}

// Changes the cache alone; the next load that refills it overwrites the value. An index out of
// range is ignored, and the result is still 0.
int SysPrefSetChar(int i, char c) {
  if (i >= 0 && i < kSysPrefCacheSize) g_cache[i] = static_cast<unsigned char>(c);
  return 0;
}

bool SysPrefJrnlFlag0(int group) { return JournalFlag(group, 0); }
bool SysPrefJrnlFlag1(int group) { return JournalFlag(group, 1); }
bool SysPrefJrnlFlag2(int group) { return JournalFlag(group, 2); }
bool SysPrefJrnlFlag3(int group) { return JournalFlag(group, 3); }
bool SysPrefJrnlFlag6(int group) { return JournalFlag(group, 6); }

namespace ns_BASESYSP {

CGnrlPreferences::CGnrlPreferences() : result_(0), ledger_(0) { Init(); }

CGnrlPreferences::~CGnrlPreferences() = default;

void CGnrlPreferences::Init() {
  std::memset(&record_, 0, sizeof record_);
  std::memset(key_, 0, sizeof key_);
}

bool CGnrlPreferences::OpenTable() {
  if (file_.IsOpen()) return true;
  result_ = static_cast<int16_t>(file_.Open(kFileGnrl));
  return result_ == 0;
}

bool CGnrlPreferences::UseTable(int16_t handle) {
  file_ = FileHandle::Borrow(handle);
  return file_.IsOpen();
}

void CGnrlPreferences::Close() { file_.Close(); }

void CGnrlPreferences::SetKey() { SetKey(kPrefKeySystem); }

// Clearing first and copying at most one byte less than the size keeps the key NUL-ended. A null
// pointer leaves it all zeros.
void CGnrlPreferences::SetKey(const char* key) {
  std::memset(key_, 0, sizeof key_);
  if (key) std::memcpy(key_, key, std::min(std::strlen(key), sizeof key_ - 1));
}

// Sets the system key each time, replacing any key given to SetKey before.
bool CGnrlPreferences::Read() {
  SetKey();
  // Never opened here: the object reads only what OpenTable opened.
  result_ = file_.IsOpen() ? static_cast<int16_t>(PrefRead(file_.get(), key_, &record_, {.report = false}))
                           : nx::kFileNotOpen;
  return result_ == 0;
}

// Without a reread the answer comes from the last record read, or from zeros, meaning no. A failed
// reread also answers no. Only a capital 'Y' counts here, unlike in IsYes.
bool CGnrlPreferences::VoucherFlag(bool reread, int which) {
  if (reread && !Read()) return false;
  if (ledger_ < 0 || ledger_ >= kSysJournalCount) return false;
  return record_.voucherFlags[ledger_][which] == 'Y';
}

bool CGnrlPreferences::PrintLedgerVoucher(bool reread) { return VoucherFlag(reread, kSysVoucherPrint); }
bool CGnrlPreferences::PauseLedgerVoucher(bool reread) { return VoucherFlag(reread, kSysVoucherPause); }
bool CGnrlPreferences::PerPageLedgerVoucher(bool reread) { return VoucherFlag(reread, kSysVoucherPerPage); }

// The argument's type picks the overload: an int selects a ledger and rereads, a bool only says
// whether to reread. The ledger stays selected for later bool calls.
bool CGnrlPreferences::PrintLedgerVoucher(int ledger) {
  SetLedger(ledger);
  return PrintLedgerVoucher(true);
}
bool CGnrlPreferences::PauseLedgerVoucher(int ledger) {
  SetLedger(ledger);
  return PauseLedgerVoucher(true);
}
bool CGnrlPreferences::PerPageLedgerVoucher(int ledger) {
  SetLedger(ledger);
  return PerPageLedgerVoucher(true);
}

bool CGnrlPreferences::DeleteQuotes(bool reread) {
  if (reread && !Read()) return false;
  return record_.deleteQuotes == 'Y';
}

}  // namespace ns_BASESYSP
