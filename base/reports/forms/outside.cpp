/*
 * Runs the outside programs FORMBLD and QRX for forms and answers questions about an external
 * forms package. For a laser form, LaserFormStart compiles the form text into a temporary file,
 * remembers its path in g_laserTemp and lays it over the report; the file stays until
 * LaserFormTempRemove or the next start deletes it. QRX is started on a thread of its own and not
 * waited for, while FORMBLD is waited for because its exit code and output decide the result.
 * ExtFormsLocate sets g_packageFolder, which the other package calls read, so it has to succeed
 * first.
 */
#include "reports/forms/outside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/datafiles.h"
#include "core/messages.h"
#include "core/statuswin.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/process.h"
#include "panelkit/resources.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"
#include "reports/writer/repengine.h"
#include "reports/writer/repoutput.h"

namespace {

std::string g_packageFolder;   // ending in '/', empty when not found
bool g_downloadShown = false;  // the download status shows the first time only
std::string g_laserTemp;       // the temporary laser form of the running job

void SpawnErrorBox() {
  const char* title = PkAppTitle();
  PkMessageBoxAnswer(nullptr, kSpawnError, std::string(title ? title : "").substr(0, 63).c_str(), kPkFlagsOk, 0);
}

// An empty folder stays empty; adding the slash would turn it into the root folder.
std::string Folder(const char* folder) {
  std::string f = folder ? folder : "";
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

bool FileHasBytes(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// The printer field may fill its whole array without a terminator, hence strnlen. Only trailing
// blanks are cut, and a blank field gives an empty name.
std::string PrinterOf(const TagRepInfo* report) {
  if (!report) return {};
  const rp::TagRepSetup setup = ReportSetupOf(*report);
  std::string name(setup.printer, strnlen(setup.printer, sizeof setup.printer));
  const size_t last = name.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

// The status screen `name` shown and closed again.
void StatusFlash(const char* name) {
  char title[kPkTextMaxChars + 1] = {};
  // Without a resource text the screen's own name serves as the title, so the window is never
  // untitled for that reason.
  if (PkResourceTextGet(name, title, sizeof title) != 0) std::snprintf(title, sizeof title, "%s", name);
  if (StatusWindowOpen(6, 10, 20, 3, 40, title) == 0) StatusWindowClose();
}

}  // namespace

// Tries the bare name, then ".EXE", then ".exe", and returns the first that exists, or an empty
// string. Existence is all it tests; whether the file may be run is left to the caller.
std::string OutsideProgramPath(const char* name) {
  const std::string base = Folder(ProgramPath()) + name;
  for (const std::string& path : {base, base + ".EXE", base + ".exe"})
    if (access(path.c_str(), F_OK) == 0) return path;
  return {};
}

// Returns 0 only when the compiler ended with 0 and left a non-empty file. kFormBldNotRun means
// the user has already seen a message; a nonzero exit code or kFormBldNoOutput has not been shown
// yet.
int FormBldCompile(const char* formText, const char* output, const char* printer) {
  const std::string program = OutsideProgramPath("FORMBLD");
  if (program.empty()) {
    MsgShow(kMsgOutsideProgramMissing, kMsgOwnHelp);
    return kFormBldNotRun;
  }
  // Null arguments are passed as empty strings so that the ones after them keep their positions.
  const PkRunResult run = PkProgramRun({program, formText ? formText : "", output ? output : "", printer ? printer : ""});
  if (!run.started) {
    SpawnErrorBox();
    return kFormBldNotRun;
  }
  if (run.exitCode != 0) return run.exitCode;
  // A compiler that wrote nothing leaves no form to print on.
  return output && FileHasBytes(output) ? 0 : kFormBldNoOutput;
}

void FormBldFailedShow(int status) {
  char line1[] = "The form could not be compiled.";
  char line2[80];
  if (status == kFormBldNoOutput) std::snprintf(line2, sizeof line2, "The form compiler FORMBLD made no laser form.");
  else std::snprintf(line2, sizeof line2, "The form compiler FORMBLD ended with status %d.", status);
  char* lines[] = {line1, line2};
  MsgBoxShow(lines, 2, 0, kMsgOwnHelp, kMsgBoxPlain);
}

bool FormBldRun(const char* formText, const char* output, const char* printer) {
  return FormBldCompile(formText, output, printer) == 0;
}

// The form name is trimmed and cut at its first dot, so " INV.FRM " is passed as "INV"; without a
// dot it is kept whole. The port stays empty when there is no report.
std::vector<std::string> QrxArguments(const std::string& program, TagRepInfo* report, int mode,
                                      const char* formFile) {
  std::string form = formFile ? formFile : "";
  const size_t first = form.find_first_not_of(' ');
  form = first == std::string::npos ? std::string() : form.substr(first, form.find_last_not_of(' ') - first + 1);
  form = form.substr(0, form.find('.'));
  char port[rp::kRpPortSize + 1] = {};
  if (report) PrinterPortGet(PrinterOf(report).c_str(), port);
  std::string data = DataPath();
  return {program, "/ID=VANTREL", data, form, port, std::to_string(mode)};
}

// True means only that the start was handed to a thread; how QRX ends is not reported back.
bool QrxRun(TagRepInfo* report, int mode, const char* formFile) {
  const std::string program = OutsideProgramPath("QRX");
  if (program.empty()) {
    MsgShow(kMsgOutsideProgramMissing, kMsgOwnHelp);
    return false;
  }
  // Checked here because the thread below drops the result of the run, so a file that may not be
  // executed would otherwise fail without a message.
  if (access(program.c_str(), X_OK) != 0) {
    SpawnErrorBox();
    return false;
  }
  // The designer runs beside the program; a thread of its own waits for it
  // so that it leaves no zombie behind.
  std::thread([argv = QrxArguments(program, report, mode, formFile)] { PkProgramRun(argv); }).detach();
  return true;
}

bool QrxRunModeZero(TagRepInfo* report, const char* formFile) { return QrxRun(report, 0, formFile); }
bool QrxRunModeTwo(TagRepInfo* report, const char* formFile) { return QrxRun(report, 2, formFile); }

// Returns the path of the compiled form, which the caller must delete, or an empty string on
// failure, when no file is left behind.
std::string LaserFormCompile(const char* formFile, const char* printer) {
  // The form text: the form file's name with ".TXT" for its extension.
  std::string name = formFile ? formFile : "";
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  char text[kFormPathSize];
  if (!FormNamePath(name.c_str(), ".TXT", text, sizeof text)) return {};
  // A new file of the data folder, made here and no one else's: a clash
  // takes the next name.
  const std::string folder = Folder(DataPath());
  std::string temp;
  for (int n = 0; n < 1000 && temp.empty(); ++n) {
    // Process id 123456 with n = 0 gives QRX23456_0.LZR.
    const std::string candidate =
        folder + "QRX" + std::to_string(static_cast<unsigned>(getpid()) % 100000) + "_" + std::to_string(n) + ".LZR";
    // O_EXCL makes the existence test and the creation one step, so two processes whose ids share
    // their last five digits cannot take the same name.
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      // The file is created only to reserve the name; the compiler gets the path and writes it
      // itself.
      close(fd);
      temp = candidate;
    } else if (errno != EEXIST) {
      // Any other error, such as a folder that cannot be written, would meet the next name too, so
      // the search stops.
      return {};
    }
  }
  if (temp.empty()) return {};
  const int compiled = FormBldCompile(text, temp.c_str(), printer);
  if (compiled != 0) {
    unlink(temp.c_str());
    // A missing or unstartable compiler was reported already.
    if (compiled != kFormBldNotRun) FormBldFailedShow(compiled);
    return {};
  }
  return temp;
}

// The previous job's file is removed first, even when `report` is null.
bool LaserFormStart(TagRepInfo* report, const char* formFile) {
  LaserFormTempRemove();
  if (!report) return false;
  const std::string temp = LaserFormCompile(formFile, PrinterOf(report).c_str());
  if (temp.empty()) return false;
  // Stored before the overlay is tried, so the file can still be removed if the overlay is
  // refused.
  g_laserTemp = temp;
  return ReportFormOverlay(report->engineHandle, temp.c_str()) == 1;
}

bool LaserFormEnd(TagRepInfo*, const char*) { return true; }

// Does nothing when no file is held, so it can be called repeatedly; the result is 1 either way.
int LaserFormTempRemove() {
  if (!g_laserTemp.empty()) {
    unlink(g_laserTemp.c_str());
    g_laserTemp.clear();
  }
  return 1;
}

// Clears the stored folder first, so a failed search leaves none. `out` is empty when FRMPATH is
// unset, but holds the path that was looked for when the marker file is missing.
bool ExtFormsLocate(char* out, size_t size) {
  if (out && size) out[0] = 0;
  g_packageFolder.clear();
  const char* value = std::getenv("FRMPATH");
  if (!value) {
    MsgShow(kMsgFormsPathUnset, kMsgOwnHelp);
    return false;
  }
  const std::string folder = Folder(value);
  const std::string marker = folder + kFormsMarker;
  if (out && size) std::snprintf(out, size, "%s", marker.c_str());
  if (access(marker.c_str(), F_OK) != 0) {
    MsgShow(kMsgFormsPackageMissing, kMsgOwnHelp);
    return false;
  }
  g_packageFolder = folder;
  return true;
}

std::string ExtFormsFolder() { return g_packageFolder; }

// A null entry counts as not condensed and not method 'S'. The print method matters only for
// merchandise received and invoices; a type not listed gives an empty name, and the result is
// still 1.
int ExtFormsFormName(int type, char* out, size_t size, const void* entry) {
  if (!out || !size) return 1;
  const TransInfoEntry* e = static_cast<const TransInfoEntry*>(entry);
  const bool condensed = e && e->width == 'C';
  const char* name = "";
  switch (type) {
    case kDocumentTypePackingList: case kDocumentTypeCheckList: name = condensed ? "1138PKS2" : "1138PKS1"; break;
    case kDocumentTypePurchaseOrder: name = condensed ? "1138POCN" : "1138PO"; break;
    case kDocumentTypeMerchReceived: case kDocumentTypeInvoice:
      if (e && e->printMethod == 'S') name = condensed ? "1138SICN" : "1138SVIV";
      else name = condensed ? "1138PICN" : "1138PRIN";
      break;
    case kDocumentTypePurchaseReturn: case kDocumentTypeSalesReturn: name = condensed ? "1138CMCN" : "1138CMEM"; break;
    case kDocumentTypeStatement: name = condensed ? "1138STCN" : "1138STMN"; break;
    default: break;
  }
  std::snprintf(out, size, "%s", name);
  return 1;
}

int ExtFormsDownloadStart() {
  if (!g_downloadShown) {
    StatusFlash("RSMsgFRMDownLoad");
    g_downloadShown = true;
  }
  return ExtFormsStatusShow(0);
}

bool ExtFormsDownload(const char* name) {
  // The package's own form; nothing is transferred.
  const std::string path = g_packageFolder + (name ? name : "");
  (void)path;
  ExtFormsStatusShow(0);
  return true;
}

bool ExtFormsDownloadEnd(const char*) { return true; }

// Fails until ExtFormsLocate has stored a folder, and leaves that folder stored.
bool ExtFormsRemove() {
  if (g_packageFolder.empty()) return false;
  const std::string marker = g_packageFolder + kFormsRemoveMarker;
  (void)marker;
  StatusFlash("RSMsgFRMRemove");
  ExtFormsStatusShow(0);
  return true;
}

// 0 stands for "no message", which ExtFormsStatusShow takes as silence; status 0 and unlisted
// values both end there.
int ExtFormsStatusMessage(int status) {
  switch (status) {
    case 1: return 629;
    case 2: return 631;
    case 3: return 633;
    case 4: return 635;
    case 10: return 637;
    case 20: return 639;
    case 100: return 641;
    case -1: return 644;
    default: return 0;
  }
}

int ExtFormsStatusShow(int status) {
  if (const int message = ExtFormsStatusMessage(status)) MsgShow(message, kMsgOwnHelp);
  return 1;
}
