#include "links/mailmerge.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "panelkit/boxes.h"

namespace {

using MergeEntry = int (*)(const char* code);

void* g_library = nullptr;  // never freed: later calls find it loaded

// The system's text for the failure, captioned with the signed-on name.
void SystemErrorShow(const char* text) {
  const std::string caption = SignedOnUserId();
  PkMessageBoxAnswer(nullptr, text && *text ? text : "The mail-merge library cannot be used.", caption.c_str(),
                     kPkFlagsOk, 0);
}

int Call(const char* entry, const char* code) {
  if (!g_library) {
    std::string path = ProgramPath();
    if (!path.empty() && path.back() != '/') path += '/';
    path += kMailMergeLibrary;
    g_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!g_library) {
      // The library's name and the reason on lines of their own: a full
      // path would push the reason off the box.
      const char* error = dlerror();
      std::string why = error ? error : "";
      if (why.rfind(path + ": ", 0) == 0) why = std::string(kMailMergeLibrary) + ":\n" + why.substr(path.size() + 2);
      SystemErrorShow(why.c_str());
      return 0;
    }
  }
  dlerror();
  auto merge = reinterpret_cast<MergeEntry>(dlsym(g_library, entry));
  if (!merge) {
    SystemErrorShow(dlerror());
    return 0;
  }
  return merge(code ? code : "");
}

}  // namespace

int CustomerMailMerge(const char* code) { return Call("CustomerMailMerge", code); }
int VendorMailMerge(const char* code) { return Call("VendorMailMerge", code); }
