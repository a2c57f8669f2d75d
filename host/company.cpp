#include "company.h"

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <utility>

#include "core/datafiles.h"
#include "core/messages.h"
#include "core/udflabels.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/resources.h"

namespace {

constexpr size_t kNamesWidth = 72;  // a line of file names in a box
constexpr size_t kNamesLines = 5;

std::string NamedText(const char* name, const char* fallback) {
  char text[256];
  return PkResourceTextGet(name, text, sizeof text) == 0 ? std::string(text) : std::string(fallback);
}

bool AnyCompanyFile(const std::string& folder) {
  for (int n = 1; FileNumberValid(n); ++n)
    if (FileIsCompanyFile(n) && FileExists(folder.c_str(), n)) return true;
  return false;
}

// Anything in the folder besides the record manager's own files: plain files,
// sub-folders, or data files of its database.
bool HoldsOtherFiles(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    if (strncasecmp(name.c_str(), "nexdb.", 6) != 0 && strncasecmp(name.c_str(), ".nexdb.", 7) != 0) return true;
  }
  char names[256];
  int32_t count = 0;
  int16_t st = NxListFiles(folder.c_str(), names, sizeof names, &count);
  return (st == nx::kOk || st == nx::kDataBufferLength) && count > 0;
}

// The names of the files, joined into lines that fit a box.
std::vector<std::string> NameLines(const std::vector<int>& numbers) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < numbers.size(); ++i) {
    std::string name = FileName(numbers[i]);
    if (!lines.back().empty() && lines.back().size() + 2 + name.size() > kNamesWidth) {
      if (lines.size() == kNamesLines) {
        lines.back() += " and " + std::to_string(numbers.size() - i) + " more";
        break;
      }
      lines.emplace_back();
    }
    lines.back() += (lines.back().empty() ? "" : ", ") + name;
  }
  return lines;
}

}  // namespace

std::string RecordManagerStatusText(int status) {
  std::string text = "record manager status " + std::to_string(status);
  std::vector<std::string> lines;
  if (PkMessageLines(DbStatusMessageNo(status), &lines) == 0 && !lines.empty()) text += ": " + lines[0];
  return text;
}

CompanyReady CompanyPrepare(const std::string& folder, const CompanyAsk& ask) {
  CompanyReady ready;
  CKyUDFSMngr::SetGrlTableId(kFileGnrl);
  const std::string shown = PkUtf8ToCp437(folder);
  const std::vector<std::string> tooLong = {NamedText("VtMsgPathTooLong", "The company folder's path is too long:"),
                                            shown, RecordManagerStatusText(nx::kInvalidFileName)};
  if (folder.size() > size_t(kFolderMax)) {
    ready.message = tooLong;
    return ready;
  }
  std::error_code ec;
  const bool existed = std::filesystem::is_directory(folder, ec);
  if (!existed) std::filesystem::create_directories(folder, ec);
  if (ec == std::errc::filename_too_long) {
    ready.message = tooLong;
    return ready;
  }
  if (ec || !std::filesystem::is_directory(folder)) {
    ready.message = {"The company folder cannot be made:", shown, PkUtf8ToCp437(ec.message())};
    return ready;
  }
  int missing = 0;
  if (CompanyFilesExist(folder.c_str(), &missing)) {
    ready.ok = true;
    return ready;
  }

  // A lost file must not come back empty unnoticed, and a folder of other
  // files is not filled without a word.
  const bool fresh = !AnyCompanyFile(folder);
  std::vector<std::string> question;
  if (!fresh) {
    std::vector<int> numbers(kDataFileCount);
    numbers.resize(CompanyFilesMissing(folder.c_str(), numbers.data(), kDataFileCount));
    question = {NamedText("VtMsgFilesMissing", "Company files are missing from this folder:"), shown};
    for (std::string& line : NameLines(numbers)) question.push_back("  " + line);
    question.push_back(NamedText("VtMsgFilesCreateAsk", "Create them empty? What they held does not come back."));
  } else if (existed && HoldsOtherFiles(folder)) {
    question = {NamedText("VtMsgFolderNotCompany", "This folder holds other files but no company:"), shown,
                NamedText("VtMsgCompanyCreateAsk", "Set up a new company in it?")};
  }
  if (!question.empty() && !ask(question)) {
    question.pop_back();
    question.push_back(NamedText("VtMsgNothingCreated", "Nothing was created; the company is not opened."));
    ready.message = question;
    return ready;
  }

  int status = CompanyFilesCreate(folder.c_str());
  if (status != 0) {
    ready.message = {"The company files cannot be created in this folder:", shown, RecordManagerStatusText(status)};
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
