/*
 * Makes room after an anchor line of a stored document and writes new lines there.
 * DocLinesInsertAfter collects the numbers that follow the anchor, has DocLinesShift work out the
 * distance from those numbers alone, and only then opens a transaction to move old lines and
 * insert new ones. DocTextLineMake builds a line for such a call, leaving its number to the
 * insertion. FilePlace stands apart and brings a file back to a remembered record.
 */
#include "docs/doc_lineinsert.h"

#include <algorithm>
#include <cstring>

#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/txnscope.h"
#include "docs/doc_kinds.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"

namespace {

constexpr int kHighestLineNo = INT16_MAX;

bool Exhausted(int st) { return st == nx::kEndOfFile || st == nx::kKeyNotFound; }

// Relies on the line record beginning with the same bytes as the key's header part.
BiPoLineKey KeyOfLine(const TagBiPoDetail& line, int16_t lineNo) {
  BiPoLineKey key{};
  std::memcpy(&key.header, &line, sizeof key.header);
  key.lineNo = lineNo;
  return key;
}

int Reported(int st, int op, int file) {
  MsgDbError(st, 1, op, file, 0);
  return st;
}

// The numbers of the anchor's document's lines after it, ascending.
int FollowingLines(int16_t detail, int lineFile, const TagBiPoDetail& anchor, std::vector<int16_t>* out) {
  // At 32767 the number after the anchor would not fit in int16_t, and no line can follow.
  if (anchor.LineNo >= kHighestLineNo) return 0;
  const BiPoLineKey first = KeyOfLine(anchor, static_cast<int16_t>(anchor.LineNo + 1));
  BiPoLineKey key = first;
  TagBiPoDetail line{};
  int op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, detail, &key, &line, sizeof line);
  while (st == 0 && DocLineBelongs(line, first)) {
    out->push_back(line.LineNo);
    op = nx::kOpGetNext;
    st = NxRead(op, detail, &key, &line, sizeof line);
  }
  return st == 0 || Exhausted(st) ? 0 : Reported(st, op, lineFile);
}

// Moves each line up by shift, the last first, so that no number is ever
// held twice.
int LinesMove(int16_t detail, int lineFile, const TagBiPoDetail& anchor, const std::vector<int16_t>& following,
              int shift) {
  // With 10 and 15 moving by 5, 15 becomes 20 before 10 takes 15.
  for (auto n = following.rbegin(); n != following.rend(); ++n) {
    BiPoLineKey key = KeyOfLine(anchor, *n);
    TagBiPoDetail line{};
    // The update below passes no key, so this read must first make the line current; it also
    // brings in the fields to be kept.
    int st = NxRead(nx::kOpGetEqual, detail, &key, &line, sizeof line);
    if (st != 0) return Reported(st, nx::kOpGetEqual, lineFile);
    line.LineNo = static_cast<int16_t>(*n + shift);
    st = NxWrite(nx::kOpUpdate, detail, nullptr, &line, sizeof line);
    if (st != 0) return Reported(st, nx::kOpUpdate, lineFile);
  }
  return 0;
}

}  // namespace

TagBiPoDetail DocTextLineMake(const TagBiPoDetail& anchor, const char* custVendCode, bool hidden, const char* text) {
  TagBiPoDetail line{};
  std::memcpy(&line, &anchor, kBiPoHeaderKeySize);
  line.LineKind = hidden ? kLineHidden : kLineDescription;
  // The last byte stays zero, so the code remains terminated.
  std::memset(line.ItemCode, ' ', sizeof line.ItemCode - 1);
  line.ItemCode[0] = hidden ? 'H' : 'D';
  if (custVendCode != nullptr)
    std::memcpy(line.CustVendCode, custVendCode, strnlen(custVendCode, sizeof line.CustVendCode - 1));
  if (text != nullptr) std::memcpy(line.Description, text, strnlen(text, sizeof line.Description - 1));
  return line;
}

int DocLinesShift(int16_t anchorLineNo, int count, const std::vector<int16_t>& following) {
  if (count <= 0) return 0;
  if (anchorLineNo + kDocLineStep * count > kHighestLineNo) return -1;
  if (following.empty()) return 0;
  const int shift = std::max(0, anchorLineNo + kDocLineStep * (count + 1) - following.front());
  // The numbers ascend, so checking the last one covers them all.
  return following.back() + shift > kHighestLineNo ? -1 : shift;
}

int DocLinesInsertAfter(int kind, int16_t detail, const TagBiPoDetail& anchor, std::vector<TagBiPoDetail>* lines,
                        int32_t* inserted) {
  *inserted = 0;
  const DocKindInfo* info = DocKindInfoOf(kind);
  if (info == nullptr) return nx::kInvalidOperation;
  if (lines->empty()) return 0;
  KeyPath byNumber(detail, 0);
  std::vector<int16_t> following;
  int st = FollowingLines(detail, info->lineFile, anchor, &following);
  if (st != 0) return st;
  const int count = static_cast<int>(lines->size());
  const int shift = DocLinesShift(anchor.LineNo, count, following);
  if (shift < 0) {
    AfterTransaction([] { MsgShow(kMsgLineNumbersUsedUp, kMsgOwnHelp); });
    return kMsgLineNumbersUsedUp;
  }
  TxnScope txn(info->lineFile);
  st = txn.Begin();
  if (st != 0) return st;
  if (shift > 0) st = LinesMove(detail, info->lineFile, anchor, following, shift);
  // A failed move leaves st nonzero, which skips every insert and leads to the abort.
  for (int i = 0; st == 0 && i < count; ++i) {
    TagBiPoDetail& line = (*lines)[i];
    // The number also stays in the caller's vector. The cast cannot overflow, as DocLinesShift has
    // checked the highest new number.
    line.LineNo = static_cast<int16_t>(anchor.LineNo + kDocLineStep * (i + 1));
    st = NxWrite(nx::kOpInsert, detail, nullptr, &line, sizeof line);
    if (st != 0) Reported(st, nx::kOpInsert, info->lineFile);
  }
  if (st != 0) {
    txn.Abort();
    return st;
  }
  st = txn.Commit();
  if (st == 0) *inserted = count;
  return st;
}

FilePlace::FilePlace(int16_t handle) : handle_(handle) {
  held_ = handle_ > 0 && NxPosition(nx::kOpGetPosition, handle_, &position_) == 0;
}

int FilePlace::Restore() {
  if (!held_) return 0;
  // Cleared before the attempt, so the destructor does not repeat an explicit restore, even a
  // failed one.
  held_ = false;
  return NxPosition(nx::kOpRestorePosition, handle_, &position_);
}
