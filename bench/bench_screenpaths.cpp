// The paths users take, timed through the program itself: vantrel runs on a
// copy of the sample company with the on-line ledger on and types what a
// user types (a key script), so every entry is numbered, saved and posted by
// the screens as they do it.
//   (a) general journal: entries of 4 lines typed and saved with F10 (and
//       posted to the accounts as they are saved), at
//       10,000 and 100,000 GL lines;
//   (b) invoices of 10 product lines, each row stored as it is left, saved
//       and posted with F10;
//   (c) the program started on a company and left, on the sample company and
//       on the company (a) left with 100,000 lines: the first start after the
//       session that wrote it, and the median of the five starts after that
//       (one start's figure is one scheduling's luck);
//   (d) the same three on folders whose company is on a database server (a
//       scratch one, reached over a Unix socket): each folder holds the link
//       file, its database is made as File > New makes it, and the sample
//       company's files are copied in as the company copy copies them.
// Each figure is the run less a run that only starts and leaves, so program
// start is not counted in (a) and (b). Bytes are those the program handed to
// write calls (wchar of /proc/PID/io: the database, its log and checkpoints);
// on a server, those its write-ahead log grew by (the whole server's).
// Peak memory is the program's (VmHWM).
//   --quick            (a) at 1,000 and 10,000 lines, (b) 100 invoices
//   --lines=N          (a) at N and 10 x N lines
//   --invoices=N       (b) with N invoices (default 500)
//   --engine=pg        (d) as well; --engine=pg-only: (d) alone
//   --service=NAME     (d) on that service's server, not a scratch one (its
//                      role makes a database per company, left there after)
//   --only=a|b|c       that measure alone ((c) without the larger company)
//   --keep             the companies left in the folder named at the end
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nxengines.h"

namespace fs = std::filesystem;

namespace {

const std::string kProg = VANTREL_PROG_DIR;

struct Run {
  bool ok = false;
  double seconds = 0;
  long long written = 0;  // wchar, or the server's log bytes
  long peakKb = 0;
};

long long IoField(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  const size_t n = std::strlen(field);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, n, field) == 0) return std::atoll(line.c_str() + n);
  return -1;
}

// The server's service when (d) runs: companies then go onto it, each a
// database named from this run's folder and the company's.
std::string g_service, g_dbPrefix;

// Where the server's write-ahead log stands, in bytes; -1 when unknown.
long long ServerLog() {
  const std::string command = "psql 'service=" + g_service +
                              " dbname=postgres' -XAtqc \"SELECT pg_wal_lsn_diff(pg_current_wal_lsn(), '0/0')::int8\" "
                              "2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, p) != nullptr;
  return pclose(p) == 0 && read ? std::atoll(line) : -1;
}

// vantrel on the company with the keys of the script file; its output to
// /dev/null. The child is read before it is reaped, so its counters stay.
Run Vantrel(const std::string& company, const std::string& script) {
  Run r;
  const long long logBefore = g_service.empty() ? 0 : ServerLog();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    const std::string program = kProg + "/vantrel";
    execl(program.c_str(), program.c_str(), "--keys-file", script.c_str(), company.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  siginfo_t info{};
  if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.written = IoField(pid, "wchar:");
  int status = 0;
  // VmHWM is gone once the child has exited; its rusage keeps the peak.
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.peakKb = usage.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!g_service.empty()) r.written = ServerLog() - logBefore;
  return r;
}

bool WriteScript(const std::string& path, const std::string& keys) {
  std::ofstream out(path, std::ios::binary);
  out << keys;
  return bool(out);
}

Run Keys(const std::string& company, const std::string& keys) {
  const std::string path = company + ".keys";
  if (!WriteScript(path, keys)) return {};
  Run r = Vantrel(company, path);
  fs::remove(path);
  return r;
}

// Records of a data file, as nxdump --stat counts them.
long Records(const std::string& file) {
  const std::string command = kProg + "/nxdump --stat '" + file + "' 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  long count = -1;
  char line[256];
  while (std::fgets(line, sizeof line, p))
    if (std::strncmp(line, "Records:", 8) == 0) count = std::atol(line + 8);
  pclose(p);
  return count;
}

// The records of file as nxdump prints them ("" when it cannot).
std::string Dump(const std::string& file) {
  const std::string command = kProg + "/nxdump '" + file + "' 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {};
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// The sample company in folder company on the server, each folder its own
// database: the database made as File > New makes it, every data file
// copied whole and the form files beside them, as the company copy does.
bool ServerSample(const std::string& company, const char* name) {
  const std::string seed = company + ".seed";
  std::error_code ec;
  fs::copy(kProg + "/SAMPDATA", seed, fs::copy_options::recursive, ec);
  if (ec || !fs::create_directories(company, ec)) return false;
  std::ofstream(company + "/" + nx::kServerLinkFile) << "service=" << g_service << " dbname=" << g_dbPrefix << name << "\n";
  if (NxServerCreateCompany(company.c_str()) != nx::kOk) return false;
  std::vector<char> names(1 << 16);
  int32_t count = 0;
  if (NxListFiles(seed.c_str(), names.data(), int32_t(names.size()), &count) != nx::kOk) return false;
  for (const char* p = names.data(); count-- > 0; p += std::strlen(p) + 1)
    if (NxCopy((seed + "/" + p).c_str(), (company + "/" + p).c_str()) != nx::kOk) return false;
  for (const auto& e : fs::directory_iterator(seed, ec)) {
    const std::string file = e.path().filename().string();
    if (e.is_regular_file() && file.rfind("nexdb.", 0) != 0) fs::copy_file(e.path(), company + "/" + file, ec);
  }
  NxIdle();
  fs::remove_all(seed, ec);
  return !ec;
}

// A copy of the sample company with the on-line ledger and register on and
// journal entries posted as they are saved, set on System Preferences as a
// user sets them.
std::string SampleCopy(const std::string& dir, const char* name) {
  const std::string company = dir + "/" + name;
  std::error_code ec;
  if (!g_service.empty()) {
    if (!ServerSample(company, name)) return {};
  } else {
    fs::copy(kProg + "/SAMPDATA", company, fs::copy_options::recursive, ec);
    if (ec) return {};
  }
  if (!Keys(company, "Alt+S \"s\" Enter*6 \"Y\" Enter \"Y\" Enter*2 \"Y\" F10 Enter Enter Esc").ok) return {};
  return company;
}

// (a) Entries of 4 lines: 1400 and 1110 and 5101 debited, 2400 credited.
std::string JournalKeys(int entries) {
  const std::string lines =
      "\"1400\" Enter \"Prepaid\" Enter \"50.25\" Enter \"1110\" Enter Enter \"20\" Enter "
      "\"5101\" Enter Enter \"10\" Enter \"2400\" Enter Enter Enter \"80.25\" F10\n";
  std::string keys = "Alt+T Enter \"GJ\" Enter Enter \"RENT\" Enter Enter Enter " + lines;
  for (int i = 1; i < entries; ++i) keys += "Enter Enter \"RENT\" Enter Enter Enter " + lines;
  return keys + "Esc Esc\n";
}

// (b) The company's ten products, each with stock, and its customer, made
// through the set-up wizard as a new user makes them.
bool InvoiceCompany(const std::string& company) {
  std::string products = "Alt+F \"s\" Tab*5 Enter F10";
  for (int i = 1; i <= 10; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "P%02d", i);
    products += std::string(" \"") + code + "\" Tab \"Widget\" Tab Tab Tab Tab \"25\" Tab \"100000\" Tab \"2\" Tab F10";
  }
  if (!Keys(company, products + " Esc Enter F10").ok) return false;
  return Keys(company, "Alt+F \"s\" Tab*3 Enter \"WALK\" Tab \"Walk Stores\" Tab*11 \"STAX\" Tab \"N30\" F10 Esc Enter F10")
      .ok;
}

std::string InvoiceKeys(int invoices) {
  std::string lines;
  for (int i = 1; i <= 10; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "P%02d", i);
    lines += std::string(" \"") + code + "\" Enter Enter \"1\" Enter \"1\" Enter Enter Enter";
  }
  std::string keys = "Alt+D \"i\"";
  for (int i = 0; i < invoices; ++i) keys += " Enter Enter \"WALK\" Enter F10" + lines + " F10 F10\n";
  return keys + " Esc Esc\n";
}

void Report(const char* what, const Run& base, const Run& run, long units, const char* unit) {
  const double seconds = run.seconds - base.seconds;
  const double bytes = double(run.written - base.written);
  std::printf("%-34s %9ld %-13s %10.0f %s/s  %9.0f bytes/%s  peak %6ld KB%s\n", what, units, unit,
              seconds > 0 ? units / seconds : 0.0, unit, units > 0 ? bytes / units : 0.0, unit, run.peakKb,
              run.ok ? "" : "  (the run failed)");
}

// (c) on company: the first start after the session that wrote it, then
// the median of the starts after it; how says which company it is.
void StartFigures(const char* t, const std::string& company, const std::string& how) {
  const Run first = Keys(company, "Esc\n");
  std::vector<double> ms;
  bool ok = first.ok;
  for (int i = 0; i < 5; ++i) {
    const Run r = Keys(company, "Esc\n");
    ok = ok && r.ok;
    ms.push_back(r.seconds * 1000);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s(c) start and leave, %s: %.1f ms, then %.1f ms (median of 5), peak %ld KB%s\n", t, how.c_str(),
              first.seconds * 1000, ms[ms.size() / 2], first.peakKb, ok ? "" : "  (a start failed)");
}

// (a), (b) and (c) on new companies in dir, each figure's name led by tag
// ("(a)" or "(d) (a)"); the count of measures that failed.
char g_only = 0;

int Measure(const std::string& dir, const std::string& tag, int lines, int invoices) {
  int failed = 0;
  const char* t = tag.c_str();
  // (c) and the start every other figure leaves out.
  const std::string sample = SampleCopy(dir, "sample");
  if (sample.empty()) {
    std::fprintf(stderr, "the sample company could not be copied from %s\n", kProg.c_str());
    return 1;
  }
  if (g_only == 0 || g_only == 'c') StartFigures(t, sample, "sample company");

  // (a) at two sizes: the larger within 1.5x the cost of a line of the smaller.
  const int sizes[] = {lines, 10 * lines};
  double perLine[2] = {};
  std::string largest;
  for (int s = 0; s < 2 && (g_only == 0 || g_only == 'a'); ++s) {
    const std::string company = SampleCopy(dir, s == 0 ? "journal_small" : "journal_large");
    if (company.empty()) {
      std::fprintf(stderr, "the journal company could not be made\n");
      ++failed;
      continue;
    }
    const long before = Records(company + "/ZORGLTD.DB");
    const std::string accounts = Dump(company + "/ZORACCT.DB");
    const Run base = Keys(company, "Esc\n");
    const Run run = Keys(company, JournalKeys(sizes[s] / 4));
    const long lines = Records(company + "/ZORGLTD.DB") - before;
    // Entries saved but not posted would time only half the path.
    if (Dump(company + "/ZORACCT.DB") == accounts) {
      std::fprintf(stderr, "(a) the entries were not posted to the accounts\n");
      ++failed;
    }
    char what[64];
    std::snprintf(what, sizeof what, "%s(a) journal, %d lines", t, sizes[s]);
    Report(what, base, run, lines, "GL line");
    failed += !run.ok || lines != sizes[s];
    perLine[s] = lines > 0 ? (run.seconds - base.seconds) / double(lines) : 0;
    largest = company;
  }
  if (perLine[0] > 0)
    std::printf("%s(a) cost of a line at the larger size: %.2fx the smaller\n", t, perLine[1] / perLine[0]);

  // (c) on the company of the larger journal.
  if (!largest.empty()) StartFigures(t, largest, std::to_string(sizes[1]) + " GL lines");

  if (g_only != 0 && g_only != 'b') return failed;
  // (b)
  const std::string billing = SampleCopy(dir, "invoices");
  if (billing.empty() || !InvoiceCompany(billing)) {
    std::fprintf(stderr, "the invoicing company could not be made\n");
    ++failed;
  } else {
    const long before = Records(billing + "/ZORINDT.DB");
    const Run base = Keys(billing, "Esc\n");
    const Run run = Keys(billing, InvoiceKeys(invoices));
    const long lines = Records(billing + "/ZORINDT.DB") - before;
    Report((tag + "(b) invoices of 10 lines").c_str(), base, run, lines / 10, "invoice");
    Report((tag + "(b) the same by document line").c_str(), base, run, lines, "doc line");
    failed += !run.ok || lines != 10L * invoices;
  }
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false, local = true, server = false, keep = false;
  std::string service;
  int invoices = 500;
  int lines = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    else if (std::strncmp(argv[i], "--invoices=", 11) == 0) invoices = std::max(1, std::atoi(argv[i] + 11));
    else if (std::strncmp(argv[i], "--lines=", 8) == 0) lines = std::max(4, std::atoi(argv[i] + 8) / 4 * 4);
    else if (std::strcmp(argv[i], "--engine=pg") == 0) server = true;
    else if (std::strcmp(argv[i], "--engine=pg-only") == 0) server = true, local = false;
    else if (std::strncmp(argv[i], "--service=", 10) == 0) service = argv[i] + 10;
    else if (std::strncmp(argv[i], "--only=", 7) == 0 && argv[i][7] >= 'a' && argv[i][7] <= 'c') g_only = argv[i][7];
    else if (std::strcmp(argv[i], "--keep") == 0) keep = true;
    else {
      std::fprintf(stderr, "usage: %s [--quick] [--lines=N] [--invoices=N] [--engine=pg|pg-only [--service=NAME]] [--only=a|b|c] [--keep]\n", argv[0]);
      return 2;
    }
  }
  if (quick) invoices = std::min(invoices, 100);
  if (lines == 0) lines = quick ? 1000 : 10000;
  char tmpl[] = "/tmp/vantrel-bench-paths-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  int failed = 0;
  if (local) failed += Measure(dir, "", lines, invoices);
  if (server) {
    const std::string scratch = service.empty() ? nxengines::ScratchStart() : std::string();
    if (service.empty() && scratch.empty()) {
      std::fprintf(stderr, "the scratch database server would not start\n");
      ++failed;
    } else {
      g_service = service.empty() ? "nxtest" : service;
      g_dbPrefix = "vt_" + dir.substr(dir.size() - 6) + "_";
      const std::string folders = dir + "/server";
      fs::create_directories(folders);
      std::printf("(d): the same on a database server over a Unix socket\n");
      failed += Measure(folders, "(d) ", lines, invoices);
      g_service.clear();
      nxengines::ScratchStop(scratch);
    }
  }

  std::error_code ec;
  if (keep) std::printf("companies kept in %s\n", dir.c_str());
  else fs::remove_all(dir, ec);
  if (failed) std::fprintf(stderr, "%d measure(s) did not run as the program should\n", failed);
  return failed ? 1 : 0;
}
