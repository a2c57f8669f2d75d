#include "company.h"

#include <filesystem>

#include "core/datafiles.h"
#include "core/udflabels.h"
#include "panelkit/frontend.h"
#include "panelkit/resources.h"

namespace {

std::string NamedText(const char* name, const char* fallback) {
  char text[256];
  return PkResourceTextGet(name, text, sizeof text) == 0 ? std::string(text) : std::string(fallback);
}

bool AnyCompanyFile(const std::string& folder) {
  for (int n = 1; FileNumberValid(n); ++n)
    if (FileIsCompanyFile(n) && FileExists(folder.c_str(), n)) return true;
  return false;
}

}  // namespace

CompanyReady CompanyPrepare(const std::string& folder) {
  CompanyReady ready;
  CKyUDFSMngr::SetGrlTableId(kFileGnrl);
  const std::string shown = PkUtf8ToCp437(folder);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    ready.message = {"The company folder cannot be made:", shown, PkUtf8ToCp437(ec.message())};
    return ready;
  }
  int missing = 0;
  if (CompanyFilesExist(folder.c_str(), &missing)) {
    ready.ok = true;
    return ready;
  }
  bool fresh = !AnyCompanyFile(folder);
  int status = CompanyFilesCreate(folder.c_str());
  if (status != 0) {
    ready.message = {"The company files cannot be created in this folder:", shown,
                     "(record manager status " + std::to_string(status) + ")"};
    return ready;
  }
  // The labels of the user-defined fields start as "Text Label 1:" and so on.
  if (CKyUDFSMngr::Create()) {
    CKyUDFSMngr::InitializeAll(folder.c_str());
    CKyUDFSMngr::Destroy();
  }
  ready.ok = true;
  ready.message = {fresh ? NamedText("VtMsgCompanyCreated", "A new company was set up in this folder:")
                         : NamedText("VtMsgCompanyCompleted", "Missing company files were created in this folder:"),
                   shown};
  return ready;
}
