/*
 * Reads and updates records for posting and notes each attempt in a result block: the file, the
 * operation, the key and the status. The routines return the status and show nothing themselves;
 * PostResultReport later turns the block into one message, held back until the transaction is
 * over. The open-invoice pair also keeps the invoice header in step with its items, and the
 * account read can climb from an account to its top-level parent. The two key-path routines belong
 * together: what the switch saves is what the restore needs.
 */
#include "posting/postresult.h"

#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/heldnotices.h"
#include "core/msgscreens.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/openitems/oiheader.h"
#include "records/account_record.h"

namespace {

// Also wipes the posting's own error code and the mark that a message was shown, so a block used
// again can report again.
void Clear(PostResult* r) { std::memset(r, 0, sizeof *r); }

// A NUL-terminated copy of a key text of at most width bytes.
void CopyText(char* out, const char* text, size_t width) {
  // The target needs width + 1 bytes, the last for the terminator. A null text gives an empty
  // string.
  size_t n = text ? strnlen(text, width) : 0;
  std::memcpy(out, text, n);
  out[n] = 0;
}

// The deepest chain of accounts: levels '1' to '9'.
constexpr int kAcctLevels = 9;

}  // namespace

int PostOpenInvRead(int16_t handle, int32_t file, int32_t recordId, TagOpenInvoice* detail, PostResult* result,
                    KyOIHeader* header, bool saveBefore) {
  Clear(result);
  result->fileId = file;
  result->operation = nx::kOpGetEqual;
  // The key text holds the id's four raw bytes here, not readable characters. The handle must
  // stand on the record-id key path for the read to find the item.
  std::memcpy(result->keyText, &recordId, sizeof recordId);
  char key[255] = {};
  std::memcpy(key, &recordId, sizeof recordId);
  result->status = NxRead(nx::kOpGetEqual, handle, key, detail, sizeof *detail);
  if (result->status != 0 || !header) return result->status;
  // The header is looked at only after the item was found. Saving the item now, before the caller
  // changes it, gives the header object the old values it needs when PostOpenInvUpdate reports the
  // change.
  if (!header->HdrExists(*detail, false)) result->status = header->GetResultError();
  else if (saveBefore) header->SaveDtlBeforeModification(*detail, false);
  return result->status;
}

int PostOpenInvUpdate(int16_t handle, int32_t file, TagOpenInvoice* detail, PostResult* result,
                      KyOIHeader* header, bool saveFirst, bool reread) {
  // Must run before the precedence and source are set below, or the state saved as "before" would
  // already contain part of the change.
  if (saveFirst && header && !header->SaveDtlBeforeModification(*detail, reread)) {
    result->status = header->GetResultError();
    return result->status;
  }
  detail->precedence = KyOIHeader::GetPrecedence(file, detail->kind);
  // Saving through here marks the item as posted, in the caller's copy as well as in the file.
  detail->source = kOISourcePosted;
  Clear(result);
  result->fileId = file;
  result->operation = nx::kOpUpdate;
  // The invoice number is there for the message only. The update gets no key and rewrites the
  // record the handle stands on, so the item must have been read on this handle just before.
  CopyText(result->keyText, detail->invoiceNumber, kOICodeSize - 1);
  result->status = NxWrite(nx::kOpUpdate, handle, nullptr, detail, sizeof *detail);
  // The header follows only after the item is stored, and a failure here is returned although the
  // item itself has been written.
  if (result->status == 0 && header && !header->UpdateDtlModification(*detail))
    result->status = header->GetResultError();
  return result->status;
}

int PostReadRecord(int16_t handle, int32_t file, const char* key, void* record, PostResult* result) {
  Clear(result);
  result->fileId = file;
  result->operation = nx::kOpGetEqual;
  // The cleared key text serves as the key buffer of the read, so the bytes behind a short key are
  // zero.
  CopyText(result->keyText, key, sizeof result->keyText - 1);
  result->status = NxRead(nx::kOpGetEqual, handle, result->keyText, record, 0);
  return result->status;
}

int PostUpdateRecord(int16_t handle, int32_t file, void* record, PostResult* result) {
  Clear(result);
  result->fileId = file;
  result->operation = nx::kOpUpdate;
  // The length read last keeps the variable part of the record.
  int32_t length = NxLastLength(handle);
  if (length <= 0 && file > 0 && file < kDataFileCount) length = kDataFiles[file].recordLength;
  result->status = NxWrite(nx::kOpUpdate, handle, nullptr, record, length);
  return result->status;
}

// Without climb, it reads just the account asked for. With climb, each parent is read over the one
// before, so the caller's record ends up holding the level '1' account.
int PostReadAcct(int32_t climb, int16_t handle, const char* account, void* record, PostResult* result) {
  Clear(result);
  result->fileId = kAcctFile;
  result->operation = nx::kOpGetEqual;
  CopyText(result->keyText, account, kAccountNumberSize - 1);
  // Such a number is not looked up: the call succeeds and the record stays as the caller left it.
  if (account && account[0] == 'C') return 0;

  CDbTblActiveAcct table(handle);
  auto* acct = static_cast<TagAccount*>(record);
  auto read = [&]() {
    char key[255] = {};
    // The read gets a copy of the key, so result->keyText still names the account that was looked
    // for if a message has to be shown.
    std::memcpy(key, result->keyText, kAccountNumberSize);
    result->status = table.Read(nx::kOpGetEqual, key, record, sizeof(TagAccount));
    return result->status;
  };
  if (read() != 0 || !climb) return result->status;
  // A chain deeper than the levels allow turns back on itself somewhere.
  for (int depth = 0; acct->level != '1'; ++depth) {
    // A proper chain from level '9' needs eight climbs to reach level '1'. If nine have been made
    // and the top is still not reached, the loop ends with its own status instead of running on.
    if (depth >= kAcctLevels) {
      result->status = kAcctStatusChainLoop;
      break;
    }
    char parent[kAccountNumberSize];
    // Taken out of the record first, because the next read overwrites it.
    std::memcpy(parent, acct->parentNumber, kAccountNumberSize);
    parent[kAccountNumberSize - 1] = 0;
    // A parent kept shorter than 10 characters is found by its padded form.
    std::memset(result->keyText, 0, kAccountNumberSize);
    PkTextPadCopy(result->keyText, parent, kAccountNumberSize - 1);
    // When a parent is missing, the key text holds that parent's number, so the message names the
    // account that is lacking and not the one first asked for.
    if (read() != 0) break;
  }
  return result->status;
}

int PostResultReport(double debitTotal, double creditTotal, const TagGLHeader* header, PostResult* result) {
  if (result->status == 0) {
    result->reportState = kPostReportNone;
    return result->reportState;
  }
  // Routines that showed their failure already marked the block: once is enough.
  if (result->reportState == kPostReportShown) return result->reportState;

  // Copied into local arrays because the message may be shown long after this call, when the
  // header and the result block may have changed or gone. The lambda takes these copies by value.
  char journal[kJournalCodeSize + 1] = {};
  char number[kTransNumberSize + 1] = {};
  if (header) {
    CopyText(journal, header->journalCode, kJournalCodeSize);
    CopyText(number, header->transNumber, kTransNumberSize);
  }
  char key[sizeof result->keyText] = {};
  CopyText(key, result->keyText, sizeof key - 1);
  const int own = result->ownError;
  const int status = result->status, operation = result->operation, fileId = result->fileId;
  // A posting reports from inside its caller's transaction: the screen waits
  // until the transaction has ended.
  AfterTransaction([=] {
    // The posting's own error decides first; the database status is looked at only when there is
    // none. A missing record is then reported as a missing account, and other statuses get the
    // general database message.
    switch (own) {
      case kPostErrDifferenceAcct:
        MsgErrorScreen(kMsgPostDifferenceAcct, 259, kButtonContinue, kLogCopy, journal, number,
                       static_cast<const void*>(nullptr));
        break;
      case kPostErrUnbalanced:
        MsgErrorScreen(kMsgPostUnbalanced, 258, kButtonCancel, kLogCopy, &debitTotal, &creditTotal, journal,
                       number, static_cast<const void*>(nullptr));
        break;
      case 0:
        if (status == nx::kKeyNotFound)
          MsgErrorScreen(kMsgPostAcctMissing, 257, kButtonCancel, kLogCopy, key, journal, number,
                         static_cast<const void*>(nullptr));
        else
          MsgDbErrorScreen(kButtonContinue | kButtonHelp, kLogCopy, status, operation, fileId, nullptr);
        break;
      default:
        break;
    }
  });
  // Marked as shown although the screen may still be waiting, so that an outer routine reporting
  // the same block does not queue a second one.
  result->reportState = kPostReportShown;
  return result->reportState;
}

// Moves a handle to another key path for a while. If it is already there, the position stays 0 and
// PostKeyPathRestore, finding both paths equal, does nothing.
int PostKeyPathSwitch(int32_t* savedPath, int32_t wantedPath, int16_t handle, uint32_t* position) {
  *position = 0;
  int16_t path = 0, bias = 0;
  int16_t st = NxGetDefaults(handle, &path, &bias);
  if (st != 0) return st;
  *savedPath = path;
  if (path == wantedPath) return 0;
  // Taken before the path changes. A handle with no position leaves 0, which tells the restore to
  // set the path back without reading.
  if (NxPosition(nx::kOpGetPosition, handle, position) != 0) *position = 0;
  return NxSetDefaults(handle, static_cast<int16_t>(wantedPath), -1);
}

int PostKeyPathRestore(int32_t savedPath, int32_t currentPath, int16_t handle, uint32_t* position, void* record) {
  if (savedPath == currentPath) return 0;
  int16_t st = NxSetDefaults(handle, static_cast<int16_t>(savedPath), -1);
  if (st != 0 || *position == 0) return st;
  char key[255] = {};
  // A direct read expects the physical position in the first four bytes of the key buffer. It also
  // loads the record found there, so the contents of the caller's record are replaced.
  std::memcpy(key, position, sizeof *position);
  return NxRead(nx::kOpGetDirect, handle, key, record, 0);
}

int PostResultFailReported(const PostResult& r) {
  MsgDbError(r.status, 1, r.operation, r.fileId, 0);
  // Called for something already known to have failed, so a status of 0 becomes -1 and the caller
  // cannot take it for success.
  return r.status ? r.status : -1;
}
