/*
 * Turns the result of StoredFormCheck into a test failure or a books::Finding. The check gives a
 * status, nonzero when the folder could not be checked, and a list of findings; a folder passes
 * when the status is 0 and the list is empty. The walk over many folders also lets a damaged
 * database pass.
 */
#include "storedforms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/storedforms.h"
#include "nexdb/status.h"

namespace storedforms {

namespace {

int Check(const std::string& folder, std::vector<StoredFormFinding>* findings) {
  return StoredFormCheck(folder, findings);
}

void Expect(const std::string& folder, bool damagedPasses) {
  constexpr size_t kShown = 8;
  std::vector<StoredFormFinding> findings;
  const int st = Check(folder, &findings);
  if (st == nx::kFileDamaged && damagedPasses) return;
  if (st != 0) {
    ADD_FAILURE() << "the stored forms of " << folder << " cannot be checked: status " << st;
    return;
  }
  if (findings.empty()) return;
  std::string shown;
  // At most eight findings are spelled out: with 10, eight are listed and the last line says 2
  // more.
  for (size_t i = 0; i < findings.size() && i < kShown; ++i) shown += "\n  " + StoredFormFindingText(findings[i]);
  if (findings.size() > kShown) shown += "\n  ... and " + std::to_string(findings.size() - kShown) + " more";
  ADD_FAILURE() << findings.size() << " field(s) of " << folder << " not in their stored form:" << shown;
}

}  // namespace

void ExpectStoredForms(const std::string& folder) { Expect(folder, false); }

std::optional<books::Finding> FirstFinding(const std::string& folder) {
  std::vector<StoredFormFinding> findings;
  // A folder that cannot be checked is reported as a finding too, so an empty result means the
  // check ran and found nothing.
  if (const int st = Check(folder, &findings))
    return books::Finding{folder, "its data files", "readable", "status " + std::to_string(st)};
  if (findings.empty()) return {};
  const StoredFormFinding& f = findings.front();
  const std::string text = StoredFormFindingText(f);
  return books::Finding{f.file, "record " + std::to_string(f.record) + " " + f.field,
                        "the field in its stored form", text.substr(text.find('"'))};
}

void ExpectStoredFormsUnder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto holdsData = [](const fs::path& folder) {
    std::error_code e;
    return fs::exists(folder / "nexdb.sqlite", e) || fs::exists(folder / "NXSERVER", e);
  };
  // A folder a test damaged on purpose is left to that test.
  if (holdsData(dir)) Expect(dir, true);
  // The iterator yields only what lies below dir, which is why dir itself is checked first. An
  // error in the walk ends it without failing the test.
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (it->is_directory(e) && !it->is_symlink(e) && holdsData(it->path())) Expect(it->path().string(), true);
  }
}

}  // namespace storedforms
