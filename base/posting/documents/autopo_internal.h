// Helpers the proposal and the order writing share; not exported.
#pragma once
#include "core/paramstring.h"
#include "posting/documents/autopo.h"
#include "records/custvend_record.h"

// The settings text of the command: selectBy, filterFrom, filterTo and
// preselect, keys in any letter case; other keys are passed over.
class AutoPoParams : public ParamString {
 public:
  AutoPoParams(char* buffer, int size, AutoPoSelection* selection);
  ~AutoPoParams() override;
  bool Handle(const char* key, const char* value) override;

 private:
  AutoPoSelection* selection_;
};

// Reads a record with a no-wait lock, trying again while another station
// holds it, and updates it; the lock is given up once the record is updated,
// and at the latest when the writer goes.
class LockedRecordWriter {
 public:
  static constexpr int kTries = 10;
  static constexpr int16_t kRetryWait = 3;

  LockedRecordWriter(int fileNumber, int16_t handle) : fileNumber_(fileNumber), handle_(handle) {}
  ~LockedRecordWriter() { Unlock(); }
  LockedRecordWriter(const LockedRecordWriter&) = delete;
  LockedRecordWriter& operator=(const LockedRecordWriter&) = delete;

  // Get-equal with the lock; 84 and 85 are tried again (not reported after
  // the last try), other failures reported. The read's status.
  int Read(void* key, void* record, int32_t length);
  // Updates the record read (failures reported) and gives up its lock.
  int Update(void* record, int32_t length);
  void Unlock();

 private:
  int fileNumber_;
  int16_t handle_;
  uint32_t position_ = 0;  // of the locked record, 0 none
};

namespace autopo {

// Zero-fills dst and copies src up to its NUL or srcWidth characters, at
// most dstSize - 1 of them.
void CopyText(char* dst, int dstSize, const char* src, int srcWidth);
// The same code once trailing blanks are set aside.
bool CodeEqual(const char* a, const char* b, int width);
// A failure on the work file, which has no data-file number.
int ReportWork(int status, int operation);
// Shows the message once no write transaction is open (now when none is):
// the run that writes the orders reads and checks them inside its group.
void MessageAfter(int number);
// The active vendor of the code on the session's vendor file; a blank code,
// a missing vendor and read failures are shown. The read's status.
int VendorRead(const AutoPoSession* s, const char* code, TagCustVend* vendor);
// VendorRead, and a vendor that may be ordered from.
bool VendorAccepted(const AutoPoSession* s, const char* code, TagCustVend* vendor);

}  // namespace autopo
