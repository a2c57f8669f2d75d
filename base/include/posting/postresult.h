// The result block of the posting, removal and check routines and the small
// record routines that fill it. A routine leaves the file, operation and
// status of its last record-manager call in the caller's block; the caller
// shows a failure once with PostResultReport and learns from reportState
// whether anything was shown already.
//
// Handles belong to the caller; nothing here opens or closes a file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/gltran_record.h"
#include "records/openinvoice_record.h"

class KyOIHeader;

inline constexpr int kPostResultSize = 275;

// Own error codes.
inline constexpr int kPostErrUnbalanced = -11;        // debits and credits differ
inline constexpr int kPostErrDifferenceAcct = -12;    // difference account outside the "SU" journal

// Report states.
inline constexpr int kPostReportNone = 0;      // nothing shown
inline constexpr int kPostReportShown = 1;     // a failure was shown, or the user stopped
inline constexpr int kPostReportWentOn = 2;    // problems shown and the user went on, or nothing to post

// Messages of PostResultReport.
inline constexpr int kMsgPostUnbalanced = 1351;
inline constexpr int kMsgPostDifferenceAcct = 1353;
inline constexpr int kMsgPostAcctMissing = 1355;

#pragma pack(push, 1)
struct PostResult {
  char keyText[255];    // the key or text of the record concerned (or a 4-byte record id)
  int32_t fileId;       // data-file number
  int32_t operation;    // record-manager operation last tried
  int32_t status;       // its status, or an own error code
  int32_t ownError;     // kPostErr..., 0 otherwise
  int32_t reportState;  // kPostReport...
};
#pragma pack(pop)
static_assert(sizeof(PostResult) == kPostResultSize);
static_assert(offsetof(PostResult, fileId) == 255);
static_assert(offsetof(PostResult, operation) == 259);
static_assert(offsetof(PostResult, status) == 263);
static_assert(offsetof(PostResult, ownError) == 267);
static_assert(offsetof(PostResult, reportState) == 271);

// Reports the record-manager failure the block holds and hands its status
// back (-1 when it holds none).
int PostResultFailReported(const PostResult& r);

// Each routine clears the block before it fills it, unless said otherwise.
// They return the status left in the block.

// Get-equal of the detail with this record id on the handle's key path (the
// caller puts it on key 3). With a header object: the detail's header must
// exist (else the object's GetResultError), and with saveBefore the detail is
// kept as the one about to change.
int PostOpenInvRead(int16_t handle, int32_t file, int32_t recordId, TagOpenInvoice* detail,
                                PostResult* result, KyOIHeader* header, bool saveBefore);
// Updates the current detail as posted (source 'P', precedence set again) and
// brings its header along. With saveFirst the header object first keeps the
// old detail (SaveDtlBeforeModification(detail, reread)); when it cannot,
// nothing is written and the block is not cleared.
int PostOpenInvUpdate(int16_t handle, int32_t file, TagOpenInvoice* detail, PostResult* result,
                                  KyOIHeader* header, bool saveFirst, bool reread);
// Get-equal with key as the key; record must hold the file's record.
int PostReadRecord(int16_t handle, int32_t file, const char* key, void* record, PostResult* result);
// Update of the handle's current record, with the length last read on it.
int PostUpdateRecord(int16_t handle, int32_t file, void* record, PostResult* result);
// Reads an active account; with climb, then each parent into the same buffer
// up to the level-1 account. A number beginning with 'C' is no account: 0 at
// once. An inactive account gives 10000, a parent chain that turns back on
// itself 10001.
int PostReadAcct(int32_t climb, int16_t handle, const char* account, void* record, PostResult* result);
// Shows a failed block once: returns the new reportState (0 when the status
// is 0, otherwise 1). A block already marked shown is not shown again.
int PostResultReport(double debitTotal, double creditTotal, const TagGLHeader* header, PostResult* result);
// Puts the handle on wantedPath, keeping the path it had and the position of
// its current record (0 when none) for PostKeyPathRestore.
int PostKeyPathSwitch(int32_t* savedPath, int32_t wantedPath, int16_t handle, uint32_t* position);
// Gives the handle savedPath back and reads the record at *position into
// record again (nothing when the paths are equal).
int PostKeyPathRestore(int32_t savedPath, int32_t currentPath, int16_t handle, uint32_t* position,
                                   void* record);
