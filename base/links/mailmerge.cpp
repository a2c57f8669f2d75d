/*
 * Binds two optional libraries with dlopen and passes spreadsheet, mail-merge and single customer
 * or vendor merge calls to them. KyOffice.so belongs to g_loader, which keeps both entries or
 * neither; ZorOffi.so is opened by the first merge and held in g_zorOffi. The availability probes
 * attach KyOffice.so, send a probe command and remember the answer. MailMergeCall and SheetCall
 * load nothing themselves, so OfficeAttach has to come first or they return kKyFailed.
 */
#include "links/mailmerge.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"

namespace {

using MergeEntry = int (*)(const char* code);

constexpr unsigned kIconExclamation = 0x30;
constexpr unsigned kIconInformation = 0x40;
constexpr size_t kCaptionMax = 63;

struct Probe {
  bool made = false;
  int result = 0;
};

// Torn down with the library: a loaded KyOffice.so is freed, COM released.
ComGuard g_com;
// Declared after g_com, so it is destroyed first: the library is closed before the COM flag is
// cleared.
OfficeLoader g_loader;
Probe g_mailMergeProbe, g_sheetProbe;
void* g_zorOffi = nullptr;  // kept once loaded

void OfficeBox(const std::string& text) {
  const char* title = PkAppTitle();
  const std::string caption = std::string(title ? title : "").substr(0, kCaptionMax);
  PkMessageBoxAnswer(nullptr, text.c_str(), caption.c_str(), kPkFlagsOk | kIconExclamation, 0);
}

// The system's text for the failure, captioned with the signed-on name.
void SystemErrorShow(const char* text) {
  const std::string caption = SignedOnUserId();
  PkMessageBoxAnswer(nullptr, text && *text ? text : "The mail-merge library cannot be used.", caption.c_str(),
                     kPkFlagsOk | kIconInformation, 0);
}

std::string FolderOf(const char* field, size_t size) {
  // The field may be full with no NUL, so the length is bounded. A field of blanks ends up empty
  // and counts as not set.
  std::string f(field, strnlen(field, size));
  while (!f.empty() && f.back() == ' ') f.pop_back();
  return f;
}

// The loader's text for a path it could not open: the library's name and
// the reason on lines of their own, as a full path would push the reason
// off the box.
std::string LoadError(const std::string& path, const char* name) {
  // dlerror clears its message when read, so it is called once and the text kept.
  const char* error = dlerror();
  std::string why = error ? error : "";
  // With path "/app/ZorOffi.so", the text "/app/ZorOffi.so: file too short" becomes "ZorOffi.so:"
  // and "file too short" on two lines. A message that starts with another file's name is left
  // whole.
  if (why.rfind(path + ": ", 0) == 0) why = std::string(name) + ":\n" + why.substr(path.size() + 2);
  return why;
}

template <typename Record, typename Call>
int ProbeRun(Probe* probe, bool show, bool release, bool again, Call call) {
  // A remembered 0 counts too: a library installed after the first probe is not noticed, and no
  // box is shown again, until the caller sets again.
  if (probe->made && !again) return probe->result;
  probe->made = true;
  probe->result = 0;
  if (!OfficeLibraryPresent()) {
    // Called only for its box; the load stops at the same presence test.
    if (show) g_loader.Load(true);
    return 0;
  }
  // Noted before attaching, so that release undoes only what this probe added and leaves a library
  // or COM flag that was already in use.
  const bool wasLoaded = g_loader.Loaded();
  const bool wasCom = g_com.Ready() != 0;
  if (!OfficeAttach(show, true)) return 0;
  Record record{};
  record.command = kKyCommandProbe;
  probe->result = call(&record) != kKyFailed ? 1 : 0;
  if (release) {
    if (!wasCom) g_com.Release();
    if (!wasLoaded) g_loader.Unload();
  }
  return probe->result;
}

int ZorOffiCall(const char* entry, const char* code) {
  // A failed open leaves the handle null, so the next merge tries again.
  if (!g_zorOffi) {
    const std::string path = OfficeLibraryPath(kMailMergeLibrary);
    if (path.empty()) {
      SystemErrorShow((std::string(kMailMergeLibrary) + ":\nthe program folder is not known.").c_str());
      return 0;
    }
    g_zorOffi = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!g_zorOffi) {
      SystemErrorShow(LoadError(path, kMailMergeLibrary).c_str());
      return 0;
    }
  }
  // Drops any older message. If dlsym then yields null without an error, SystemErrorShow gets null
  // and uses its own text instead of a stale reason.
  dlerror();
  auto merge = reinterpret_cast<MergeEntry>(dlsym(g_zorOffi, entry));
  if (!merge) {
    SystemErrorShow(dlerror());
    return 0;
  }
  return merge(code ? code : "");
}

}  // namespace

int ComGuard::Init(bool show) {
  // A flag, not a count: one Release undoes any number of Init calls.
  flag_ = 1;
  return 1;
}

void ComGuard::Release() { flag_ = 0; }

int OfficeLoader::Load(bool show) {
  if (module_) return 1;
  const std::string path = OfficeLibraryPath(kKyOfficeLibrary);
  if (!OfficeLibraryPresent()) {
    if (show)
      OfficeBox(std::string("Unable to load ") + kKyOfficeLibrary +
                ".\n Please, make sure that this DLL is installed in your program directory.");
    return 0;
  }
  module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_) {
    OfficeBox(std::string("Unable to load ") + kKyOfficeLibrary + ".\n" + LoadError(path, kKyOfficeLibrary));
    return 0;
  }
  sheet_ = reinterpret_cast<KySheetEntry>(dlsym(module_, kKySheetEntryName));
  mailMerge_ = reinterpret_cast<KyMailMergeEntry>(dlsym(module_, kKyMailMergeEntryName));
  // Both entries are required. When both are missing, the box names the spreadsheet one.
  const char* missing = !sheet_ ? kKySheetEntryName : !mailMerge_ ? kKyMailMergeEntryName : nullptr;
  if (!missing) return 1;
  if (show)
    OfficeBox(std::string("Can't find Interface function '") + missing + "' in module " + kKyOfficeLibrary);
  // Closes the library again, so that Loaded is never true with an entry missing after a load.
  Unload();
  return 0;
}

// The entry pointers must go with the module, as they point into the closed library; once null,
// MailMerge and Sheet answer kKyFailed.
void OfficeLoader::Unload() {
  if (module_) dlclose(module_);
  module_ = nullptr;
  sheet_ = nullptr;
  mailMerge_ = nullptr;
}

OfficeLoader& OfficeLoaderGet() { return g_loader; }
ComGuard& ComGuardGet() { return g_com; }

// An office folder of "/srv/office/" padded with blanks and the name "KyOffice.so" give
// "/srv/office/KyOffice.so".
std::string OfficeLibraryPath(const char* name) {
  const SharedState* st = SharedStateGet();
  std::string folder = st ? FolderOf(st->officeFolder, sizeof st->officeFolder) : "";
  if (folder.empty()) folder = ProgramPath() ? ProgramPath() : "";
  // A relative folder would be looked for from wherever the process stands.
  if (folder.empty() || folder[0] != '/') return "";
  return (std::filesystem::path(folder) / name).lexically_normal().string();
}

int OfficeAttach(bool show, bool withCom) {
  const bool wasLoaded = g_loader.Loaded();
  if (!g_loader.Load(show)) return 0;
  if (withCom && !g_com.Ready() && !g_com.Init(show)) {
    // Undoes the load only if this call made it.
    if (!wasLoaded) g_loader.Unload();
    return 0;
  }
  return 1;
}

// Unloads whoever loaded the library, since attaches are not counted; other users must attach
// again.
void OfficeDetach(bool withCom) {
  g_loader.Unload();
  if (withCom) g_com.Release();
}

bool OfficeLibraryPresent() {
  const std::string path = OfficeLibraryPath(kKyOfficeLibrary);
  std::error_code ec;
  // The error code overload answers false for an unreadable path instead of throwing.
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool OfficeLibraryLoaded() { return g_loader.Loaded(); }
int32_t OfficeComReady() { return g_com.Ready(); }

int MailMergeAvailable(bool show, bool release, bool probeAgain) {
  return ProbeRun<KyMailMergeRecord>(&g_mailMergeProbe, show, release, probeAgain,
                                     [](KyMailMergeRecord* r) { return g_loader.MailMerge(r); });
}

int SheetAutomationAvailable(bool show, bool release, bool probeAgain) {
  return ProbeRun<KySheetRecord>(&g_sheetProbe, show, release, probeAgain,
                                 [](KySheetRecord* r) { return g_loader.Sheet(r); });
}

int MailMergeCall(KyMailMergeRecord* record) { return g_loader.MailMerge(record); }
int SheetCall(KySheetRecord* record) { return g_loader.Sheet(record); }

int CustomerMailMerge(const char* code) { return ZorOffiCall("CustomerMailMerge", code); }
int VendorMailMerge(const char* code) { return ZorOffiCall("VendorMailMerge", code); }

void MailMergeUnload() {
  if (!g_zorOffi) return;
  if (dlclose(g_zorOffi) != 0) SystemErrorShow(dlerror());
  // The handle is forgotten even when dlclose fails, so the next merge opens the library anew.
  g_zorOffi = nullptr;
}
