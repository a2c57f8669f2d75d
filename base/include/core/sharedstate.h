// The process-wide state record shared by ZorBase, Zor-1 and Zor-2, the
// record-manager path block built from it, and the menu-handler registry.
// The layout of SharedState is an interface between the libraries: its
// offsets never move.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"

inline constexpr int kFolderSize = 144;

#pragma pack(push, 1)
struct SharedState {
  uint8_t reportOutputKind;       // output kind of the report started last
  uint8_t reserved1[4];
  int32_t accessLevel;            // 5 = supervisor, 0 = ordinary user
  int32_t commandAccessLevel;     // handed to the command access check by the Transactions menu
  int32_t stationColorFlag;       // 0: selecting a station copies its colours
  int32_t command;                // current menu command; -1 after a refusal
  int32_t result;                 // result of the last command (27 = left with Esc)
  uint8_t reserved2[4];
  int32_t startDate;              // day number of the machine's date at start
  int32_t workingDate;            // day number of the program date for new transactions
  int32_t carriedDate;            // date handed from cash posting to the next run (0 = none)
  int32_t listCapacity;           // capacity of the next list load (0 = the screen's default)
  uint8_t reserved3[4];
  int32_t formsPrepared;          // 1 once the outside forms package was prepared
  int32_t reducedProductScreen;   // non-zero: product screen with the reduced key set
  int32_t inTransactionCommand;   // 1 while a Transactions-menu command runs
  int32_t previousCommand;        // saved when a screen starts another command
  int32_t skipReportFinish;       // non-zero: billing save skips finishing the report output
  char stationId[116];            // blank-padded station id, NUL-terminated
  char programFolder[kFolderSize];
  char officeFolder[kFolderSize];
  char baseFolder[kFolderSize];
  char dictionaryFolder[kFolderSize];
  char companyFolder[kFolderSize];
  char userId[20];                // all zero for the supervisor
  uint8_t companyRecord[168];     // company-list record of the open company
  uint8_t colorTable[50];         // ten 5-byte colour sets, one per screen kind
  uint8_t lookupMemory[2000];     // the lookups' last choices
  int32_t startMessageHelp;       // help context of the File-menu start message (0 = 1)
};
static_assert(sizeof(SharedState) == 3147);
static_assert(offsetof(SharedState, accessLevel) == 5);
static_assert(offsetof(SharedState, commandAccessLevel) == 9);
static_assert(offsetof(SharedState, stationColorFlag) == 13);
static_assert(offsetof(SharedState, command) == 17);
static_assert(offsetof(SharedState, result) == 21);
static_assert(offsetof(SharedState, startDate) == 29);
static_assert(offsetof(SharedState, workingDate) == 33);
static_assert(offsetof(SharedState, carriedDate) == 37);
static_assert(offsetof(SharedState, listCapacity) == 41);
static_assert(offsetof(SharedState, formsPrepared) == 49);
static_assert(offsetof(SharedState, reducedProductScreen) == 53);
static_assert(offsetof(SharedState, inTransactionCommand) == 57);
static_assert(offsetof(SharedState, previousCommand) == 61);
static_assert(offsetof(SharedState, skipReportFinish) == 65);
static_assert(offsetof(SharedState, stationId) == 69);
static_assert(offsetof(SharedState, programFolder) == 185);
static_assert(offsetof(SharedState, officeFolder) == 329);
static_assert(offsetof(SharedState, baseFolder) == 473);
static_assert(offsetof(SharedState, dictionaryFolder) == 617);
static_assert(offsetof(SharedState, companyFolder) == 761);
static_assert(offsetof(SharedState, userId) == 905);
static_assert(offsetof(SharedState, companyRecord) == 925);
static_assert(offsetof(SharedState, colorTable) == 1093);
static_assert(offsetof(SharedState, lookupMemory) == 1143);
static_assert(offsetof(SharedState, startMessageHelp) == 3143);

// Handed to the record manager before every menu command.
struct PathBlock {
  char programFolder[kFolderSize];
  char baseFolder[kFolderSize];
  char dictionaryFolder[kFolderSize];
  char companyFolder[kFolderSize];
  uint8_t zero[288];
  int32_t flag1;
  int32_t flag2;
};
static_assert(sizeof(PathBlock) == 872);
static_assert(offsetof(PathBlock, companyFolder) == 432);
static_assert(offsetof(PathBlock, flag1) == 864);
#pragma pack(pop)

ZORBASE_API SharedState* SharedStateGet();

// Fills a path block from the four folders of the shared state, each at most
// kFolderSize - 1 characters and terminated. False when a folder is longer
// (it is cut): the caller refuses the command.
ZORBASE_API bool PathBlockBuild(PathBlock* block);

// A menu library's dispatcher: the command's parameter string -> 0, or -1
// for a refused command or one it does not handle.
using MenuHandler = int (*)(const char* params);
inline constexpr int kMenuSlots = 6;

ZORBASE_API bool MenuHandlerIsRegistered(MenuHandler handler, int slot);
ZORBASE_API bool MenuHandlerRegister(MenuHandler handler, int slot);
ZORBASE_API int MenuCommandRun(int32_t command, const char* params);
// Runs a command that no menu routes (the hidden ones) by the dispatcher of
// the library that routes `sibling`. -1 when that library has none.
ZORBASE_API int MenuCommandRunAs(int32_t command, int32_t sibling, const char* params);
