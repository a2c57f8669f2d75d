// zorsample: makes the sample company in PROGRAM-FOLDER/SAMPDATA when it is
// missing: a company of the service template, created as the File menu
// creates one, named "Sample Company".
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "company/companycreate.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/startup.h"
#include "core/storedforms.h"
#include "nexdb/nexdb.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "records/pref_record.h"
#include "records/systempref_record.h"

namespace {

constexpr int kSampleType = 7;  // "Professional Practice Company": the service chart
constexpr int kSampleForm = 2;  // corporation
// The service chart has no department accounts: products and services of the
// sample keep no department, or none could ever be saved.
constexpr char kSampleInterface = 'N';
constexpr const char* kSampleName = "Sample Company";
// The cash journal's option that holds back every cash transaction without
// the mark only converted data carries: off in the sample, so the checks
// and deposits a user types in it can be posted.
constexpr int kCashJournal = 3;
constexpr int kCashNeedsMark = 2;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the sample's form files are those of the base folder it was made
// from: a form the program ships anew makes the sample again.
bool FormsCurrent(const std::string& base, const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    if (entry.path().extension() != ".FMT") continue;
    if (FileText(entry.path()) != FileText(std::filesystem::path(folder) / entry.path().filename())) return false;
  }
  return true;
}

// A complete sample made with this program's settings, forms and key forms;
// one an earlier build made with others is made again.
bool Current(const std::string& program, const std::string& folder) {
  if (!std::filesystem::exists(folder) || CompanyVersionDetect(folder.c_str(), nullptr) != kVersionNewest) return false;
  if (!FormsCurrent(program + "/ZOR4BASE", folder)) return false;
  std::vector<StoredFormFinding> findings;
  if (StoredFormCheck(folder, &findings) != 0 || !findings.empty()) return false;
  int16_t h = 0;
  if (NxOpen(&h, (folder + "/" + FileName(kFileGnrl)).c_str(), nx::kModeReadOnly) != 0) return false;
  InterfacePref iface{};
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyInterface, kPrefKeySize);
  int st = NxRead(nx::kOpGetEqual, h, key, &iface, sizeof iface);
  TagSystemPref system{};
  if (st == 0) {
    std::memcpy(key, kPrefKeySystem, kPrefKeySize);
    st = NxRead(nx::kOpGetEqual, h, key, &system, sizeof system);
  }
  NxClose(h);
  return st == 0 && iface.departmentMode == kSampleInterface && system.journalFlags[kCashJournal][kCashNeedsMark] == 'N';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zorsample PROGRAM-FOLDER\n");
    return 2;
  }
  const std::string program = argv[1];
  const std::string folder = program + "/SAMPDATA";
  ZORCSetExePath(program.c_str());
  if (Current(program, folder)) return 0;
  // What an earlier build left half made goes first.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  if (ZORCreateCompany(kSampleType, kSampleInterface, kSampleForm, kSampleName, folder.c_str(), 0, 0, 0) != 1) {
    std::fprintf(stderr, "zorsample: the sample company could not be created in %s\n", folder.c_str());
    return 1;
  }
  int16_t h = 0;
  if (int st = NxOpen(&h, (folder + "/" + FileName(kFileGnrl)).c_str(), nx::kModeNormal)) {
    std::fprintf(stderr, "zorsample: the general file cannot be opened: %d\n", st);
    return 1;
  }
  CompanyRec company{};
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyCompany, kPrefKeySize);
  int st = NxRead(nx::kOpGetEqual, h, key, &company, sizeof company);
  if (st == 0) {
    std::snprintf(company.address.name, sizeof company.address.name, "%-30s", kSampleName);
    st = NxWrite(nx::kOpUpdate, h, key, &company, sizeof company);
  }
  TagSystemPref system{};
  if (st == 0) {
    std::memset(key, 0, sizeof key);
    std::memcpy(key, kPrefKeySystem, kPrefKeySize);
    st = NxRead(nx::kOpGetEqual, h, key, &system, sizeof system);
  }
  if (st == 0) {
    system.journalFlags[kCashJournal][kCashNeedsMark] = 'N';
    st = NxWrite(nx::kOpUpdate, h, key, &system, sizeof system);
  }
  NxClose(h);
  if (st != 0 || CompanyVersionDetect(folder.c_str(), nullptr) != kVersionNewest) {
    std::fprintf(stderr, "zorsample: the sample company could not be completed (%d)\n", st);
    return 1;
  }
  std::vector<StoredFormFinding> findings;
  StoredFormCheck(folder, &findings);
  for (const StoredFormFinding& f : findings)
    std::fprintf(stderr, "zorsample: not in its stored form: %s\n", StoredFormFindingText(f).c_str());
  return 0;
}
