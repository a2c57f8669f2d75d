/*
 * ReadKey dumps the screen before a key is taken, so the log holds what was shown during the wait;
 * HookRecorder, FormProbe and TxnWatch do their own step first and then call their parent, while
 * EscRecorder and HoldingKeys never touch the key queue.
 */
#include "screens.h"

#include "nexdb/nexdb.h"

#include "peer.h"

ScreenRecorder::ScreenRecorder(const std::string& script) { EXPECT_TRUE(Feed(script)) << Error(); }

int32_t ScreenRecorder::ReadKey() {
  Record();
  return PkHeadless::ReadKey();
}

int ScreenRecorder::Count(const std::string& text) const {
  int n = 0;
  // Counts screens, not occurrences: a text standing twice on one screen adds 1.
  for (const std::string& s : seen_) n += s.find(text) != std::string::npos;
  return n;
}

bool ScreenRecorder::SawMessage(int n) const {
  std::vector<std::string> lines;
  return PkMessageLines(n, &lines) == 0 && !lines.empty() && Saw(lines[0]);
}

std::string ScreenRecorder::All() const {
  std::string all;
  for (const std::string& s : seen_) all += s + "\n----\n";
  return all;
}

void ScreenRecorder::Record() { seen_.push_back(PkScreenDump()); }

int32_t HookRecorder::ReadKey() {
  // The count is raised before the comparison, so hookAt 1 fires on the first read and the default
  // 0 on none.
  if (hook && ++reads_ == hookAt) hook();
  return ScreenRecorder::ReadKey();
}

int32_t FormProbe::ReadKey() {
  TagForm* form = PkFormCurrent();
  visited.push_back(form ? PkFieldCurrent(form) : -1);
  if (probe && form) probe(static_cast<int>(visited.size()) - 1, form);
  return ScreenRecorder::ReadKey();
}

int32_t HoldingKeys::ReadKey() {
  if (!done_) {
    peer_.Send('W');
    peer_.Recv();
    done_ = true;
  }
  return kPkKeyNone;
}

int32_t EscRecorder::ReadKey() {
  Record();
  return kPkKeyEsc;
}

int32_t TxnWatch::ReadKey() {
  if (NxInWriteTransaction()) ++insideTxn;
  return EscRecorder::ReadKey();
}
