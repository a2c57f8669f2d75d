// Void check: a posted check (or other posted cash transaction) picked from
// the register is reversed after the fact. A "CH" ledger transaction
// referenced "VOID" undoes its ledger lines, its payments come off the open
// items again, the party's totals go back, the cash transaction reads "VOID"
// with zero amounts and the register entry becomes a void entry.
//
// The whole void is one record-manager transaction: it lands completely or
// leaves every file as it was, and a check already void is refused.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/periods.h"
#include "posting/register/checkreg.h"
#include "posting/postresult.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"

class KyOIHeader;
struct TagForm;

inline constexpr char kVoidCheckBoxText[] = "RSMsgVoidCheck";
inline constexpr char kVoidReference[] = "VOID";
inline constexpr int32_t kVoidAuditEntity = 26;  // "Cash Void Checks"

inline constexpr int kMsgVoidAlready = 1449;
inline constexpr int kMsgVoidTranVoid = 1451;
inline constexpr int kMsgVoidNoMatch = 1569;
inline constexpr int kMsgVoidCustMissing = 1343;
inline constexpr int kMsgVoidVendMissing = 1345;
// The ledger's error 1000: the party (result: its file and code) has a blank
// own account.
inline constexpr int kVoidPartyAccountBlank = 1000;

enum VoidCheckHandle : int {
  kVoidHdlAccount = 0,   // ZORACCT
  kVoidHdlGnrl,          // ZORGNRL
  kVoidHdlHeader,        // ZORCHTH
  kVoidHdlLines,         // ZORCHTD
  kVoidHdlGLHeader,      // ZORGLTH
  kVoidHdlGLLines,       // ZORGLTD
  kVoidHdlJournal,       // ZORGLJL
  kVoidHdlAROpen,        // ZORAROP
  kVoidHdlAPOpen,        // ZORAPOP
  kVoidHdlCustomer,      // ZORCUST
  kVoidHdlVendor,        // ZORVEND
  kVoidHdlRegister,      // ZORCHCK
  kVoidHandleCount,
};

// What VoidCheckApply gives back.
enum VoidCheckOutcome : int {
  kVoidDone = 0,
  kVoidRefused = 1,  // message holds the number shown (or to show)
  kVoidFailed = 2,   // result holds the failed operation; nothing was written
};

struct VoidCheckJob {
  int16_t handles[kVoidHandleCount] = {};
  KyOIHeader* apOI = nullptr;
  KyOIHeader* arOI = nullptr;
  TagCheckRegister entry{};  // the chosen entry
  int32_t voidDate = 0;
  PeriodInfo period{};       // of the void date
  char description[25] = {};
  InterfacePref iface{};
  const char* user = nullptr;  // audit user; null: none set
  bool quiet = false;          // no message boxes (callers that show them themselves)

  // What the void did.
  int message = 0;
  PostResult result{};
  double debitTotal = 0;
  double creditTotal = 0;
  TagGLHeader glHeader{};
};

// Steps of the void over the caller's open files, as one record-manager
// transaction. Refusals (already void 1449, transaction deleted or void
// 1451, missing or different amount 1569, party missing 1343/1345, party's
// own account blank 1000) and
// failures write nothing.
int VoidCheckApply(VoidCheckJob* job);

// The line text of the ledger lines: the payee's first 15 characters, '-',
// the check number; 24 characters.
void VoidCheckText(const TagCheckRegister* entry, char* out);

// F10 of the screen: 1.
int32_t VoidCheckExecute(TagForm* form);
