// Bills of materials: one ZORASSM record (data file 8) per component line of
// an assembled product. Written by the bill-of-materials screen; read by
// assembly transactions, kit expansion, component checks and printing.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kBomRecordSize = 40;
inline constexpr int16_t kBomKeyAssembly = 0;    // assembly code, line number
inline constexpr int16_t kBomKeyComponent = 1;   // component code

#pragma pack(push, 1)
struct BomComponentRec {
  char assemblyCode[15];   // key 0 with lineNumber
  int16_t lineNumber;      // 0, 1, 2 ... in the order of the bill
  char componentCode[15];  // key 1: a product or a service
  double quantity;         // single units of the component per assembly
};
#pragma pack(pop)

static_assert(sizeof(BomComponentRec) == kBomRecordSize);
static_assert(offsetof(BomComponentRec, lineNumber) == 15);
static_assert(offsetof(BomComponentRec, componentCode) == 17);
static_assert(offsetof(BomComponentRec, quantity) == 32);
