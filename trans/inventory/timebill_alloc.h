// Command 260: the time-billing allocation. A payables transaction or a
// check recorded as a slip in the time-billing link is divided into
// details, each an expense (client, activity, user) or a withdrawal (client,
// fund account) of the time-billing product; F10 hands them to the link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/screenfields.h"

#pragma pack(push, 1)
// A slip as the link library keeps it (324 bytes).
struct CtSlipHeader {
  char journal[7];    // "AP" or "CH"
  char number[11];    // transaction number
  char reference[11];
  char code[11];      // vendor or customer
  uint8_t reserved40[260];
  char vendor;        // 'V': the code is a vendor's
  char allocated;     // 'Y' once its details are saved
  uint8_t reserved302[2];
  int32_t date;
  uint8_t reserved308[8];
  double amount;
};
// One detail of a slip (249 bytes).
struct CtSlipDetail {
  char journal[7];
  char number[11];
  int16_t detail;     // 10, 15, 20 ...
  char type;          // 'E' expense, 'W' withdrawal; blank or 0 reads as 'E'
  char client[31];
  char user[31];
  char activity[31];  // the fund account of a withdrawal
  int32_t date;       // 0: the slip's
  double amount;
  char description[3][41];
};
#pragma pack(pop)
static_assert(sizeof(CtSlipHeader) == 324);
static_assert(offsetof(CtSlipHeader, code) == 29);
static_assert(offsetof(CtSlipHeader, vendor) == 300);
static_assert(offsetof(CtSlipHeader, allocated) == 301);
static_assert(offsetof(CtSlipHeader, date) == 304);
static_assert(offsetof(CtSlipHeader, amount) == 316);
static_assert(sizeof(CtSlipDetail) == 249);
static_assert(offsetof(CtSlipDetail, type) == 20);
static_assert(offsetof(CtSlipDetail, client) == 21);
static_assert(offsetof(CtSlipDetail, user) == 52);
static_assert(offsetof(CtSlipDetail, activity) == 83);
static_assert(offsetof(CtSlipDetail, date) == 114);
static_assert(offsetof(CtSlipDetail, amount) == 118);
static_assert(offsetof(CtSlipDetail, description) == 126);

inline constexpr int kMsgCtBlank = 21;
inline constexpr int kMsgCtSlipNotFound = 1623;
inline constexpr int kMsgCtUnknownClient = 1625;
inline constexpr int kMsgCtUnknownActivity = 1627;
inline constexpr int kMsgCtUnknownUser = 1629;
inline constexpr int kMsgCtUnknownFund = 1631;
inline constexpr int kMsgCtLeaveList = 1633;
inline constexpr int kMsgCtDeleteAllocation = 1635;
inline constexpr int kMsgCtCodeNotCreated = 1637;
inline constexpr int kMsgCtFillInAmount = 1639;
inline constexpr int kMsgCtBadDate = 13;
inline constexpr int kMsgCtAmountNotAbove0 = 1653;
inline constexpr int kMsgCtNoRight = 1659;
inline constexpr int kMsgCtLineNotStored = 269;
inline constexpr int kMsgCtSaveFailed = 1619;
inline constexpr int kMsgCtDeleteFailed = 1621;
inline constexpr char kCtNoSlipsText[] = "There are no transactions in Vantrel Accounting to allocate to Chronotab.";

// The screen's layouts and windows (screen rows and columns).
inline constexpr char kCtAllocLayout[] = "RSCTAllocate";
inline constexpr int kCtAllocTop = 1, kCtAllocLeft = 0, kCtAllocBottom = 22, kCtAllocRight = 79;
inline constexpr int kCtAllocGridTop = 9, kCtAllocGridRows = 12;
inline constexpr char kCtDescLayout[] = "RSCTAllocEditDesc";
inline constexpr int kCtDescTop = 3, kCtDescLeft = 18, kCtDescBottom = 7, kCtDescRight = 61;
inline constexpr char kCtIdLayout[] = "RSCTAllocEditID";
inline constexpr int kCtIdTop = 3, kCtIdLeft = 2, kCtIdBottom = 7, kCtIdRight = 77;

// The command: 0 whatever happened.
int CtAllocateScreen();

// The details replace the slip's stored ones and the slip is marked
// allocated, all in one record-manager transaction: a failure leaves the
// stored allocation as it was. Details of amount 0 are not written. 0, or
// the status of the call that failed.
int CtAllocationSave(const std::vector<CtSlipDetail>& details);
// The slip's details and the slip removed together; 0, or the failing status
// with nothing removed.
int CtAllocationDelete();

// The code-creating screen (kind 1 client, 2 activity, 3 user): true when a
// code was created, its code in code (31 bytes).
bool CtCodeCreate(int kind, const char* initial, char* code);

const FieldBindings& CtAllocHeaderTable();
const FieldBindings& CtAllocRowTable();
const FieldBindings& CtAllocDescTable();
const FieldBindings& CtAllocIdTable();
