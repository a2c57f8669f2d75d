// Office automation and mail merge: two optional libraries of the program
// folder, bound at run time only when asked. KyOffice.so offers the
// spreadsheet and mail-merge automation entries; ZorOffi.so merges one
// customer or vendor. A missing library or entry gives a box and the feature
// is skipped. Libraries are loaded by absolute path from the office folder
// (the program folder unless the shared state names another), never by a
// bare name that the loader would look for elsewhere.
#pragma once
#include <cstdint>
#include <string>

#include "kyoffice/kyoffice.h"

// The library's file name in the program folder.
inline constexpr const char* kMailMergeLibrary = "ZorOffi.so";

// The COM guard of the calling thread. There is no COM here: initialising
// always succeeds and sets the flag, so callers keep their pairing.
class ComGuard {
 public:
  ~ComGuard() { Release(); }
  int Init(bool show);  // 1
  void Release();
  int32_t Ready() const { return flag_; }

 private:
  int32_t flag_ = 0;
};

// The loaded KyOffice.so and its two entries (all null while not loaded).
class OfficeLoader {
 public:
  ~OfficeLoader() { Unload(); }
  int Load(bool show);  // 1 loaded with both entries, 0 (after its box)
  void Unload();
  bool Loaded() const { return module_ != nullptr; }
  bool HasEntries() const { return sheet_ || mailMerge_; }
  int MailMerge(KyMailMergeRecord* record) const { return mailMerge_ ? mailMerge_(record) : kKyFailed; }
  int Sheet(KySheetRecord* record) const { return sheet_ ? sheet_(record) : kKyFailed; }

 private:
  void* module_ = nullptr;
  KySheetEntry sheet_ = nullptr;
  KyMailMergeEntry mailMerge_ = nullptr;
};

// The process's loader and guard.
OfficeLoader& OfficeLoaderGet();
ComGuard& ComGuardGet();

// The absolute path a library of the office folder is loaded from; empty
// when no folder is known.
std::string OfficeLibraryPath(const char* name);

int OfficeAttach(bool show, bool withCom);  // 1 loaded (and COM ready), 0
void OfficeDetach(bool withCom);
bool OfficeLibraryPresent();
bool OfficeLibraryLoaded();
int32_t OfficeComReady();
// The probes' results are kept: the library is asked again only on the
// first probe or with probeAgain. release: what the probe loaded is let go.
int MailMergeAvailable(bool show, bool release, bool probeAgain);
int SheetAutomationAvailable(bool show, bool release, bool probeAgain);
// The entries' results, -1 when the library is not loaded.
int MailMergeCall(KyMailMergeRecord* record);
int SheetCall(KySheetRecord* record);

// ZorOffi.so's entry for the code (bound on first use, then kept), 0 when it
// cannot be called.
int CustomerMailMerge(const char* code);
int VendorMailMerge(const char* code);
// Lets ZorOffi.so go: the system keeps it for the life of the process.
void MailMergeUnload();
