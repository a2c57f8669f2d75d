// Page heading and small report operations.
#include "reports/writer/reportops.h"

#include <cstring>

#include "core/messages.h"
#include "core/screenkeys.h"
#include "panelkit/report.h"
#include "reports/writer/writer.h"

// ---- Break-off poll -----------------------------------------------------------------

namespace {

// 1 when a key is waiting and the run-time takes it as the user's.
bool KeyTaken(void* keyRecord) {
  PkKeyRecord local{};
  auto* record = keyRecord ? static_cast<PkKeyRecord*>(keyRecord) : &local;
  std::memset(record, 0, sizeof *record);
  if (!PkKeyPoll()) return false;
  return PkKeyPollAccept(record);
}

int AskStop(void* keyRecord) {
  uint8_t colours[5] = {};
  ScreenColorsGet(colours, kColorsSubEntry);
  int choice = 1;
  const int st = MsgAsk(kMsgReportStop, kMsgOwnHelp, &choice, nullptr, colours);
  if (keyRecord) std::memset(keyRecord, 0, sizeof(int32_t));
  return st == 0 && choice == 1 ? 1 : 0;
}

}  // namespace

int ReportCheckAbort(void* keyRecord) {
  if (!KeyTaken(keyRecord)) return 0;
  return AskStop(keyRecord);
}

int ReportCheckAbortExport(const TagRepInfo* report, void* keyRecord) {
  if (!KeyTaken(keyRecord)) return 0;
  if (report && ReportIsExportKind(report, kRepExportPaged)) return 1;
  return AskStop(keyRecord);
}
