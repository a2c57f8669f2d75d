// Printed-form jobs sent to a text file or the preview: the layout dialog a
// form job opens answers with a plain text file at the test's path, for as
// long as the object lives.
#pragma once
#include <cstring>
#include <fstream>
#include <string>

#include "company.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "records/companypref_record.h"
#include "records/transinfopref_record.h"
#include "reports/writer/writer.h"
#include "writertest.h"

namespace formtextout {

inline std::string g_path;

inline int ToTextFile(TagRepInfo* report, const char*, const char*, const char*) {
  int handle = -1;
  if (PkFileCreate(g_path.c_str(), &handle) != 0) return 0;
  ReportSetupPut(report, wt::DefaultSetup());
  wt::g_nextHandle = handle;
  wt::g_nextFormat = kRepFormatText;
  report->outputKind = kRepTextFile;
  return ReportOutputOpen(report);
}

inline int ToPreview(TagRepInfo* report, const char*, const char*, const char*) {
  ReportSetupPut(report, wt::DefaultSetup());
  report->outputKind = kRepPreview;
  return ReportOutputOpen(report);
}

// An empty path sends the jobs to the preview (the test's recording engine).
class TextOutput {
 public:
  explicit TextOutput(const std::string& path) {
    g_path = path;
    ReportOutputCalls calls;
    calls.fileOpen = &wt::OpenHanded;
    calls.layoutDialog = path.empty() ? &ToPreview : &ToTextFile;
    before_ = ReportOutputCallsSet(calls);
  }
  ~TextOutput() { ReportOutputCallsSet(before_); }
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

 private:
  ReportOutputCalls before_;
};

// What a form job needs on file: "0Company", "0TransInfo" with decimals and
// one line per item, and the form text as the bill-of-materials form
// BOM.FMT of the data folder.
inline void BomFormOnFile(const std::string& dir, const std::string& form) {
  CompanyRec c{};
  std::memcpy(c.key, kPrefKeyCompany, sizeof c.key);
  std::strcpy(c.address.name, "Acme Supply Co.");
  company::CompanyFolder::PutPref(kPrefKeyCompany, &c, sizeof c);
  TransInfoPref info{};
  std::memcpy(info.key, kPrefKeyTransInfo, sizeof info.key);
  for (TransInfoEntry& e : info.entries) e = {'D', 'N', 'N', 'N', 'N', 'N', 'N', 6, 1, 'N', 'N'};
  company::CompanyFolder::PutPref(kPrefKeyTransInfo, &info, sizeof info);
  std::ofstream(dir + "/BOM.FMT") << form;
}

// Whether a bill-of-materials work file is left in the folder's database.
inline bool WorkFilesLeft(const std::string& dir) {
  int32_t count = 0;
  char names[8192] = {};
  if (NxListFiles(dir.c_str(), names, sizeof names, &count) != 0) return true;
  for (const char* n = names; count-- > 0; n += std::strlen(n) + 1)
    if (std::string(n).rfind("IF", 0) == 0) return true;
  return false;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace formtextout
