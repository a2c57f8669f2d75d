// The front end of the conversion: the version of the folder, the space the
// conversion needs, and the screen "RSFILECONVERT" that asks whether the
// old files go once converted (or no screen, when a company is opened).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "convert/convert_run.h"
#include "convert/upgrade.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

namespace {

enum ConvertField { kDeleteOld = 1, kNeeded, kAvailable, kVersion };
constexpr char kYesNo[] = "\x01" "Yes,No";
constexpr int kChoiceYes = 1;
constexpr int kAmountWidth = 13;

class ConvertScreen : public PkFormController {
 public:
  std::vector<FieldTableEntry> fields = FieldTableOf(FileConvertFieldTable());
  TagForm form{};
  std::string folder;
  uint64_t deleting = 0, keeping = 0, available = 0;
  int result = kConvertCancelled;
  bool ran = false;

  FieldTableEntry* Fields() { return fields.data(); }
  void ShowBytes(int field, uint64_t bytes) {
    char plain[32], grouped[40], shown[40];
    std::snprintf(plain, sizeof plain, "%" PRIu64, bytes);
    PkNumberGroup(plain, grouped, sizeof grouped);
    std::snprintf(shown, sizeof shown, "%*s", kAmountWidth, grouped);
    PkFieldSet(Fields(), field, shown);
    PkFieldRedisplay(Fields(), field);
  }
  bool DeleteChosen() { return PkChoiceGet(Fields(), kDeleteOld) == kChoiceYes; }
};

ConvertScreen* Of(TagForm* form) { return PkController<ConvertScreen>(form); }

int32_t ConvertStart(TagForm* form) {
  ConvertScreen* s = Of(form);
  if (!s) return kPkEnd;
  char version[8] = {};
  ConvertVersionText(version, ConvertVersionGet());
  PkChoiceSet(s->Fields(), kDeleteOld, kChoiceYes);
  s->ShowBytes(kAvailable, s->available);
  s->ShowBytes(kNeeded, s->deleting);
  PkFieldSet(s->Fields(), kVersion, version);
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

int32_t ConvertDeleteAfter(TagForm* form) {
  ConvertScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->ShowBytes(kNeeded, s->DeleteChosen() ? s->deleting : s->keeping);
  return kPkGoOn;
}

int32_t ConvertRunKey(TagForm* form) {
  ConvertScreen* s = Of(form);
  if (!s) return kPkEnd;
  s->result = 0;
  s->ran = true;
  FileConvertRun(s->folder.c_str(), s->DeleteChosen() ? 1 : 0, s->deleting, s->keeping, s->available, &s->result);
  return kPkEnd;
}

int32_t ConvertRefuse(TagForm*) { return kPkStay; }

FieldBindings ConvertBindings() {
  return {
      FieldUnbound(kDeleteOld, "%-3sm", 1).Choices(kYesNo).OnExit(&ConvertDeleteAfter),
      FieldUnbound(kNeeded, "%-15s").Display(),
      FieldUnbound(kAvailable, "%-15s").Display(),
      FieldUnbound(kVersion, "%-4s").Display(),
  };
}

std::string NormalFolder(const char* folder) {
  std::string f = folder ? folder : "";
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

}  // namespace

const FieldBindings& FileConvertFieldTable() {
  static const FieldBindings table = ConvertBindings();
  return table;
}

void ConvertVersionText(char* text, int code) {
  static constexpr const char* kTexts[] = {"5.0", "6.0", "7.0", "8.0", "9.0", "10.0", "11.0", "12.0", "13.0"};
  if (code >= 7 && code <= 15)
    std::snprintf(text, 5, code >= 12 ? "%4s" : "%3s", kTexts[code - 7]);
  else
    std::snprintf(text, 5, "%s", "N/A");
}

int ConvertSpaceEstimate(const char* folder, uint64_t* largest, uint64_t* total, int code) {
  *largest = 0;
  *total = 0;
  int count = 0;
  const int* list = UpgradeFileList(code, &count);
  std::string dir = NormalFolder(folder);
  if (!dir.empty()) dir += '/';
  for (int i = 0; i < count; ++i) {
    int64_t bytes = 0;
    int32_t records = 0;
    if (NxFileSize((dir + FileName(list[i])).c_str(), &bytes, &records) != 0 || bytes < 0) continue;
    const uint64_t size = static_cast<uint64_t>(bytes);
    *total += size;
    if (size > *largest) *largest = size;
  }
  return 0;
}

void ConvertSpaceNeeded(uint64_t total, uint64_t largest, uint64_t* keep, uint64_t* deleting) {
  *keep = total * 3 / 2;
  // Half the total rounded up: the estimate never falls short.
  *deleting = largest + (total - total / 2);
}

int FileConvertScreen(const char* folder, int, int showScreen, int deleteOld) {
  const std::string dir = NormalFolder(folder);
  const int code = CompanyVersionDetect(dir.c_str(), nullptr);
  ConvertVersionSet(code);
  const int64_t free = PkDiskFree(dir.c_str());
  const uint64_t available = free > 0 ? static_cast<uint64_t>(free) : 0;
  uint64_t largest = 0, total = 0, keeping = 0, deleting = 0;
  if (UpgradeCodeIsInPlace(code)) {
    ConvertSpaceEstimate(dir.c_str(), &largest, &total, code);
    ConvertSpaceNeeded(total, largest, &keeping, &deleting);
  }
  if (!showScreen) {
    int result = kConvertCancelled;
    FileConvertRun(dir.c_str(), deleteOld, deleting, keeping, available, &result);
    return result;
  }
  ConvertScreen screen;
  screen.folder = dir;
  screen.deleting = deleting;
  screen.keeping = keeping;
  screen.available = available;
  TagForm& form = screen.form;
  form.controller = &screen;
  if (PkSessionStart(&form) != 0) return -1;
  if (!PkTemplateLoad(&form, screen.Fields(), kDeleteOld)) {
    PkSessionEnd(&form);
    return -1;
  }
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kConvertScreenName);
  if (PkWindowOpen(&form.window, 6, 6, 15, 73, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return -1;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyBind(&form.keys, kPkKeyF10, &ConvertRunKey);
  PkKeyCaption(&form.keys, kPkKeyF10, "Convert");
  PkKeyFinish(&form.keys);
  form.startRoutine = &ConvertStart;
  form.leaveRoutine = &ScreenConfirmLeave;
  form.refuseRoutine = &ConvertRefuse;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return screen.ran ? screen.result : kConvertCancelled;
}

int FileConvert(const char* folder, int value) { return FileConvertScreen(folder, value, 1, 0); }
