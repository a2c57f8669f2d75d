// Report writer tests: a company folder with its "0Company" record, a
// recording report engine that keeps every packet the writer sends and
// answers its queries, and reports started in direct mode on it or on a file
// of the test's own.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "company.h"
#include "gnrlfile.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "panelkit/files.h"
#include "reports/writer/repengine.h"
#include "reports/writer/writer.h"
#include "reptor/reptor.h"
#include "screens.h"

namespace wt {

using Bytes = std::vector<uint8_t>;

struct Sent {
  int32_t handle;
  int32_t op;
  int16_t code;  // -1 for ops 4 and 5
  Bytes bytes;   // the packet as its length word gives it
  template <typename T>
  T As() const {
    T v{};
    std::memcpy(&v, bytes.data(), std::min(sizeof v, bytes.size()));
    return v;
  }
  std::string Text() const;  // the text of a 129 or 137 packet
};

// The engine the writer talks to in these tests.
struct Recorder {
  std::vector<Sent> sent;
  std::set<int> refused;          // codes refused (commands and queries)
  bool refuseOpen = false;
  bool noPrinter = false;         // the default-printer query finds none
  int16_t linesPerPage = 60;
  int16_t lineHeight = 1;         // answer of 253
  int16_t lineValue = 1;          // every font's line value in the state record
  uint8_t font = 0;               // the current font (248)
  int32_t handle = 7;
  bool ended = false;

  // The codes sent with op 2 and asked with op 3 (9, 248, 252, 253 as
  // negative numbers, so that a query is told from a command), in order.
  std::vector<int> Codes() const;
  std::vector<Sent> Of(int16_t code, int32_t op = rp::kRpOpCommand) const;
  size_t Count(int16_t code, int32_t op = rp::kRpOpCommand) const { return Of(code, op).size(); }
};

Recorder& Rec();
int32_t RecordingEngine(int32_t handle, int32_t op, void* packet);
int16_t RecordingPrinter(char* out, int32_t size);
int16_t RecordingSetupRead(rp::TagRepSetup* setup, const char* baseFolder);

// The report set-up the tests start with: the engine's defaults.
rp::TagRepSetup DefaultSetup();

// A zeroed report in direct mode for an output kind, with the default set-up.
TagRepInfo Direct(uint8_t kind, bool wide = false);

// The recording engine and the handed text file, installed from Install()
// until Restore() (a fresh recording each time).
class RecordingOutput {
 public:
  void Install();
  void Restore();

 private:
  ReportEngineCalls previousEngine_{};
  ReportOutputCalls previousOutput_{};
};

class WriterTest : public company::CompanyFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts the company record: name, three address lines, phone and fax.
  void PutCompany(const char* name = "Acme Supply Co.", const char* phone = "(555) 123-4567",
                  const char* fax = "(555) 123-9999");
  // Starts a direct report on the recording engine.
  void StartRecorded(TagRepInfo* report, uint8_t kind = kRepPreview);
  // Starts a direct text-file report (format) on a file the test opens at
  // path (or on an open handle).
  void StartOnFile(TagRepInfo* report, uint8_t format, const std::string& path);
  void StartOnHandle(TagRepInfo* report, uint8_t format, int handle);
  // A spreadsheet-file report (formats 3 to 6) writing path.
  void StartOnSheet(TagRepInfo* report, uint8_t format, const std::string& path);

  std::string Read(const std::string& path) const;

  RecordingOutput output_;
};

// A key waiting at the nth poll of the keyboard, then the keys of the list.
class KeyAtPoll : public ScreenRecorder {
 public:
  KeyAtPoll(int poll, std::initializer_list<int32_t> keys) : ScreenRecorder(keys), poll_(poll) {}
  KeyAtPoll(int poll, const std::string& script) : ScreenRecorder(script), poll_(poll) {}
  bool KeyWaiting() override { return !fired_ && ++polls_ >= poll_; }
  int32_t ReadKey() override {
    if (!fired_ && polls_ >= poll_) {
      fired_ = true;
      return 'x';
    }
    return ScreenRecorder::ReadKey();
  }

 private:
  int poll_;
  int polls_ = 0;
  bool fired_ = false;
};

// A text-file report as pages (split at form feeds) of lines without their
// trailing blanks or carriage returns; empty pages at the end left out.
inline std::vector<std::vector<std::string>> TextPages(const std::string& text) {
  auto trimmed = [](std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
  };
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  for (char c : text) {
    if (c == '\f') {
      if (!line.empty()) pages.back().push_back(trimmed(line));
      line.clear();
      pages.emplace_back();
    } else if (c == '\n') {
      pages.back().push_back(trimmed(line));
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) pages.back().push_back(trimmed(line));
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// What a text-file report opens next (handed over through fileOpen): the
// format as the layout dialog would set it, and an open file, or for a
// spreadsheet format the path its writer creates.
inline int g_nextHandle = -1;
inline uint8_t g_nextFormat = 0;
inline std::string g_nextSheetPath;
int OpenHanded(TagRepInfo* report);

// The output a report chooses through ChooseDefaultKind: the default set-up
// and g_chosenKind. ChooseOutputs installs it with OpenHanded and sets a
// preview.
// (Inline: in the library they would draw the report writer into programs
// that do not link it.)
inline uint8_t g_chosenKind = kRepPreview;
inline int ChooseDefaultKind(TagRepInfo* report, const char*, const char*, const char*) {
  ReportSetupPut(report, DefaultSetup());
  report->outputKind = g_chosenKind;
  return ReportOutputOpen(report);
}
inline void ChooseOutputs() {
  ReportOutputCalls output;
  output.fileOpen = &OpenHanded;
  output.layoutDialog = &ChooseDefaultKind;
  ReportOutputCallsSet(output);
  g_chosenKind = kRepPreview;
}
// A text-file report's lines from the first holding heading on (the lines
// above carry the clock): trailing blanks off, form feeds and returns out.
inline std::vector<std::string> ReportLinesFrom(const std::string& text, const std::string& heading) {
  std::vector<std::string> out;
  std::string line;
  bool body = false;
  for (char c : text) {
    if (c != '\n') {
      if (c != '\f' && c != '\r') line += c;
      continue;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.find(heading) != std::string::npos) body = true;
    if (body) out.push_back(line);
    line.clear();
  }
  return out;
}

// For runs that take a report starter: a wide text-file report on
// TextReportPath(), titled by argument (a const char*). 1 when started.
std::string TextReportPath();
int StartTextReport(TagRepInfo* report, void* title);

}  // namespace wt
