/*
 * Fills a scratch folder with company data for tests. SetUp points the data paths and the shared
 * state at the folder; Create then makes the files a test needs, which has to happen before
 * records are inserted in them. Ordinary records go through a handle opened for each call,
 * preference records through PutPref under a 16-byte key. SystemOptions writes "0System" and then
 * loads it, and the report helpers search the failures captured since set-up.
 */
#include "company.h"

#include <cstdio>
#include <cstring>

#include "core/codekeys.h"
#include "core/syspref.h"
#include "core/users.h"
#include "panelkit/text.h"
#include "records/acctnumber.h"
#include "records/interfacepref_record.h"
#include "records/passwordspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "records/userwhse_record.h"

namespace company {

FileHandle Opened(int file, int16_t mode) {
  FileHandle h;
  EXPECT_EQ(h.Open(file, mode), 0) << FilePath(file);
  return h;
}

void OpenedFiles::Open(std::initializer_list<int> files, int16_t mode) {
  // Clearing first keeps owned_ and raw_ the same length; a failed open still adds an entry, so
  // index i matches the i-th file listed.
  Close();
  for (int file : files) {
    owned_.push_back(Opened(file, mode));
    raw_.push_back(owned_.back().get());
  }
}

void OpenedFiles::Close() {
  // The raw numbers go first, as they mean nothing once the handles owning them are gone.
  raw_.clear();
  owned_.clear();
}

void CompanyFolder::SetUp() {
  FolderTest::SetUp();
  // Paths come before FileCreate, which is given a file number and no folder. The base fixture's
  // TearDown puts both the paths and the shared state back.
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
  std::snprintf(SharedStateGet()->companyFolder, sizeof SharedStateGet()->companyFolder, "%s", dir_.c_str());
  ASSERT_EQ(FileCreate(kFileGnrl, 0, nullptr, nullptr, nullptr), 0);
}

void CompanyFolder::Create(std::initializer_list<int> files) {
  for (int n : files) {
    // Skipping existing files lets lists overlap across calls and leaves ZORGNRL, made in SetUp,
    // untouched.
    if (corefiles::DataFileExists(FilePath(n))) continue;
    ASSERT_EQ(FileCreate(n, 0, nullptr, nullptr, nullptr), 0) << n;
  }
}

void CompanyFolder::Insert(int file, const void* record, int size) {
  FileHandle h;
  ASSERT_EQ(h.Open(file), 0) << file;
  std::vector<char> copy(static_cast<const char*>(record), static_cast<const char*>(record) + size);
  ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, copy.data(), size), 0) << file;
}

void CompanyFolder::PutPref(const char* key, const void* record, int size) {
  std::vector<char> copy(static_cast<const char*>(record), static_cast<const char*>(record) + size);
  // The key argument overrides whatever the record holds in its first 16 bytes, so size must be at
  // least 16.
  std::memcpy(copy.data(), key, 16);
  gnrlfile::PutBytes(copy.data(), size);
}

void CompanyFolder::SystemOptions(std::initializer_list<std::pair<int, char>> options) {
  TagSystemPref pref{};
  // Starting from the defaults means options set by an earlier call are lost unless listed again.
  SysPrefDefault(reinterpret_cast<char*>(&pref));
  for (auto [option, value] : options) pref.options[option] = value;
  PutPref(kPrefKeySystem, &pref, sizeof pref);
  SysPrefLoad(0, nullptr);
}

void CompanyFolder::SystemPref(bool glOnLine, bool registerOnLine, char costing) {
  SystemOptions({{kSysOptGLOnLine, glOnLine ? 'Y' : 'N'},
                 {kSysOptCheckRegisterOnLine, registerOnLine ? 'Y' : 'N'},
                 {kSysOptCostingMethod, costing}});
}

void CompanyFolder::InterfaceAccounts(std::initializer_list<std::pair<int, const char*>> slots) {
  InterfacePref iface{};
  std::memcpy(iface.key, kPrefKeyInterface, sizeof iface.key);
  iface.departmentMode = 'N';
  for (const auto& [slot, account] : slots) AcctNumberPut(iface.accounts[slot], account);
  PutPref(kPrefKeyInterface, &iface, sizeof iface);
}

void CompanyFolder::EntryPrefs(const char* cash, const char* receivables, const char* payables) {
  InterfacePref iface{};
  std::memcpy(iface.key, kPrefKeyInterface, sizeof iface.key);
  iface.departmentMode = 'N';
  // An empty string leaves the account zeroed; the pointers are dereferenced, so null is not
  // accepted.
  if (*cash) PkTextPadCopy(iface.accounts[kIfaceCash], cash, 10);
  if (*receivables) PkTextPadCopy(iface.accounts[kIfaceReceivables], receivables, 10);
  if (*payables) PkTextPadCopy(iface.accounts[kIfacePayables], payables, 10);
  PutPref(kPrefKeyInterface, &iface, sizeof iface);
  TransInfoPref info{};
  std::memcpy(info.key, kPrefKeyTransInfo, sizeof info.key);
  PutPref(kPrefKeyTransInfo, &info, sizeof info);
  PasswordsPref passwords{};
  std::memcpy(passwords.key, kPrefKeyPasswords, sizeof passwords.key);
  PutPref(kPrefKeyPasswords, &passwords, sizeof passwords);
}

void CompanyFolder::Security(bool on) {
  TagSystemPref sys;
  // Reading the stored record first keeps the other options; it must already be on file.
  ASSERT_TRUE(Stored(kPrefKeySystem, &sys));
  sys.options[16] = on ? 'Y' : 'N';
  Put(sys);
}

void CompanyFolder::ReadRecord(int file, const void* key, int keySize, void* record, int size) {
  FileHandle h = Opened(file);
  char kb[256] = {};
  std::memcpy(kb, key, keySize);
  EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), kb, record, size), 0) << file;
}

void CompanyFolder::RewriteRecord(int file, const void* key, int keySize, const void* record, int size) {
  FileHandle h = Opened(file);
  char kb[256] = {};
  std::memcpy(kb, key, keySize);
  std::vector<char> was(static_cast<size_t>(size));
  // The update below passes no key, so this read is what selects the record; the bytes read are
  // then overwritten.
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), kb, was.data(), size), 0) << file;
  std::memcpy(was.data(), record, static_cast<size_t>(size));
  ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, was.data(), size), 0) << file;
}

// One record buffer serves the whole walk, so the callback must copy what it wants to keep, as All
// does. Any nonzero status ends the loop, the end of the file included.
void CompanyFolder::EachRecord(int file, int16_t keyPath, void* record, int size,
                               const std::function<void()>& each) {
  FileHandle h;
  const int st = h.Open(file);
  EXPECT_EQ(st, 0) << "file " << file;
  if (st != 0) return;
  NxSetDefaults(h.get(), keyPath, -1);
  char kb[256] = {};
  for (int16_t st = NxRead(nx::kOpGetFirst, h.get(), kb, record, size); st == 0;
       st = NxRead(nx::kOpGetNext, h.get(), kb, record, size))
    each();
}

void CompanyFolder::AddUser(const char* id, const char* password, std::initializer_list<int> rights,
                            bool restricted, const char* legacy) {
  UserRec rec{};
  std::strncpy(rec.userId, id, sizeof rec.userId - 1);
  for (char& c : rec.rights) c = static_cast<char>(PkCharToStored('N'));
  // Rights are numbered from 1: right 3 sets rights[2].
  for (int r : rights) rec.rights[r - 1] = static_cast<char>(PkCharToStored('Y'));
  rec.warehouseLimit = restricted ? 'Y' : 'N';
  if (legacy) {
    std::strncpy(rec.password, legacy, sizeof rec.password - 1);
    PkTextToStored(rec.password, sizeof rec.password);
  }
  Insert(kUserFile, rec);
  // The user must be on file before the password is set by id. A legacy value takes precedence,
  // and a null or empty password sets none.
  if (!legacy && password && *password) {
    ASSERT_EQ(UserPasswordSet(0, id, password), 0);
  }
}

bool CompanyFolder::ReadUser(const char* id, UserRec* rec) {
  FileHandle h;
  if (h.Open(kUserFile)) return false;
  char key[15] = {};
  std::strncpy(key, id, 14);
  return NxRead(nx::kOpGetEqual, h.get(), key, rec, sizeof *rec) == 0;
}

void CompanyFolder::AllowWarehouse(const char* id, const char* code) {
  UserWhseRow row{};
  std::strncpy(row.userId, id, sizeof row.userId - 1);
  WarehouseCodeForm(row.warehouseCode, code);
  Insert(kUserWarehouseFile, row);
}

void CompanyFolder::SignedOnAs(int level, const char* id) {
  SharedState* s = SharedStateGet();
  s->accessLevel = level;
  // Clearing the whole field leaves no tail of a longer earlier id; a null id leaves it empty.
  std::memset(s->userId, 0, sizeof s->userId);
  if (id) std::strncpy(s->userId, id, 14);
}

std::string CompanyFolder::UserIdNow() {
  return std::string(SharedStateGet()->userId, strnlen(SharedStateGet()->userId, 20));
}

bool CompanyFolder::ReportedOn(int status, const char* name) {
  for (const auto& r : corefiles::Reports())
    if (r.status == status && r.path.find(name) != std::string::npos) return true;
  return false;
}

std::string CompanyFolder::ReportedElsewhere(const char* name) {
  std::string out;
  for (const auto& r : corefiles::Reports())
    if (r.path.find(name) == std::string::npos) out += " status " + std::to_string(r.status) + " on " + r.path;
  return out;
}

// For a path without a slash, find_last_of returns npos and adding 1 wraps to 0, so the whole path
// is kept.
std::string CompanyFolder::ReportsNamed() {
  std::string out;
  for (const auto& r : corefiles::Reports())
    out += " status " + std::to_string(r.status) + " on " + r.path.substr(r.path.find_last_of('/') + 1);
  return out;
}

void CompanyFolder::AuditFileRemove() { ASSERT_EQ(NxDelete(FilePath(kAuditFile)), nx::kOk); }

}  // namespace company
