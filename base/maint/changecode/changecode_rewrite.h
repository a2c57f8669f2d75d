// The rewrite behind a code change: the files that copy a customer, vendor,
// product or service code, where the code sits in each, and the engine that
// moves every copy and the master record to the new code in one
// record-manager transaction, so that a failure anywhere leaves every file
// under the old code.
#pragma once
#include <cstdint>
#include <string>

#pragma pack(push, 1)
// One file to rewrite. Tables end with an entry whose file number is 0.
struct CodeRewriteEntry {
  int32_t fileNumber;
  int32_t codeOffset;
  int32_t shownOffset;  // text shown while the file is read; -1 the code itself
  uint8_t kinds;        // kCodeKindFirst and/or kCodeKindSecond
  int16_t handle;       // 0 in the tables; the open handle during one change
};
#pragma pack(pop)
static_assert(sizeof(CodeRewriteEntry) == 15);

// Customers in the customer/vendor table, products in the product/service
// table; vendors and services.
inline constexpr uint8_t kCodeKindFirst = 1;
inline constexpr uint8_t kCodeKindSecond = 2;

// In the order of processing.
extern const CodeRewriteEntry kCustVendRewrites[];
extern const CodeRewriteEntry kProdServRewrites[];

// Messages.
inline constexpr int kMsgCodeBlank = 21;
inline constexpr int kMsgCodeItemExists = 95;       // a product or service has the code
inline constexpr int kMsgCodeChangeQuestion = 1445;
inline constexpr int kMsgCodeChanged = 1453;
inline constexpr int kMsgCodeExists = 1457;         // a customer or vendor has the code

// 22, 66, 43 and 52; false for any other file.
bool CodeChangeKnownFile(int masterFile);
// Characters of the kind's code (10 or 14).
int CodeChangeWidth(int masterFile);

// What the change shows while it reads; each call may be skipped.
class CodeChangeProgress {
 public:
  virtual ~CodeChangeProgress();
  virtual void Begin() {}
  virtual void File(const char* name) {}
  virtual void Record(const char* text) {}
  virtual void End() {}
};

enum class CodeChangeResult {
  kDone,         // committed
  kRefused,      // the new code is taken (message shown); nothing changed
  kNotRead,      // the master record could not be read and locked (shown)
  kOpenFailed,   // a dependent file could not be opened (shown); nothing changed
  kFailed,       // a read or write failed (shown); nothing changed
};

// Whether the new code is free: *message 0, or the message that says it is
// taken (1457; 95 for products and services, the other item file counted).
// Returns 0, or the status of a failed read of the master file (shown). A
// failed open or read of the other item file is shown and refuses the code
// with 95. handle: an open handle of the master file, read on its key path
// (key 0).
int CodeChangeNewCodeFree(int masterFile, int16_t handle, const std::string& newCode, int* message);

// Reads the master record of code (any letter case, blank-padded or not) on
// key 0 of handle into record (the master's length), with lockBias added:
// the record manager's status, 4 when no record has that code.
int CodeChangeReadMaster(int masterFile, int16_t handle, const std::string& code, void* record,
                                     int16_t lockBias = 0);

// Bytes of the work area the records are read into.
inline constexpr int kCodeChangeWorkSize = 4096;

// The whole change of the master record under oldCode to newCode. Every
// failure is shown once. handle: an open handle of the master file, left on
// key 0 and on the record under its new code after a change. work: the
// caller's work area of kCodeChangeWorkSize bytes, or null for one of the
// change's own.
CodeChangeResult CodeChangeApply(int masterFile, int16_t handle, const std::string& oldCode,
                                             const std::string& newCode, CodeChangeProgress* progress = nullptr,
                                             void* work = nullptr);
