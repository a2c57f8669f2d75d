// The creation of a company, without its screen: the template table, the
// template and form-file copies, and the creation that undoes itself when it
// fails.
#include "company/companycreate.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "company/companyopen.h"
#include "company/newcompany_prefs.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/progress.h"
#include "core/qvconvert.h"
#include "core/sharedstate.h"
#include "core/utilities.h"
#include "nexdb/nexdb.h"
#include "packvault/packvault.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/launch.h"
#include "posting/openitems/oihelpers.h"
#include "records/account_record.h"
#include "records/formatpref_record.h"
#include "reports/forms/formfiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMsgProgramFolder = 351;
constexpr int kMsgIncompleteCompany = 353;
constexpr int kMsgFolderNotMade = 355;
constexpr int kMsgTemplateCopy = 409;
constexpr int kMsgFormCopy = 835;
constexpr int kMsgServerRefused = 1261;
constexpr size_t kServerTextWidth = 70;
constexpr int kResultCancelled = 27;
constexpr int kChartConvertFailed = 3;
constexpr int kUdfSetupFailed = 2;
constexpr int kTemplateSteps = 15;
constexpr int kFormSteps = 18;
constexpr int kEquityInsertOperation = 6;
constexpr const char* kEquityWorkFile = "EQUITY.DB";

// Template n of the base folder (index n; 0 unused).
constexpr const char* kTemplateFiles[] = {
    nullptr,       "ZORBICD.ZIP", "ZORPOCD.ZIP", "ZORTERM.ZIP", "ZORTXTB.ZIP", "ZORMSGS.ZIP", "ZORGNRL.DB",
    "ZORQCOL.DB",  "ZORQEXP.DB",  "ZORQHED.DB",  "ZORRFLD.DB",  "ZORWUNI.DB",  "ZORRHED.DB",  "ZORRTXT.DB",
    "ZORCOA0.ZIP", "ZORCOA1.ZIP", "ZORCOA2.ZIP", "ZORCOA3.ZIP", "ZORCOA4.ZIP", "ZORCOA5.ZIP", "ZORCOA6.ZIP",
    "ZORCOA7.ZIP", "ZORCOA8.ZIP", "ZORCOA9.ZIP", "ZOREQU1.ZIP", "ZOREQU2.ZIP", "ZOREQU3.ZIP", "ZOREQU4.ZIP",
    "ZORRPD0.ZIP", "ZORRPD1.ZIP", "ZORRPD2.ZIP", "ZORRPD3.ZIP", "ZORRPD4.ZIP", "ZORRPD5.ZIP", "ZORRPD6.ZIP",
    "ZORRPD7.ZIP", "ZORRPD8.ZIP", "ZORRPD9.ZIP", "ZORRPH0.ZIP", "ZORRPH1.ZIP", "ZORRPH2.ZIP", "ZORRPH3.ZIP",
    "ZORRPH4.ZIP", "ZORRPH5.ZIP", "ZORRPH6.ZIP", "ZORRPH7.ZIP", "ZORRPH8.ZIP", "ZORRPH9.ZIP", "EQUITY.DB"};
constexpr int kTemplateCount = 48;
static_assert(sizeof kTemplateFiles / sizeof kTemplateFiles[0] == kTemplateCount + 1);

// The bases turn a choice counted from 1 into an index of kTemplateFiles. Company type 3 gives
// chart template 16, ZORCOA2.ZIP, and report templates 30, ZORRPD2.ZIP, and 40, ZORRPH2.ZIP;
// business form 1 gives 24, ZOREQU1.ZIP. Moving a group within the table means changing its base.
constexpr int kChartTemplateBase = 13;    // type t: t + 13
constexpr int kReportDetailBase = 27;     // t + 27
constexpr int kReportHeaderBase = 37;     // t + 37
constexpr int kEquityTemplateBase = 23;   // form f: f + 23

// The copy list; its first two entries take the type's report templates.
constexpr TemplateCopy kTemplateCopies[] = {
    {0, kReportDetailFile, true},     {0, kReportHeaderFile, true},      {1, kBillingCodeFile, true},
    {6, kFileGnrl, false},            {5, kMessageCodeFile, true},       {2, kPurchaseCodeFile, true},
    {4, kTaxFile, true},              {3, kTermsFile, true},             {7, kQueryColumnFile, false},
    {8, kQueryExpressionFile, false}, {9, kQueryHeaderFile, false},      {10, kReportFieldFile, false},
    {12, kReportHeadingFile, false},  {13, kReportTextFile, false},      {11, kWeightUnitFile, false},
    {0, 0, false}};
// The extra entry is the closing one, whose template number 0 ends the copy loop. The first two
// entries hold 0 as well, so the table cannot be passed on as it stands: CompanyCreateFiles fills
// them in a copy first.
static_assert(sizeof kTemplateCopies / sizeof kTemplateCopies[0] == kTemplateSteps + 1);

// Plain forms copied after the form of the slot.
struct PlainForms {
  int slot;
  const char* names[2];
};
constexpr PlainForms kPlainForms[] = {{0, {"PLAINPL", nullptr}},   {1, {"PLAINPO", nullptr}},
                                      {2, {"PLAINMR", nullptr}},   {3, {"PLAINPR", nullptr}},
                                      {4, {"PLAININ", nullptr}},   {5, {"PLAINSR", nullptr}},
                                      {6, {"PLAINST", "PLAINSB"}}, {14, {"PLAINCL", nullptr}},
                                      {17, {"DEFCHECK", nullptr}}, {18, {"QUOTES", nullptr}}};
constexpr const char* kExtraFormPatterns[] = {"AV*.*", "43*.*"};

// The module's choices of the creation, set by the screen and by
// ZORCreateCompany.
int g_companyType = 1;
// CompanyCreateFiles reads the business form from here instead of taking a parameter, so it must
// be set before that call, by ZORCreateCompany or CompanyCreateChoicesSet.
int g_businessForm = 1;

// A null or empty folder gives "/", the root and not the current folder; a folder that ends in '/'
// comes back as it is.
std::string WithSlash(const char* folder) {
  std::string f = folder ? folder : "";
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

std::string DataPathIn(const char* folder, int number) { return WithSlash(folder) + FileName(number); }

// The window context of another program for the length of a call.
struct WindowContextScope {
  PkWindowContext previous;
  // Setting the new context hands back the old one, which the destructor restores on each way out
  // of CompanyCreateFiles.
  WindowContextScope(int32_t w1, int32_t w2, int32_t w3) : previous(PkWindowContextSet(PkWindowContext{w1, w2, w3})) {}
  ~WindowContextScope() { PkWindowContextSet(previous); }
};

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::set<std::string> DataFilesOf(const std::string& folder) {
  std::set<std::string> out;
  std::vector<char> names(16384);
  int32_t count = 0;
  if (NxListFiles(folder.c_str(), names.data(), int32_t(names.size()), &count) != nx::kOk) return out;
  const char* p = names.data();
  for (int32_t i = 0; i < count; ++i) {
    // Names are put in capitals here, so that lists taken at different times match whatever case
    // they are reported in.
    out.insert(Upper(p));
    // The names lie one after another, each closed by a zero byte; the step goes over the name and
    // its zero.
    p += std::strlen(p) + 1;
  }
  return out;
}

std::set<std::string> PlainFilesOf(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.insert(e.path().filename().string());
  return out;
}

// What was in the folder before a creation, so that a failed one takes
// away exactly what it made.
class CreationUndo {
 public:
  // The lists must be taken before the creation touches the folder: what they lack, Undo deletes.
  explicit CreationUndo(const char* folder) : folder_(folder ? folder : "") {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    existed_ = PkFolderExists(folder_.c_str());
    if (existed_) {
      data_ = DataFilesOf(folder_);
      plain_ = PlainFilesOf(folder_);
    }
  }
  // The creation's mark: this process, and what the folder held before, so
  // that a later creation can take away what a killed one made. Written and
  // synced before the first data file is made.
  bool MarkWrite() const {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    // For a folder that held a data file and a text file, the lines could read "4711 hosta",
    // "existed", "D A.DB", "P notes.txt". LeftoverUndo reads them back in this layout, so the two
    // must change together.
    std::string text = std::to_string(getpid()) + " " + host + "\n" + (existed_ ? "existed\n" : "new\n");
    for (const std::string& n : data_) text += "D " + n + "\n";
    for (const std::string& n : plain_) text += "P " + n + "\n";
    const std::string path = Mark();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // A short write or a failed sync counts as no mark, and CompanyCreateFiles then gives up
    // before it makes a data file.
    const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    close(fd);
    SyncFolder();
    return ok;
  }
  // The creation's last step: the folder holds a company from now on.
  void MarkRemove() const {
    unlink(Mark().c_str());
    SyncFolder();
  }
  // What a creation killed in this folder left, undone; false when there is
  // none, or its process still runs.
  static bool LeftoverUndo(const char* folder) {
    // The constructor trims the path and lists the folder as it is now, leftovers included. Those
    // lists are replaced below by the ones from the mark; otherwise Undo would spare the very
    // files it has to take away.
    CreationUndo left(folder);
    std::ifstream in(left.Mark());
    long pid = 0;
    std::string host, state, line;
    if (!(in >> pid >> host >> state)) return false;
    char here[256] = {};
    gethostname(here, sizeof here - 1);
    // Signal 0 sends nothing and just asks whether the process exists. ESRCH means it is gone;
    // EPERM, for one, still means that a process has that number. A process number says nothing
    // about another host, so the names must match first.
    if (host == here && (kill(pid_t(pid), 0) == 0 || errno != ESRCH)) return false;
    left.existed_ = state == "existed";
    left.data_.clear();
    left.plain_.clear();
    std::getline(in, line);
    while (std::getline(in, line)) {
      if (line.size() > 2 && line[0] == 'D') left.data_.insert(line.substr(2));
      if (line.size() > 2 && line[0] == 'P') left.plain_.insert(line.substr(2));
    }
    left.Undo();
    return true;
  }
  void Undo() {
    for (const std::string& name : DataFilesOf(folder_))
      if (!data_.count(name)) NxDelete((folder_ + "/" + name).c_str());
    std::error_code ec;
    // A folder that the creation made goes whole. One that was there before loses just the entries
    // missing from plain_, the mark among them, because that list was taken before the mark was
    // written.
    if (!existed_) {
      fs::remove_all(folder_, ec);
      return;
    }
    for (const std::string& name : PlainFilesOf(folder_))
      if (!plain_.count(name)) fs::remove_all(folder_ + "/" + name, ec);
  }

 private:
  std::string Mark() const { return folder_ + "/" + kCreationMarkFile; }
  // Syncing a file does not secure its name in the folder; the folder needs its own fsync for the
  // mark's coming or going to survive a crash. A failure here is not reported.
  void SyncFolder() const {
    const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
  }

  std::string folder_;
  bool existed_ = false;
  std::set<std::string> data_, plain_;
};

// A folder as compared with the program folder: resolved, no final '/'.
std::string FolderForCompare(const std::string& folder) {
  std::error_code ec;
  // weakly_canonical follows links and removes ".." even when the last parts of the path do not
  // exist yet, as with the folder of a new company. On an error the text is compared as given.
  fs::path p = fs::weakly_canonical(fs::path(folder), ec);
  std::string s = ec ? folder : p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool AnyCompanyFile(const char* folder) {
  // Numbers run from 1 to the first invalid one. One company file is enough, so CompanyCreateFiles
  // refuses such a folder even when no version is detected in it.
  for (int n = 1; FileNumberValid(n); ++n)
    if (FileIsCompanyFile(n) && NxExists(DataPathIn(folder, n).c_str()) == 0) return true;
  return false;
}

// A folder whose data files live on a database server.
bool ServerLinked(const char* folder) { return PkFileExists((WithSlash(folder) + nx::kServerLinkFile).c_str()) == 0; }

// The server's refusal: the message, then the server's own words.
void ServerRefusalShow() {
  std::vector<std::string> lines;
  PkMessageLines(kMsgServerRefused, &lines);
  char said[512] = {};
  NxServerMessage(said, sizeof said);
  std::string rest = said;
  while (!rest.empty()) {
    // Cuts at the last blank that leaves at most 70 characters: with blanks at positions 66 and
    // 75, the piece has 66.
    size_t cut = rest.size() <= kServerTextWidth ? rest.size() : rest.rfind(' ', kServerTextWidth);
    // A word longer than the width is cut at 70. A cut of 0, from a blank at the very start, would
    // take nothing away and the loop would not end.
    if (cut == std::string::npos || cut == 0) cut = std::min(rest.size(), kServerTextWidth);
    lines.push_back("  " + rest.substr(0, cut));
    rest.erase(0, cut);
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  }
  std::vector<char*> list;
  // The pointers reach into the strings of lines, so they are gathered after the last line is
  // added; growth of the vector could move the text.
  for (std::string& l : lines) list.push_back(l.data());
  MsgBoxShow(list.data(), static_cast<int>(list.size()), 0, MsgHelpContext(kMsgServerRefused), kMsgBoxPlain);
}

bool Blank(const char* text) {
  if (!text) return true;
  for (; *text; ++text)
    if (*text != ' ') return false;
  return true;
}

// Adds the accounts of an equity template to the company's chart, record by record, by way of a
// work file. The chart must already be unpacked, since it is opened here. The result is 0 when the
// template was read to its end.
int EquityAdd(int equity, const char* folder, const char* base) {
  FileHandle chart;
  int16_t h = 0;
  int st = FileOpenInFolder(kAcctFile, nx::kModeAccelerated, &h, folder);
  if (st != 0) return st;
  chart = FileHandle::Adopt(h);
  // The work file is this creation's own, in the new folder, under a name
  // nothing there has.
  std::string work = WithSlash(folder) + kEquityWorkFile;
  // EQUITY.DB is tried first, then EQUITY1.DB, EQUITY2.DB and so on up to EQUITY99.DB.
  // kFileNotFound marks a name as free; another status moves on to the next.
  for (int n = 1; NxExists(work.c_str()) != nx::kFileNotFound && n < 100; ++n)
    work = WithSlash(folder) + "EQUITY" + std::to_string(n) + ".DB";
  const std::string zip = WithSlash(base) + TemplateFileName(equity);
  st = PackvaultUnzip(zip.c_str(), work.c_str(), 0, 0, 0);
  if (st != 0) {
    MsgShow(kMsgTemplateCopy, kMsgOwnHelp);
    NxDelete(work.c_str());
    return st;
  }
  {
    // The braces end the converter's life before the work file is opened below.
    ns_QVConvert::CConvertCOA convert;
    convert.SetPathFileName(work.c_str());
    convert.Convert();
  }
  FileHandle equityFile;
  st = equityFile.OpenPath(work.c_str(), nx::kModeNormal, OpenReport::kAll);
  if (st == 0) {
    TagAccount account{};
    char key[nx::kMaxKeyLength + 1] = {};
    st = NxRead(nx::kOpGetFirst, equityFile.get(), key, &account, sizeof account);
    while (st == 0) {
      // The insert gets a key buffer of its own, so that it cannot disturb key, which is carried
      // from one read of the template to the next.
      char insertKey[nx::kMaxKeyLength + 1] = {};
      st = NxWrite(nx::kOpInsert, chart.get(), insertKey, &account, sizeof account);
      if (st != 0) break;
      st = NxRead(nx::kOpGetNext, equityFile.get(), key, &account, sizeof account);
    }
    // End of file is the normal way out of the loop, also for an empty template, and becomes 0 at
    // the return; another status is reported and handed back.
    if (st != 0 && st != nx::kEndOfFile) MsgDbError(st, 1, kEquityInsertOperation, kAcctFile, 0);
    equityFile.Close();
  }
  chart.Close();
  NxDelete(work.c_str());
  return st == nx::kEndOfFile ? 0 : st;
}

}  // namespace

const char* TemplateFileName(int number) {
  return number >= 1 && number <= kTemplateCount ? kTemplateFiles[number] : nullptr;
}

int64_t CompanySpaceNeeded(int companyType) {
  return companyType == kCompanyTypeBlank ? kSpaceNeededBlank : kSpaceNeededTemplate;
}

// The message is shown here, so a caller just stops on true. The comparison ignores case and uses
// resolved paths, so a link that leads to the program folder counts as that folder.
bool IsProgramFolder(const char* folder) {
  if (Blank(folder)) return false;
  const std::string program = FolderForCompare(ProgramPath());
  if (strcasecmp(FolderForCompare(folder).c_str(), program.c_str()) != 0) return false;
  MsgShow(kMsgProgramFolder, kMsgOwnHelp);
  return true;
}

// The library is loaded and released within each call. -1 stands for a library that cannot be
// loaded or lacks the entry point; otherwise the library's own result comes back, and the callers
// take 0 as success.
int PackvaultUnzip(const char* zipPath, const char* targetPath, int flags, intptr_t window, int reserved) {
  const std::string library = WithSlash(ProgramPath()) + kPackvaultLibrary;
  void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return -1;
  auto fn = reinterpret_cast<KYQVUnZipFileFn>(dlsym(lib, "KYQVUnZipFile"));
  if (!fn) {
    dlclose(lib);
    return -1;
  }
  const int result = fn(zipPath, targetPath, flags, window, reserved);
  dlclose(lib);
  return result;
}

int TemplateUnzip(int chartTemplate, int equityTemplate, const char* folder, const char* baseFolder) {
  const char* chartName = TemplateFileName(chartTemplate);
  if (!chartName || (equityTemplate != 0 && !TemplateFileName(equityTemplate))) return nx::kInvalidOperation;
  ns_QVConvert::CConvertCOA chartConvert;
  const std::string zip = WithSlash(baseFolder) + chartName;
  const std::string target = DataPathIn(folder, kAcctFile);
  int st = PackvaultUnzip(zip.c_str(), target.c_str(), 0, 0, 0);
  if (st != 0) {
    MsgShow(kMsgTemplateCopy, kMsgOwnHelp);
    return st;
  }
  chartConvert.SetPath(folder);
  chartConvert.Convert();
  if (equityTemplate != 0) st = EquityAdd(equityTemplate, folder, baseFolder);
  // The second conversion runs after EquityAdd has put its accounts in the chart, provided the
  // converter has its file open. Unlike the first, its result counts: false gives
  // kChartConvertFailed.
  if (st == 0 && chartConvert.IsOpen() && !chartConvert.Convert()) st = kChartConvertFailed;
  return st;
}

int TemplateFilesCopy(const TemplateCopy* list, const char* folder, const char* baseFolder) {
  if (!list) return 0;
  CProgress progress("RSMsgCopyFiles", kTemplateSteps);
  for (; list->templateNumber != 0; ++list) {
    progress.Step();
    const char* name = TemplateFileName(list->templateNumber);
    if (!name) return nx::kInvalidOperation;
    const std::string source = WithSlash(baseFolder) + name;
    const std::string target = DataPathIn(folder, list->dataFile);
    const int st = list->packed ? PackvaultUnzip(source.c_str(), target.c_str(), 0, 0, 0)
                                : NxCopy(source.c_str(), target.c_str(), 1);
    if (st != 0) {
      MsgShow(kMsgTemplateCopy, kMsgOwnHelp);
      // The incomplete target is deleted here; the files copied before it stay for the caller to
      // undo.
      NxDelete(target.c_str());
      return st;
    }
  }
  return 0;
}

int CopyWUnitFile(const char* folder, const char* sourceFolder) {
  const std::string source = WithSlash(sourceFolder) + FileName(kWeightUnitFile);
  const std::string target = DataPathIn(folder, kWeightUnitFile);
  const int st = NxCopy(source.c_str(), target.c_str(), 1);
  if (st != 0) {
    MsgShow(kMsgTemplateCopy, kMsgOwnHelp);
    NxDelete(target.c_str());
  }
  return st;
}

int FormatFilesCopy(int16_t handle, const char* folder) {
  CProgress progress("RSMsgCopyFmtFiles", kFormSteps);
  FileHandle gnrl;
  if (handle > 0) {
    gnrl = FileHandle::Borrow(handle);
  } else {
    const std::string path = GnrlPathOf(folder);
    if (int st = gnrl.OpenPath(path.c_str(), nx::kModeNormal)) {
      MsgDbErrorPath(st, 1, -100, path.c_str(), 0);
      return st;
    }
  }
  FormatPref formats{};
  if (int st = FormFormatsGet(gnrl.get(), &formats)) return st;
  const std::string base = WithSlash(BasePath());
  const std::string target = WithSlash(folder);
  int status = 0;
  std::string last;
  auto copy = [&](const std::string& name) {
    // Remembers the target being written, so that the incomplete file can be deleted after a
    // failure. PkFileCopy takes the target first.
    last = target + name;
    if (PkFileCopy(last.c_str(), (base + name).c_str()) == 0) return true;
    status = -1;
    MsgShow(kMsgFormCopy, kMsgOwnHelp);
    return false;
  };
  for (int slot = 0; slot < kFormSlotsDefined && status == 0; ++slot) {
    progress.Step();
    char name[32];
    FormFileName(slot, name, &formats);
    if (!copy(name)) break;
    for (const PlainForms& p : kPlainForms) {
      if (p.slot != slot) continue;
      // The break leaves this short list alone; the status of -1 set by copy then ends the slot
      // loop. For slot 6, the slot's own form is followed by PLAINST.FMT and PLAINSB.FMT.
      for (const char* plain : p.names)
        if (plain && !copy(std::string(plain) + ".FMT")) break;
    }
  }
  if (status != 0) {
    PkFileDelete(last.c_str());
    return status;
  }
  for (const char* pattern : kExtraFormPatterns) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(base, ec)) {
      if (!e.is_regular_file()) continue;
      const std::string name = e.path().filename().string();
      if (fnmatch(pattern, name.c_str(), FNM_CASEFOLD) != 0) continue;
      if (PkFileCopy((target + name).c_str(), (base + name).c_str()) != 0) {
        MsgShow(kMsgFormCopy, kMsgOwnHelp);
        break;
      }
    }
  }
  return 0;
}

// Returns 0 when the company was made and 1 when it was not. The status gives the reason, but some
// refusals leave it at 0, so a caller must look at both. Once the folder is there, a failure that
// returns 1 goes through fail, which first undoes what was made.
int CompanyCreateFiles(int16_t listHandle, int companyType, char interfaceKind, const char* folder,
                       const char* name, int noRegister, int* status, int32_t w1, int32_t w2, int32_t w3) {
  int ignored = 0;
  if (!status) status = &ignored;
  *status = 0;
  char checked[kFolderSize] = {};
  std::snprintf(checked, sizeof checked, "%s", folder ? folder : "");
  if (!PathValidate(checked) || IsProgramFolder(checked)) return 1;
  folder = checked;
  WindowContextScope context(w1, w2, w3);
  if (interfaceKind != 'C' && interfaceKind != 'I') interfaceKind = 'N';
  // A creation killed here before is taken away first.
  CreationUndo::LeftoverUndo(folder);
  // Company files already there are never written over.
  const int version = CompanyVersionDetect(folder, nullptr);
  if (version != kVersionNone || AnyCompanyFile(folder)) {
    MsgShow(kMsgIncompleteCompany, kMsgOwnHelp);
    *status = kResultCancelled;
    return 1;
  }
  // On a database server the company's database is made first; its files
  // then go in as into a folder's own database.
  if (ServerLinked(folder)) {
    if ((*status = NxServerCreateCompany(folder)) != 0) {
      ServerRefusalShow();
      return 1;
    }
  }
  // Taken before PkFolderCreate, so that a folder made below counts as new and goes away whole on
  // a failure.
  CreationUndo undo(folder);
  if (PkFolderCreate(folder) != 0) {
    MsgShow(kMsgFolderNotMade, kMsgOwnHelp);
    *status = kResultCancelled;
    return 1;
  }
  auto fail = [&]() {
    undo.Undo();
    return 1;
  };
  if (!undo.MarkWrite()) {
    *status = nx::kCreateIoError;
    return fail();
  }
  if ((*status = CompanyFilesCreate(folder)) != 0) return fail();
  const std::string base = BasePath();
  if (companyType == kCompanyTypeBlank) {
    *status = BlankPrefsWrite(folder, interfaceKind);
    if (*status == 0) *status = CopyWUnitFile(folder, base.c_str());
  } else {
    // A non-profit company gets equity template 0, and TemplateUnzip then adds no equity accounts.
    const int equity = companyType == kCompanyTypeNonProfit ? 0 : g_businessForm + kEquityTemplateBase;
    *status = TemplateUnzip(companyType + kChartTemplateBase, equity, folder, base.c_str());
    if (*status == 0) {
      TemplateCopy list[sizeof kTemplateCopies / sizeof kTemplateCopies[0]];
      std::memcpy(list, kTemplateCopies, sizeof list);
      list[0].templateNumber = companyType + kReportDetailBase;
      list[1].templateNumber = companyType + kReportHeaderBase;
      *status = TemplateFilesCopy(list, folder, base.c_str());
    }
    // Each step runs while the status is still 0, so the first failure is the one reported.
    if (*status == 0 && !UDFSetupInitCompany(folder)) *status = kUdfSetupFailed;
    if (*status == 0) *status = OpenInvHeadersBuild(folder);
  }
  // Neither a template nor a blank company can know the year: the working
  // date's, so that the first entry of a new company finds its period.
  if (*status == 0) *status = TemplatePeriodsWrite(folder);
  if (*status != 0) return fail();
  // A company whose settings could not be made is no company.
  if (companyType != kCompanyTypeBlank && !InterfaceKindSet(interfaceKind, folder)) return fail();
  // A failure here leaves the status at 0; the return value of 1 alone tells the caller.
  if (!SysSecurityOff(folder) || !SysProductHistoryOn(folder)) return fail();
  if (name && *name && !CompanyNameSet(folder, name)) return fail();
  // The form files are written before the mark goes: a creation killed
  // while copying them leaves no folder that opens as a company.
  FormatFilesCopy(0, folder);
  undo.MarkRemove();
  // A failed entry in the company list shows in the status while the return stays 0, since the
  // company's files exist and are kept. A handle of 0 or a nonzero noRegister skips the list.
  if (listHandle > 0 && noRegister == 0) *status = CompanyListAdd(listHandle, name, folder);
  return 0;
}

// Returns 1 for success and 0 for failure, the reverse of CompanyCreateFiles. It passes list
// handle 0, so the new company is not entered in a list here.
int ZORCreateCompany(int companyType, char interfaceKind, int businessForm, const char* name, const char* folder,
                     int32_t w1, int32_t w2, int32_t w3) {
  g_companyType = companyType;
  g_businessForm = businessForm;
  int status = 0;
  if (companyType < 1 || companyType > kCompanyTypeCount) return 0;
  const int rc = CompanyCreateFiles(0, companyType, interfaceKind, folder, name, 0, &status, w1, w2, w3);
  return rc == 0 && status == 0 ? 1 : 0;
}

// For the screen: the module's choices.
void CompanyCreateChoicesSet(int companyType, int businessForm) {
  g_companyType = companyType;
  g_businessForm = businessForm;
}
