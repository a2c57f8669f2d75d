// The Message Log of a job as a report: through the report writer to the
// preview, and to the log file as every Message Log goes (MSGLOG.TXT in the
// company folder, or whatever output was in place before).
//
// A job puts it in place for its run; the Message Log opened while the scope
// stands goes both ways. Scopes nest: an inner one changes nothing.
#pragma once

#include "core/msglog.h"

class MsgLogReportScope {
 public:
  MsgLogReportScope();
  ~MsgLogReportScope();
  MsgLogReportScope(const MsgLogReportScope&) = delete;
  MsgLogReportScope& operator=(const MsgLogReportScope&) = delete;

 private:
  MsgLogOutputFactory previous_ = nullptr;
};
