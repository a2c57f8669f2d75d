#include "links/chrolink.h"

#include <atomic>

namespace {
std::atomic<const ChrolinkTable*> g_table{nullptr};
const ChrolinkTable* T() { return g_table.load(); }
}  // namespace

const ChrolinkTable* ChrolinkTableSet(const ChrolinkTable* table) { return g_table.exchange(table); }

int ChrolinkActive() { return T() && T()->active ? T()->active() : 0; }
int ChrolinkInit() { return T() && T()->init ? T()->init() : 1; }
int ChrolinkRelease() { return T() && T()->release ? T()->release() : 0; }
void ChrolinkReset() {
  if (T() && T()->reset) T()->reset();
}
void ChrolinkGetErrorMsg(char* buffer, int16_t size) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  if (T() && T()->getErrorMsg) {
    T()->getErrorMsg(buffer, size);
    buffer[size - 1] = 0;
  }
}
bool ChrolinkTestPostSecurity() { return T() && T()->testPostSecurity ? T()->testPostSecurity() : false; }
int CLDbConnect(int kind, const char* dataFolder, const char* baseFolder, int flag) {
  return T() && T()->dbConnect ? T()->dbConnect(kind, dataFolder, baseFolder, flag) : 1;
}
void CLDbDisconnect(int kind, int flag) {
  if (T() && T()->dbDisconnect) T()->dbDisconnect(kind, flag);
}
int CLDbReadActiveCID() { return T() && T()->dbReadActiveCID ? T()->dbReadActiveCID() : -1; }
const char* CLDbGetCIDPath() { return T() && T()->dbGetCIDPath ? T()->dbGetCIDPath() : nullptr; }
int CLDbIsEmptyCID() { return T() && T()->dbIsEmptyCID ? T()->dbIsEmptyCID() : 1; }
void* CLDbGetSlipHeader() { return T() && T()->dbGetSlipHeader ? T()->dbGetSlipHeader() : nullptr; }
void* CLDbGetSlipDetail() { return T() && T()->dbGetSlipDetail ? T()->dbGetSlipDetail() : nullptr; }
int CLDbReadSlip(int kind, int16_t operation, const void* key, void* buffer) {
  return T() && T()->dbReadSlip ? T()->dbReadSlip(kind, operation, key, buffer) : 1;
}
int CLDbReadSlipDetail(int16_t operation, void* slipHeader, void* buffer) {
  return T() && T()->dbReadSlipDetail ? T()->dbReadSlipDetail(operation, slipHeader, buffer) : 1;
}
int CLDbModifySlip(int kind, int16_t operation, void* record) {
  return T() && T()->dbModifySlip ? T()->dbModifySlip(kind, operation, record) : 1;
}
int CLDbDeleteSlipDetail(void* slipHeader) {
  return T() && T()->dbDeleteSlipDetail ? T()->dbDeleteSlipDetail(slipHeader) : 1;
}
int CTDbOpen(const char* folder, void* window) { return T() && T()->ctOpen ? T()->ctOpen(folder, window) : 0; }
int CTDbPostInit() { return T() && T()->ctPostInit ? T()->ctPostInit() : 1; }
int CTDbPostClose() { return T() && T()->ctPostClose ? T()->ctPostClose() : 1; }
int CTDbCreateSlip(void* slipDetail) { return T() && T()->ctCreateSlip ? T()->ctCreateSlip(slipDetail) : 1; }
int CTDbCreateWithdrawal(void* slipDetail) {
  return T() && T()->ctCreateWithdrawal ? T()->ctCreateWithdrawal(slipDetail) : 1;
}
