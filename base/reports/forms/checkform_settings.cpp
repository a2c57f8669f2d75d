/*
 * Decides how the checks of a bank account print: normal, OCR or custom, with comments or without,
 * and on which form. Each question first looks for the account's entry in the account map and
 * falls back on the company's settings in the general file. Answers are worked out again on each
 * call and overwrite kind_, comments_ and checkForm_, so SetAccount has to come before the first
 * question. AcctMapFile opens, reads and creates the map file.
 */
#include "reports/forms/checkform_settings.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/prefread.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/formatpref_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"

namespace {

constexpr int kCheckType = 17;     // the check's settings entry and form slot
constexpr int kOpenFailure = -100;  // the operation open failures are shown with
constexpr int kAccountChars = 10;

// Stops at a terminator or at the size, so an empty field and one padded with blanks both count as
// blank.
bool Blank(const char* text, size_t size) {
  for (size_t i = 0; i < size && text[i]; ++i)
    if (text[i] != ' ') return false;
  return true;
}

// Any letter other than the custom and OCR ones, a blank included, means normal.
uint8_t KindOf(char letter) {
  using ns_BASECHKFORM::CBaseChkForm;
  return letter == kAcctMapCustom ? CBaseChkForm::kCustom
         : letter == kAcctMapOcr  ? CBaseChkForm::kOcr
                                  : CBaseChkForm::kNormal;
}

}  // namespace

// ---- The account map ----------------------------------------------------------------

AcctMapFile::AcctMapFile() = default;

AcctMapFile::~AcctMapFile() {
  if (open_) Close();
}

// Blanks behind the data folder have to go before the separator is added, or they would end up
// inside the path.
void AcctMapFile::BuildPath() {
  char folder[260] = {};
  PkTextFromField(folder, DataPath() ? DataPath() : "", sizeof folder - 1);
  std::string trimmed = folder;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  std::snprintf(folder, sizeof folder, "%s", trimmed.c_str());
  PkPathEnsureSeparator(folder, sizeof folder);
  std::snprintf(path_, sizeof path_, "%s%s", folder, fileName_);
}

bool AcctMapFile::CreateIfMissing() {
  if (!path_[0]) BuildPath();
  std::error_code ec;
  // With the error code, a failed look at the disk does not throw but counts as not found, and
  // FileExists is asked next.
  if (std::filesystem::exists(path_, ec) || FileExists(nullptr, kAccountMapFile)) return true;
  // FileCreate shows its own failure.
  return FileCreate(kAccountMapFile, 0, nullptr, nullptr, nullptr) == 0;
}

// Opening twice is harmless to the caller: the second call keeps the handle it has. A failure is
// shown here, so callers just return.
bool AcctMapFile::Open() {
  if (open_) return true;
  if (!path_[0]) BuildPath();
  int16_t handle = 0;
  const int16_t st = NxOpen(&handle, path_, nx::kModeNormal);
  if (st != 0) {
    MsgDbError(st, 1, kOpenFailure, kAccountMapFile, 0);
    return false;
  }
  handle_ = handle;
  open_ = true;
  return true;
}

void AcctMapFile::Close() {
  if (open_) NxClose(handle_);
  handle_ = -1;
  open_ = false;
}

// A handle with its top bit set, such as -1, makes the method use its own file; any other is read
// as given and left open. `record` changes only when an entry is found, while `status` keeps the
// result of the last read.
bool AcctMapFile::ReadByAccount(const char* account, int16_t handle) {
  const bool own = (handle & 0x8000) != 0;
  const bool wasOpen = open_;
  if (own) {
    if (!Open()) return false;
    handle = handle_;
  }
  // Entries hold the number without the blanks a chart record pads it with.
  char key[nx::kMaxKeyLength] = {};
  // "1010" padded to ten characters gives a key of four characters with zeros behind.
  size_t n = strnlen(account ? account : "", kAccountChars);
  while (n > 0 && account[n - 1] == ' ') --n;
  if (n) std::memcpy(key, account, n);
  NxSetDefaults(handle, kAcctMapKeyAccount, -1);
  TagAcctMap found{};
  status = NxRead(nx::kOpGetEqual, handle, key, &found, sizeof found);
  if (status == 0) record = found;
  // Closes only what this call opened, so a file the caller opened earlier stays open.
  if (own && !wasOpen) Close();
  return status == 0;
}

// ---- The check form of a bank account -------------------------------------------------

namespace ns_BASECHKFORM {

const char* const CBaseChkForm::m_scDefChkName = "DEFCHECK";

CBaseChkForm::CBaseChkForm() { InitStruct(); }

CBaseChkForm::~CBaseChkForm() {
  if (open_) Close();
}

void CBaseChkForm::InitStruct() {
  std::snprintf(checkForm_, sizeof checkForm_, "%s", m_scDefChkName);
  kind_ = kNormal;
}

bool CBaseChkForm::Open() {
  if (open_) return true;
  int16_t handle = 0;
  // The status is kept in openStatus_ as well as shown.
  openStatus_ = NxOpen(&handle, FilePath(kFileGnrl), nx::kModeNormal);
  if (openStatus_ != 0) {
    MsgDbError(openStatus_, 1, kOpenFailure, kFileGnrl, 0);
    return false;
  }
  gnrl_ = handle;
  open_ = 1;
  return true;
}

void CBaseChkForm::Close() {
  if (open_) NxClose(gnrl_);
  gnrl_ = -1;
  open_ = 0;
}

// Takes the company's settings for checks from the general file, which must be open. On failure
// kind_ and comments_ keep their values.
bool CBaseChkForm::UpdateType() {
  if (!open_) return false;
  TransInfoPref info{};
  if (PrefRead(gnrl_, &info) != 0) return false;
  kind_ = KindOf(info.entries[kCheckType].checkKind);
  comments_ = info.entries[kCheckType].checkOption == 'Y' ? 1 : 0;
  return true;
}

// Loads the account's own settings and says whether they apply. All tests come before the first
// assignment, so an entry that is passed over leaves kind, form and comments as they were.
bool CBaseChkForm::AcctSettingsExist() {
  found_ = 0;
  if (Blank(account_, sizeof account_)) return false;
  AcctMapFile map;
  if (!map.ReadByAccount(account_)) return false;
  // A normal or OCR entry applies as it stands; a custom one only when it
  // names its form, else the company's way holds.
  const uint8_t kind = KindOf(map.record.kind);
  if (kind == kCustom && Blank(map.record.formName, sizeof map.record.formName)) return false;
  kind_ = kind;
  std::memset(checkForm_, 0, sizeof checkForm_);
  std::memcpy(checkForm_, map.record.formName, strnlen(map.record.formName, sizeof map.record.formName));
  comments_ = map.record.comments == 'Y' ? 1 : 0;
  found_ = 1;
  return true;
}

// With `comments` set the kind is ignored. When the company's settings cannot be read every
// question answers false, so a false IsNormal does not prove that the check is custom or OCR.
bool CBaseChkForm::Answer(Kind kind, bool comments) {
  auto answer = [&] { return comments ? comments_ != 0 : kind_ == kind; };
  if (AcctSettingsExist()) return answer();
  if (!Open()) {
    Close();
    return false;
  }
  if (!UpdateType()) {
    Close();
    return false;
  }
  // The general file is closed even if it was open before the question, so UpdateType needs a new
  // Open afterwards.
  Close();
  return answer();
}

bool CBaseChkForm::IsCustom() { return Answer(kCustom, false); }
bool CBaseChkForm::IsNormal() { return Answer(kNormal, false); }
bool CBaseChkForm::IsOCR() { return Answer(kOcr, false); }
bool CBaseChkForm::IsComments() { return Answer(kNormal, true); }

// Keeps at most ten characters. Null clears the account, and the company's settings then answer.
void CBaseChkForm::SetAccount(const char* account) {
  std::memset(account_, 0, sizeof account_);
  if (account) std::memcpy(account_, account, strnlen(account, kAccountChars));
}

void CBaseChkForm::SetCheckForm(const char* name) {
  std::snprintf(checkForm_, sizeof checkForm_, "%s", name ? name : "");
}

// Only a custom entry supplies the form name. For a normal or OCR account the name comes from the
// company's form slot, while kind_ and comments_ stay those of the account.
bool CBaseChkForm::ReadCheckFormat() {
  if (AcctSettingsExist() && kind_ == kCustom) return true;
  FormatPref formats{};
  if (FormFormatsGet(0, &formats) != 0) return false;
  const char* slot = formats.formNames[kCheckType];
  std::memset(checkForm_, 0, sizeof checkForm_);
  std::memcpy(checkForm_, slot, strnlen(slot, sizeof formats.formNames[kCheckType]));
  // The slot may be padded with blanks, which would otherwise count as part of the form name.
  for (size_t n = std::strlen(checkForm_); n > 0 && checkForm_[n - 1] == ' '; --n) checkForm_[n - 1] = 0;
  return true;
}

// The pointer leads into this object, so the text changes with the next call that sets the form
// and ends with the object. A failed read gives an empty name.
const char* CBaseChkForm::CheckFormat() { return ReadCheckFormat() ? checkForm_ : ""; }

}  // namespace ns_BASECHKFORM
