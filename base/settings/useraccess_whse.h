// The warehouses a restricted user may use: the rows of ZORGEN4 for one user,
// edited as a check list over ZORWHSE.
//
// The marks are this object's own, for one editing session: ZORWHSE is only
// read (never opened exclusively), so other stations keep working with it,
// and two people editing two users' warehouses never see or save each
// other's marks. ZORGEN4 is the truth; saving rewrites the user's rows whole.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "core/filehandle.h"
#include "lookups/lookup.h"
#include "records/user_record.h"
#include "records/userwhse_record.h"
#include "records/warehouse_record.h"

inline constexpr uint8_t kWhseMarkAssigned = 0xFB;  // the check mark
inline constexpr uint8_t kWhseMarkNone = ' ';
inline constexpr int kWhseMarkOffset = kWarehouseRecordSize - 1;  // where the list shows it

class UserWhseAccess {
 public:
  UserWhseAccess();
  explicit UserWhseAccess(const UserWhseRow& key);
  virtual ~UserWhseAccess();
  UserWhseAccess(const UserWhseAccess&) = delete;
  UserWhseAccess& operator=(const UserWhseAccess&) = delete;

  // ZORGEN4 (given: the caller's handle, never closed here). 0 or the status
  // (reported).
  int Open(int16_t given = 0);
  void Close();
  // ZORWHSE, read-only. 0 or the status (reported as an open).
  int WhseOpen();
  void WhseClose();
  bool WhseIsOpen() const { return whse_.IsOpen(); }

  // The key: the user (15) and, when given, the warehouse code.
  void KeySet(const char* userId, const char* code = nullptr);
  int RowRead();                   // get-equal on the key: the status
  int RowInsert(const char* code); // (user, code): 0 or the status (reported)
  // Every row of the key's user. 0 (end of file counts as done) or the
  // status (reported).
  int UserRowsDelete();

  // The marks of every warehouse from the user's rows; userRecord is the
  // 531-byte user. False after a reported error.
  bool MarksLoad(const void* userRecord);
  // The user's rows rewritten from the marks, inside the caller's
  // transaction when one runs. False for an empty id or after a reported
  // error.
  bool MarksSave(const void* userRecord);
  // The check list: F3 one mark, F7 all or none (message 1493), F10 accepts.
  // Whether it was accepted.
  bool ListRun();

  bool Marked(const char* code) const;
  void MarkSet(const char* code, bool marked);
  void MarksAll(bool marked);
  // Bound to a list: switches it between key paths 0 (code) and 1 (name).
  static int32_t KeyPathSwitch(TagLookUp* lookup);

 private:
  static std::string CodeOf(const char* code);
  static int32_t ReadRow(TagLookUp* lookup);
  static int32_t PositionRow(TagLookUp* lookup);
  static int32_t ToggleKey(TagLookUp* lookup);
  static int32_t AllKey(TagLookUp* lookup);
  static int32_t AcceptKey(TagLookUp* lookup);
  void Overlay(void* record) const;

  UserWhseRow key_{};
  UserRec user_{};
  TagWarehouse whseRecord_{};
  FileHandle rows_;
  FileHandle whse_;
  std::map<std::string, bool> marks_;  // by trimmed warehouse code
  bool accepted_ = false;
};
