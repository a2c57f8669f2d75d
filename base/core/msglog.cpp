/*
 * Keeps at most one report open, held in g_log: MsgLogOpen has the current factory make an output
 * and starts it, the write calls go through to it, and MsgLogClose ends and deletes it. While no
 * log is open, the write calls do nothing and still return 0. TextPages gathers a line in memory
 * so that several writes can share it, and LineFeed sends it to the file.
 */
#include "core/msglog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "panelkit/resources.h"
#include "panelkit/util.h"

namespace {

class TextPages : public MsgLogOutput {
 public:
  int Start(const char* title) override {
    std::string path = DataPath();
    if (!path.empty() && path.back() != '/') path += '/';
    path += kMsgLogFileName;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return -1;
    title_ = title ? std::string(title).substr(0, 50) : std::string();
    Heading();
    return 0;
  }
  int WriteText(const char* text, int column, int lineFeeds) override {
    if (!file_) return 0;
    column = std::max(0, column);
    std::string t = text ? text : "";
    // Pads the pending line out to the column, then overlays the text there. With "abc" pending,
    // "xy" at column 5 gives "abc  xy"; at column 1 it gives "axy".
    if (static_cast<int>(line_.size()) < column) line_.resize(column, ' ');
    line_.replace(column, std::min(t.size(), line_.size() - column), t);
    return LineFeed(lineFeeds);
  }
  int LineFeed(int n) override {
    if (!file_) return 0;
    for (int i = 0; i < n; ++i) {
      while (!line_.empty() && line_.back() == ' ') line_.pop_back();
      std::fprintf(file_, "%s\n", line_.c_str());
      line_.clear();
      ++lines_;
    }
    return 0;
  }
  int NewPage() override {
    if (!file_) return 0;
    if (!line_.empty()) LineFeed(1);
    std::fputc('\f', file_);
    // Reset before Heading, whose two line feeds then count towards the new page.
    lines_ = 0;
    ++page_;
    Heading();
    return 0;
  }
  int PageHeader(int, int) override {
    Heading();
    return 0;
  }
  int End() override {
    if (!file_) return 0;
    if (!line_.empty()) LineFeed(1);
    int rc = std::fclose(file_) == 0 ? 0 : -1;
    file_ = nullptr;
    return rc;
  }
  int LinesOnPage() const override { return lines_; }
  int PageLength() const override { return kMsgLogPageLines; }
  ~TextPages() override { End(); }

 private:
  void Heading() {
    char date[16] = {};
    PkDateText(PkToday(), date, true);
    char head[128];
    std::snprintf(head, sizeof head, "%-50s %s  Page %d", title_.c_str(), date, page_);
    WriteText(head, 0, 2);
  }
  std::FILE* file_ = nullptr;
  std::string line_, title_;
  int lines_ = 0, page_ = 1;
};

MsgLogOutput* MakeTextPages() { return new TextPages; }
MsgLogOutputFactory g_logFactory = &MakeTextPages;
MsgLogOutput* g_log = nullptr;

// Breaks the page before a write, not after one, so a log that ends on a full page gets no empty
// page behind it. Text still pending in the line isn't counted.
void LogPageCheck() {
  if (g_log && g_log->LinesOnPage() >= g_log->PageLength()) g_log->NewPage();
}

}  // namespace

MsgLogOutputFactory MsgLogOutputSet(MsgLogOutputFactory factory) {
  MsgLogOutputFactory previous = g_logFactory;
  g_logFactory = factory ? factory : &MakeTextPages;
  return previous;
}

bool MsgLogIsOpen() { return g_log != nullptr; }

int MsgLogOpen() {
  if (g_log) return 0;
  MsgLogOutput* log = g_logFactory();
  if (!log) return -1;
  SharedState* state = SharedStateGet();
  // The output kind is put back even when Start fails, so opening the log leaves the shared
  // setting as it was, whatever Start does to it.
  uint8_t kind = state->reportOutputKind;
  int rc = log->Start("Message Log");
  state->reportOutputKind = kind;
  if (rc != 0) {
    delete log;
    return -1;
  }
  g_log = log;
  return 0;
}

int MsgLogWrite(const char* text, int column, int lineFeeds) {
  if (!g_log) return 0;
  LogPageCheck();
  g_log->WriteText(text ? text : "", column, lineFeeds);
  return 0;
}

int MsgLogNewLines(int n) {
  if (!g_log) return 0;
  LogPageCheck();
  g_log->LineFeed(n);
  return 0;
}

int MsgLogPageHeader(int a, int b) {
  if (g_log) g_log->PageHeader(a, b);
  return 0;
}

int MsgLogWriteTitle(const char* label, int titleText) {
  if (!g_log) return 0;
  char title[311] = {};
  if (PkTextGet(titleText, title, sizeof title) != 0) title[0] = 0;
  std::string line = std::string(label ? label : "");
  // Cuts or pads the label to 10 characters, so titles start at column 10.
  line.resize(10, ' ');
  line += title;
  return MsgLogWrite(line.c_str(), 0, 1);
}

int MsgLogClose() {
  if (!g_log) return 0;
  g_log->End();
  delete g_log;
  g_log = nullptr;
  return 0;
}
