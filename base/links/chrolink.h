// The time-billing link: forwarders to the link library. Each calls the
// library's entry of the same name when a library is loaded and otherwise
// gives the "not loaded" result noted beside it. The library itself is no
// part of these libraries; a process (or a test) hands its table in with
// ChrolinkTableSet.
#pragma once
#include <cstdint>

struct ChrolinkTable {
  int (*active)();
  int (*init)();
  int (*release)();
  void (*reset)();
  void (*getErrorMsg)(char* buffer, int16_t size);
  bool (*testPostSecurity)();
  int (*dbConnect)(int kind, const char* dataFolder, const char* baseFolder, int flag);
  void (*dbDisconnect)(int kind, int flag);
  int (*dbReadActiveCID)();
  const char* (*dbGetCIDPath)();
  int (*dbIsEmptyCID)();
  void* (*dbGetSlipHeader)();
  void* (*dbGetSlipDetail)();
  int (*dbReadSlip)(int kind, int16_t operation, const void* key, void* buffer);
  int (*dbReadSlipDetail)(int16_t operation, void* slipHeader, void* buffer);
  int (*dbModifySlip)(int kind, int16_t operation, void* record);
  int (*dbDeleteSlipDetail)(void* slipHeader);
  int (*ctOpen)(const char* folder, void* window);
  int (*ctPostInit)();
  int (*ctPostClose)();
  int (*ctCreateSlip)(void* slipDetail);
  int (*ctCreateWithdrawal)(void* slipDetail);
};

// Byte 20 of a slip detail: 'E' an expense.
inline constexpr int kSlipDetailKindAt = 20;
inline constexpr char kSlipDetailExpense = 'E';

// The loaded library's table, or null (nothing loaded). Returns the previous.
const ChrolinkTable* ChrolinkTableSet(const ChrolinkTable* table);

int ChrolinkActive();                                   // 0
int ChrolinkInit();                                     // 1
int ChrolinkRelease();                                  // 0
void ChrolinkReset();
void ChrolinkGetErrorMsg(char* buffer, int16_t size);   // empty text
bool ChrolinkTestPostSecurity();                        // false
int CLDbConnect(int kind, const char* dataFolder, const char* baseFolder, int flag);  // 1
void CLDbDisconnect(int kind, int flag);
int CLDbReadActiveCID();                                // -1
const char* CLDbGetCIDPath();                           // null
int CLDbIsEmptyCID();                                   // 1
void* CLDbGetSlipHeader();                              // null
void* CLDbGetSlipDetail();                              // null
int CLDbReadSlip(int kind, int16_t operation, const void* key, void* buffer);  // 1
int CLDbReadSlipDetail(int16_t operation, void* slipHeader, void* buffer);    // 1
int CLDbModifySlip(int kind, int16_t operation, void* record);                // 1
int CLDbDeleteSlipDetail(void* slipHeader);             // 1
int CTDbOpen(const char* folder, void* window);         // 0
int CTDbPostInit();                                     // 1
int CTDbPostClose();                                    // 1
int CTDbCreateSlip(void* slipDetail);                   // 1
int CTDbCreateWithdrawal(void* slipDetail);             // 1
