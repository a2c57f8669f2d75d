/*
 * Doubles a Message Log while a scope object stands: calls on the log go to the output that was in
 * place before and to a report writer run. MsgLogReportScope swaps the output factory and keeps
 * the earlier one in g_fileLog. ReportLog reads that once, on construction, so the scope must
 * stand before the log is opened.
 */
#include "reports/msglog_report.h"

#include <memory>

#include "reports/writer/repinfo.h"
#include "reports/writer/writer.h"

namespace {

// The output that stood before the outermost scope: the log file.
MsgLogOutputFactory g_fileLog = nullptr;

class ReportLog : public MsgLogOutput {
 public:
  ReportLog() : file_(g_fileLog ? g_fileLog() : nullptr) {}
  int Start(const char* title) override {
    // A file output that fails to start is dropped and the report goes on alone.
    if (file_ && file_->Start(title) != 0) file_.reset();
    report_.direct = 1;
    report_.quiet = 1;
    report_.outputKind = kRepPreview;
    started_ = ReportOutputStart(&report_, title ? title : "") == 1;
    return 0;
  }
  int WriteText(const char* text, int column, int lineFeeds) override {
    if (file_) file_->WriteText(text, column, lineFeeds);
    if (started_) ReportWriteText(&report_, text ? text : "", column, lineFeeds);
    return 0;
  }
  int LineFeed(int n) override {
    if (file_) file_->LineFeed(n);
    if (started_) ReportLineFeed(&report_, n);
    return 0;
  }
  int NewPage() override {
    if (file_) file_->NewPage();
    if (started_) ReportNewPage(&report_);
    return 0;
  }
  int PageHeader(int a, int b) override { return file_ ? file_->PageHeader(a, b) : 0; }
  int End() override {
    if (started_) ReportEnd(&report_);
    started_ = false;
    return file_ ? file_->End() : 0;
  }
  int LinesOnPage() const override { return file_ ? file_->LinesOnPage() : report_.lineCounter; }
  int PageLength() const override { return file_ ? file_->PageLength() : kMsgLogPageLines; }

 private:
  std::unique_ptr<MsgLogOutput> file_;
  TagRepInfo report_{};
  bool started_ = false;
};

MsgLogOutput* MakeReportLog() { return new ReportLog; }

}  // namespace

MsgLogReportScope::MsgLogReportScope() {
  previous_ = MsgLogOutputSet(&MakeReportLog);
  // In a nested scope the factory handed back is MakeReportLog itself; kept in g_fileLog, it would
  // make ReportLog construct itself without end.
  if (previous_ != &MakeReportLog) g_fileLog = previous_;
}

MsgLogReportScope::~MsgLogReportScope() {
  MsgLogOutputSet(previous_);
  if (previous_ != &MakeReportLog) g_fileLog = nullptr;
}
