// A line and its header are deleted under one transaction: deleting the line
// first and stopping on a failed header delete would leave a header without
// lines behind.
#include "posting/runs/tranview_remove.h"

#include <cstring>

#include "core/datafiletable.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "posting/runs/tran_remove.h"

namespace {

bool Done(int st) { return st == 0 || st == nx::kKeyNotFound || st == nx::kEndOfFile; }

void Note(PostResult* r, int file, int operation, int status) {
  r->fileId = file;
  r->operation = operation;
  r->status = status;
}

template <class Line>
int LineRead(int16_t handle, int file, uint32_t position, Line* line, PostResult* r) {
  uint32_t at = position;
  const int st = NxRead(nx::kOpGetDirect, handle, &at, line, sizeof *line);
  if (st != 0) Note(r, file, nx::kOpGetDirect, st);
  return st;
}

int Delete(int16_t handle, int file, void* record, int size, PostResult* r) {
  const int st = NxWrite(nx::kOpDelete, handle, nullptr, record, size);
  if (st != 0) Note(r, file, nx::kOpDelete, st);
  return st;
}

// The scope's end: a failure rolls back, success commits.
int Finish(TxnScope* txn, int st, int file, PostResult* r) {
  if (st != 0) {
    txn->Abort();
    return st;
  }
  const int c = txn->Commit();
  if (c != 0) Note(r, file, 20, c);
  return c;
}

}  // namespace

int32_t GLTranLineRemove(int16_t hdrHandle, int16_t lineHandle, uint32_t linePosition, PostResult* r) {
  *r = PostResult{};
  TxnScope txn(kGLLineFile);
  if (int st = txn.Begin(); st != 0) {
    Note(r, kGLLineFile, 19, st);
    return st;
  }
  auto work = [&]() -> int {
    TagLedgerDetail line{};
    if (int st = LineRead(lineHandle, kGLLineFile, linePosition, &line, r); st != 0) return st;
    if (int st = Delete(lineHandle, kGLLineFile, &line, sizeof line, r); st != 0) return st;
    TagLedgerDetail other{};
    int st = GLTranDetailCheck(lineHandle, line.journalCode, line.transNumber, &other, r);
    if (st == 0) return 0;
    if (!Done(st)) return st;
    TagGLHeader header{};
    st = GLTranHeaderCheck(hdrHandle, line.journalCode, line.transNumber, &header, r);
    if (Done(st) && st != 0) return 0;  // a line without a header: nothing more to go
    if (st != 0) return st;
    return Delete(hdrHandle, kGLHeaderFile, &header, sizeof header, r);
  };
  return Finish(&txn, work(), kGLLineFile, r);
}

int32_t CashTranLineRemove(int16_t hdrHandle, int16_t lineHandle, int16_t arOiHandle, int16_t apOiHandle,
                           uint32_t linePosition, PostResult* r, KyOIHeader* apOiHeader, KyOIHeader* arOiHeader) {
  *r = PostResult{};
  TxnScope txn(kCashLineFile);
  if (int st = txn.Begin(); st != 0) {
    Note(r, kCashLineFile, 19, st);
    return st;
  }
  auto work = [&]() -> int {
    TagCashDetail line{};
    if (int st = LineRead(lineHandle, kCashLineFile, linePosition, &line, r); st != 0) return st;
    int st = CashTranOpenInvRemove(arOiHandle, apOiHandle, &line, r, apOiHeader, arOiHeader);
    if (!Done(st)) return st;
    // The open-item removal moved nothing on the line file; the line is
    // made current again all the same before its delete.
    if (st = LineRead(lineHandle, kCashLineFile, linePosition, &line, r); st != 0) return st;
    if (st = Delete(lineHandle, kCashLineFile, &line, sizeof line, r); st != 0) return st;
    TagCashDetail other{};
    st = CashTranDetailCheck(lineHandle, line.transNumber, &other, r);
    if (st == 0) return 0;
    if (!Done(st)) return st;
    TagCashHeader header{};
    st = CashTranHeaderCheck(hdrHandle, line.transNumber, &header, r);
    if (Done(st) && st != 0) return 0;
    if (st != 0) return st;
    return Delete(hdrHandle, kCashHeaderFile, &header, sizeof header, r);
  };
  return Finish(&txn, work(), kCashLineFile, r);
}

int32_t GLTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, TagGLHeader* header, PostResult* r) {
  return GLTranRemove(nx::kOpDelete, hdrHandle, lineHandle, header, r);
}

int32_t CashTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, int16_t arOiHandle, int16_t apOiHandle,
                            TagCashHeader* header, PostResult* r) {
  return CashTranRemove(nx::kOpDelete, hdrHandle, lineHandle, arOiHandle, apOiHandle, header, r, nullptr, nullptr);
}
