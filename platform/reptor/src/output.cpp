// Ending a job: the pages rendered for the device, a file that appears whole
// or not at all, printing through lp, and the user's Esc while it runs.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "job.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "pdf.h"
#include "spawn.h"

namespace rpi {

std::string DefaultPrinter();

namespace {

constexpr int kPrintSeconds = 120;
// The widest line, in bytes, that Tell puts in its box before it wraps.
constexpr size_t kTellWidth = 74;

// The length test comes first because the pointer arithmetic below would otherwise start before
// the string.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  return strncasecmp(s.c_str() + s.size() - tail.size(), tail.c_str(), tail.size()) == 0;
}

// A file written under a name of its own beside the target and renamed over
// it when complete; dropped on failure, so nothing half written stands.
class OutFile {
 public:
  // Covers the callers' early returns. After a successful Commit there is no descriptor and no
  // temporary name left, so this does nothing.
  ~OutFile() { Drop(); }
  // The temporary name is the target plus a random suffix, such as report.txt.0012abcd~, so it
  // lies in the same folder and the final rename stays within one file system. A name already
  // taken is tried again, up to 20 names in all; another error, such as a missing folder, ends the
  // loop at once.
  bool Create(const std::string& target, std::string* error) {
    target_ = target;
    std::random_device rd;
    for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, ".%08x~", static_cast<unsigned>(rd()));
      temp_ = target + suffix;
      fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      *error = "The report cannot be written to " + target + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  // Failure is sticky: after one failed write the later ones do nothing and return false, and
  // Commit refuses the file. A caller may therefore ignore a single result. The loop is needed
  // because write may take only part of the data.
  bool Write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0 && !failed_) {
      ssize_t n = write(fd_, p, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed_ = true;
        // errno is kept now, since later calls may overwrite it before Commit builds its message.
        // A write of zero bytes sets no errno and is reported as a full disk.
        errno_ = n < 0 ? errno : ENOSPC;
        break;
      }
      p += n;
      size -= static_cast<size_t>(n);
    }
    return !failed_;
  }
  bool Write(const std::string& s) { return Write(s.data(), s.size()); }
  // The order matters: the data is synced and the descriptor closed before the rename, so the
  // target's name never goes to a file whose contents failed to reach the disk. The descriptor is
  // closed even after a failed write, and the first error is the one reported.
  bool Commit(std::string* error) {
    if (!failed_ && fsync(fd_) != 0) failed_ = true, errno_ = errno;
    if (close(fd_) != 0 && !failed_) failed_ = true, errno_ = errno;
    fd_ = -1;
    if (!failed_ && rename(temp_.c_str(), target_.c_str()) != 0) failed_ = true, errno_ = errno;
    if (failed_) {
      *error = "The report cannot be written to " + target_ + ": " + std::strerror(errno_);
      Drop();
      return false;
    }
    // The temporary name now belongs to nothing of ours; clearing it keeps Drop from unlinking it.
    temp_.clear();
    return true;
  }
  // May be called repeatedly: Conclude calls it after a failed render, and the destructor calls it
  // again.
  void Drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
  }

 private:
  std::string target_, temp_;
  int fd_ = -1;
  bool failed_ = false;
  int errno_ = 0;
};

// Progress while pages render, and the user's way out.
class Progress {
 public:
  // The box's first text line says what is being done and stays; Page rewrites the second for each
  // page.
  Progress(const std::string& what, int pages) : pages_(pages) {
    box_ = PkProgressOpen(nullptr, true);
    PkProgressText(box_, 0, what.c_str());
    PkProgressRange(box_, 0, pages);
  }
  ~Progress() {
    if (box_ > 0) PkProgressClose(box_);
  }
  // Shows the page; false when the user pressed Esc and confirmed.
  bool Page(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "Page %d of %d", n, pages_);
    PkProgressText(box_, 1, text);
    PkProgressStep(box_);
    PkMessagePump();
    // Drains the waiting keys, so keys other than Esc are swallowed. Answering No goes on with the
    // rest of the queue, and a further Esc asks again.
    while (PkKeyPending()) {
      if (PkKeyRead() != kPkKeyEsc) continue;
      int answer = PkMessageBox({"Stop the report?", "Nothing is printed and the file is not kept."}, "\x02Yes,No", 0,
                                kPkBoxQuestion, " Report ");
      if (answer == 1) return false;
    }
    return true;
  }

 private:
  int box_ = -1;
  int pages_;
};

// Renders every page through draw(page items); 27 when the user stopped it.
template <typename Draw>
int32_t EachPage(Job& job, const std::string& what, Draw draw) {
  // Lives as long as this call, so its destructor closes the box on each way out.
  Progress progress(what, job.spool.Pages());
  std::vector<Item> items;
  for (int p = 0; p < job.spool.Pages(); ++p) {
    if (!job.spool.Load(p, &items)) {
      SetLastMessage("The report's spool file cannot be read.");
      return rp::kRpEndFailed;
    }
    // A draw that fails leaves the message to its own code; WritePdf's sets one here, while the
    // text and HTML ones just return the write's result.
    if (!draw(p, items)) return rp::kRpEndFailed;
    // Asked after the page is drawn, so an Esc confirmed after the last page still cancels the
    // whole report.
    if (!progress.Page(p + 1)) {
      SetLastMessage("The report was stopped; nothing was printed or kept.");
      return rp::kRpEndCancelled;
    }
  }
  return rp::kRpEnded;
}

// The sink refers to out, which must therefore outlive the writer. PDF bytes pass from cairo
// through this function into OutFile::Write, whose false return comes back as a cairo error.
int32_t WritePdf(Job& job, OutFile& out, const std::string& what) {
  PdfWriter pdf(job, [&out](const unsigned char* data, size_t size) { return out.Write(data, size); });
  int32_t rc = EachPage(job, what, [&](int, const std::vector<Item>& items) {
    if (pdf.Page(items)) return true;
    SetLastMessage("The PDF cannot be made.");
    return false;
  });
  std::string error;
  // Finish runs even after a stop or a failed page, but its error counts only if the pages went
  // well. A report the user cancelled thus stays cancelled and does not turn into a failure.
  if (!pdf.Finish(&error) && rc == rp::kRpEnded) {
    SetLastMessage("The PDF cannot be made: " + error);
    rc = rp::kRpEndFailed;
  }
  return rc;
}

// The form feed goes before each page but the first, so three pages hold two of them and the file
// does not end in one.
int32_t WriteText(Job& job, OutFile& out, const std::string& what) {
  return EachPage(job, what, [&](int p, const std::vector<Item>& items) {
    std::string page = p ? "\f" : "";
    for (const std::string& line : PageText(items)) page += Utf8(line) + "\n";
    return out.Write(page);
  });
}

// Working byte by byte is sound in UTF-8: the five characters are ASCII, and no byte of a longer
// sequence has an ASCII value. Quotes are included so the result also fits an attribute.
std::string Escape(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

int32_t WriteHtml(Job& job, OutFile& out, const std::string& what) {
  std::string title = Escape(Utf8(job.title));
  // The results of this write and of the closing one are not looked at, because OutFile remembers
  // a failure until Commit.
  out.Write("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
            "</title>\n<style>\n.page { page-break-after: always; margin-bottom: 2em; }\n"
            "pre { font-family: \"DejaVu Sans Mono\", monospace; }\n</style>\n</head>\n<body>\n");
  int32_t rc = EachPage(job, what, [&](int p, const std::vector<Item>& items) {
    std::string block = "<div class=\"page\" id=\"page-" + std::to_string(p + 1) + "\"><pre>\n";
    for (const std::string& line : PageText(items)) block += Escape(Utf8(line)) + "\n";
    return out.Write(block + "</pre></div>\n");
  });
  out.Write("</body>\n</html>\n");
  return rc;
}

// Ends a file-making render: the file stands only when everything went well.
int32_t Conclude(int32_t rc, OutFile& out, const std::string& target) {
  // A cancelled report is dropped without a message, as the user has just confirmed it. A failed
  // one shows the last message set, or a general one if that is empty.
  if (rc != rp::kRpEnded) {
    out.Drop();
    if (rc == rp::kRpEndFailed) {
      std::string why = VorReportLastMessage();
      Tell(why.empty() ? "The report cannot be written to " + target + "." : why);
    }
    return rc;
  }
  std::string error;
  if (!out.Commit(&error)) {
    Tell(error);
    return rp::kRpEndFailed;
  }
  return rp::kRpEnded;
}

// The device is looked at before the name: the HTML device writes HTML even to a path ending in
// .pdf. For the other devices that come here the ending chooses PDF, and anything else gives plain
// text.
int32_t Export(Job& job) {
  OutFile out;
  std::string error;
  if (!out.Create(job.exportPath, &error)) {
    Tell(error);
    return rp::kRpEndFailed;
  }
  std::string what = "Writing " + job.exportPath;
  int32_t rc;
  if (job.device == rp::kRpDeviceHtml) rc = WriteHtml(job, out, what);
  else if (EndsWithNoCase(job.exportPath, ".pdf")) rc = WritePdf(job, out, what);
  else rc = WriteText(job, out, what);
  return Conclude(rc, out, job.exportPath);
}

// The program folder as the open packet gave it, else the engine's own.
std::string ProgramFolder(const Job& job) {
  // Without a given folder, dladdr finds the loaded module that contains VorReportEngine, and its
  // path is cut at the last slash. A path with no slash, or a failed lookup, gives the current
  // folder.
  if (!job.programFolder.empty()) return job.programFolder;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&VorReportEngine), &info) && info.dli_fname) {
    std::string self = info.dli_fname;
    size_t slash = self.rfind('/');
    if (slash != std::string::npos) return self.substr(0, slash);
  }
  return ".";
}

// A file name from the report's title: letters, digits and a few safe marks.
std::string FileNameOf(const std::string& title) {
  std::string name;
  // Slashes and dots become underscores, so a title cannot lead into another folder: "Sales:
  // Q1/Q2" gives "Sales_ Q1_Q2.pdf". The unsigned type is needed because isalnum is undefined for
  // negative values other than EOF.
  for (unsigned char c : title) {
    bool safe = std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == ',' || c == '(' || c == ')';
    name += safe ? static_cast<char>(c) : '_';
  }
  size_t s = name.find_first_not_of(" _");
  name = s == std::string::npos ? std::string() : name.substr(s);
  while (!name.empty() && (name.back() == ' ' || name.back() == '_')) name.pop_back();
  if (name.empty()) name = "Report";
  // Cut before the ending is added, so the name has at most 64 bytes and keeps its .pdf.
  return name.substr(0, 60) + ".pdf";
}

// When no export path was given the name is made up here, and only then is the user told where the
// file went. The rename in Commit replaces a file already under that name.
int32_t PdfFile(Job& job) {
  bool named = job.exportPath.empty();
  std::string target = named ? ProgramFolder(job) + "/" + FileNameOf(job.title) : job.exportPath;
  OutFile out;
  std::string error;
  if (!out.Create(target, &error)) {
    Tell(error);
    return rp::kRpEndFailed;
  }
  int32_t rc = Conclude(WritePdf(job, out, "Writing " + target), out, target);
  if (rc == rp::kRpEnded && named) Tell("The report was written to\n" + target);
  return rc;
}

std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// Makes a temporary PDF, hands it to lp and removes it if lp succeeds. When lp fails the file is
// kept and named in the message, so the finished report is not lost.
int32_t Print(Job& job, const std::string& printer) {
  std::string pattern = TempFolder() + "/vantrel-report-XXXXXX.pdf";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back(0);
  // The call writes the chosen name into the buffer, hence the writable, null-terminated copy; 4
  // is the length of ".pdf" after the X's.
  int fd = mkostemps(path.data(), 4, O_CLOEXEC);
  if (fd < 0) {
    Tell("The report cannot be printed: no file can be made in " + TempFolder() + ".");
    return rp::kRpEndFailed;
  }
  // Only the name is wanted. The empty file stays to hold it until OutFile renames the finished
  // PDF over it.
  close(fd);
  std::string file = path.data();
  OutFile out;
  std::string error;
  int32_t rc = rp::kRpEndFailed;
  if (out.Create(file, &error)) rc = Conclude(WritePdf(job, out, "Printing on " + printer), out, file);
  else Tell(error);
  if (rc != rp::kRpEnded) {
    // OutFile has removed its own temporary file; this removes the empty one that held the name.
    unlink(file.c_str());
    return rc;
  }
  std::string title = job.title.empty() ? "Vantrel report" : Utf8(job.title);
  // The copies are left to lp, so the PDF holds the pages once. The "--" ends the options, so the
  // path after it is taken as a file.
  RunResult r = RunProgram({"lp", "-d", printer, "-n", std::to_string(job.copies), "-t", title, "--", file}, kPrintSeconds);
  if (r.started && r.exitCode == 0) {
    unlink(file.c_str());
    return rp::kRpEnded;
  }
  std::string why = r.output;
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  if (why.empty()) why = r.started ? "lp ended with status " + std::to_string(r.exitCode) : "lp cannot be started";
  Tell("The report could not be printed on " + printer + ":\n" + why + "\nThe report was kept in " + file + ".");
  return rp::kRpEndFailed;
}

}  // namespace

// The message is stored whole, before wrapping. The loop runs while s is at most the size, so an
// empty text still gives the box one empty line.
void Tell(const std::string& text) {
  SetLastMessage(text);
  std::vector<std::string> lines;
  size_t s = 0;
  while (s <= text.size()) {
    size_t e = text.find('\n', s);
    if (e == std::string::npos) e = text.size();
    std::string line = text.substr(s, e - s);
    while (line.size() > kTellWidth) {
      // Breaks after the last blank or slash within the first 74 bytes, which suits long paths.
      // With none, or one only at the very start, the line is cut at 74; each pass therefore
      // shortens it.
      size_t cut = line.find_last_of(" /", kTellWidth - 1);
      cut = cut == std::string::npos || cut == 0 ? kTellWidth : cut + 1;
      lines.push_back(line.substr(0, cut));
      line = line.substr(cut);
    }
    lines.push_back(line);
    s = e + 1;
  }
  PkMessageBox(lines, nullptr, 0, kPkBoxPlain, " Report ");
}

// The preview counts as ended whatever happens in it. On the printer device an empty name first
// becomes the default printer, and if the result is the PDF-file name in any letter case, a file
// is written instead of calling lp.
int32_t EndJob(Job& job) {
  switch (job.device) {
    case rp::kRpDevicePreview:
      Preview(job);
      return rp::kRpEnded;
    case rp::kRpDevicePrinter: {
      std::string printer = job.printer.empty() ? DefaultPrinter() : job.printer;
      if (strcasecmp(printer.c_str(), rp::kRpPdfFile) == 0) return PdfFile(job);
      return Print(job, printer);
    }
    default:
      return Export(job);
  }
}

}  // namespace rpi
