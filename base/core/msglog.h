// The Message Log: a report collected over a whole job.
#pragma once

int MsgLogOpen();
int MsgLogWrite(const char* text, int column, int lineFeeds);
int MsgLogNewLines(int n);
int MsgLogPageHeader(int a, int b);
int MsgLogWriteTitle(const char* label, int titleText);
int MsgLogClose();
bool MsgLogIsOpen();

// Where the Message Log goes. The default writes text pages into MSGLOG.TXT
// of the company data folder (a form feed between pages); the report writer
// takes its place through MsgLogOutputSet.
class MsgLogOutput {
 public:
  virtual ~MsgLogOutput() = default;
  virtual int Start(const char* title) = 0;   // 0 started
  virtual int WriteText(const char* text, int column, int lineFeeds) = 0;
  virtual int LineFeed(int n) = 0;
  virtual int NewPage() = 0;
  virtual int PageHeader(int a, int b) = 0;
  virtual int End() = 0;                      // prints and finishes
  virtual int LinesOnPage() const = 0;
  virtual int PageLength() const = 0;
};
// Makes the log that the next MsgLogOpen starts (null: the text pages).
// Returns the previous factory.
using MsgLogOutputFactory = MsgLogOutput* (*)();
MsgLogOutputFactory MsgLogOutputSet(MsgLogOutputFactory factory);
inline constexpr const char* kMsgLogFileName = "MSGLOG.TXT";
inline constexpr int kMsgLogPageLines = 60;
