/*
 * Lets the user pick one row of the product history file and copies it into the caller's record
 * buffer. FlyTranP puts the handle on the transaction number key, runs the declared list, then
 * restores the caller's key path and stands the handle on a record. While the list runs,
 * TranNumberSearchEdit reshapes the search text in the key buffer the list shares with it.
 */
#include "lookups/flytranp.h"

#include <cstring>
#include <string>

#include "core/screenkeys.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"

namespace {

constexpr int kTranPTitle = 588;
constexpr int kTranNumberWidth = sizeof(ProdTranRec::TranNumber) - 1;

// Transaction numbers are stored right-aligned: a number typed or given is
// searched in that form while the list is on their key.
int32_t TranNumberSearchEdit(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  if (!db || db->keyNumber != kProdTranKeyTranNumber) return 0;
  char text[kFdKeyBufferSize] = {};
  std::memcpy(text, db->keyBuffer, strnlen(db->keyBuffer, kFdKeyBufferSize - 1));
  if (PkTextIsBlank(text)) return 0;
  char out[kFdKeyBufferSize] = {};
  PkTextCopy(out, sizeof out, text);
  PkTextRightJustify(out, kTranNumberWidth);
  // The whole buffer is cleared first, so that nothing of the typed text is left behind the
  // aligned number.
  std::memset(db->keyBuffer, 0, kFdKeyBufferSize);
  std::memcpy(db->keyBuffer, out, std::strlen(out));
  return 0;
}

const FlyList kTranP{
    .file = kProductHistoryFile, .recordLength = kProdTranRecSize,
    .columnsFile = kProductHistoryFile, .columnRows = 14, .fields = {2, 5, 10, 1, 12, 13, 14},
    .keyGroups = kKeysLookup | kKeysDelete | kKeysAdd | kKeysEdit | kKeysSwitchSort,
    .keys = {FlyUnbind(kPkKeyF5), FlyUnbind(kPkKeyF8), FlyUnbind(kPkKeyF9)},
    .keyNumber = kProdTranKeyTranNumber,
    .fileReaders = true, .searchEdit = &TranNumberSearchEdit,
};

}  // namespace

bool FlyTranP(const char* startText, int keepPosition, int16_t handle, void* record, int top, int left, int rows,
              int width) {
  if (!record) return false;
  FlyFrame frame(kTranP, handle);
  if (!frame.Ok()) return false;
  char text[kPkTextMaxChars + 1] = {};
  PkTextGet(kTranPTitle, text, sizeof text);
  frame.Title((std::string(text) + " - FlyTranP").c_str());

  uint32_t position = keepPosition ? FlyPositionOf(handle) : 0;
  FlyKeyPath caller(handle);
  NxSetDefaults(handle, kProdTranKeyTranNumber, -1);
  frame.Window(top, left, rows, width);
  frame.Start(startText);

  const bool chosen = frame.Run() != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kProdTranRecSize);
    // With keepPosition set, position stays the caller's even after a choice, and the chosen row
    // reaches the caller through record.
    if (!keepPosition) position = FlyChosenPosition(handle, kProductHistoryFile);
  }
  // The key path goes back before the handle is stood on a record, so that this happens under the
  // caller's key.
  caller.Restore();
  FlyStandOn(handle, position, frame.Row(), kProdTranRecSize);
  return chosen;
}
