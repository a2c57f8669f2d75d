// A product transaction: one movement of one product's stock or stock value
// in ZORPRTD (data file 62). The inventory-transactions command, the
// assembly posting, a product's beginning quantity and the product-history
// pick lists share it.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kProdTranRecSize = 175;

// Key 0 begins with the product code (a product's rows stay together); key 3
// is the transaction number.
inline constexpr int16_t kProdTranKeyProduct = 0;
inline constexpr int16_t kProdTranKeyTranNumber = 3;

// TranType
inline constexpr char kProdTranIncreaseQty = '1';
inline constexpr char kProdTranTransferIn = '2';
inline constexpr char kProdTranTransferEntry = '3';  // on screen only, never stored
inline constexpr char kProdTranDecreaseQty = '5';
inline constexpr char kProdTranTransferOut = '6';
inline constexpr char kProdTranIncreaseValue = '7';
inline constexpr char kProdTranDecreaseValue = '8';

// Origin
inline constexpr char kProdTranOriginCommand = 'T';
inline constexpr char kProdTranOriginAssembly = 'A';
inline constexpr char kProdTranOriginBeginning = 'U';

inline constexpr char kProdTranStatusDeleted = 'D';  // refused by the command
inline constexpr char kProdTranStatusCommand = 'T';   // every record the command writes
inline constexpr char kProdTranSourceProduct = 'P';

// Number counter of "0TransInfo     " and audit entity of the command's records.
inline constexpr int16_t kProdTranCounter = 15;
inline constexpr int32_t kProdTranAuditEntity = 31;

// The choices of the command's type field, in their order.
inline constexpr int kProdTranChoiceIncreaseQty = 1;
inline constexpr int kProdTranChoiceTransfer = 2;
inline constexpr int kProdTranChoiceDecreaseQty = 3;
inline constexpr int kProdTranChoiceIncreaseValue = 4;
inline constexpr int kProdTranChoiceDecreaseValue = 5;

// A type the command knows: the ones it stores and the transfer on screen.
constexpr bool ProdTranTypeKnown(char type) {
  return type == kProdTranIncreaseQty || type == kProdTranTransferIn || type == kProdTranTransferEntry ||
         type == kProdTranDecreaseQty || type == kProdTranTransferOut || type == kProdTranIncreaseValue ||
         type == kProdTranDecreaseValue;
}
// The choice a stored type is shown with: each side of a transfer as the
// plain movement it made; a type no writer of this system stores shows as
// the first choice (the screen keeps such a record read-only).
constexpr int ProdTranChoiceOf(char type) {
  switch (type) {
    case kProdTranTransferEntry: return kProdTranChoiceTransfer;
    case kProdTranDecreaseQty:
    case kProdTranTransferOut: return kProdTranChoiceDecreaseQty;
    case kProdTranIncreaseValue: return kProdTranChoiceIncreaseValue;
    case kProdTranDecreaseValue: return kProdTranChoiceDecreaseValue;
    default: return kProdTranChoiceIncreaseQty;
  }
}
// The type a choice enters; an unknown choice enters an increase.
constexpr char ProdTranTypeOfChoice(int choice) {
  switch (choice) {
    case kProdTranChoiceTransfer: return kProdTranTransferEntry;
    case kProdTranChoiceDecreaseQty: return kProdTranDecreaseQty;
    case kProdTranChoiceIncreaseValue: return kProdTranIncreaseValue;
    case kProdTranChoiceDecreaseValue: return kProdTranDecreaseValue;
    default: return kProdTranIncreaseQty;
  }
}
// Quantity and amount of these types are stored negative.
constexpr bool ProdTranStoredNegative(char type) {
  return type == kProdTranDecreaseQty || type == kProdTranTransferOut || type == kProdTranDecreaseValue;
}
// Types that move value only (quantity 0).
constexpr bool ProdTranValueOnly(char type) {
  return type == kProdTranIncreaseValue || type == kProdTranDecreaseValue;
}

#pragma pack(push, 1)
struct ProdTranRec {
  char ProductCode[15];         // key 0 starts here
  char TranNumber[11];          // key 3: 10 characters, number right-aligned
  char SourceKind;              // 'P'
  int32_t PeriodDate;
  int32_t TranDate;
  char TranType;                // kProdTran...
  char Origin;                  // kProdTranOrigin...
  char Status;                  // 'T' command, 'A' assembly, 0 beginning quantity
  uint8_t AssmReference[15];    // the assembly posting's own text; zero otherwise
  char Reference[11];           // becomes the ledger entry's reference
  char Department[6];           // the product's department code
  double Quantity;              // single units; negative for decreases
  double UnitCost;              // per buying measure, 4 decimals
  double Amount;                // 2 decimals; negative for decreases
  int16_t SellFraction;
  int16_t BuyFraction;
  double QtyAsTyped;            // Quantity as it reads in measures and single units
  char ProductLinkCode[11];     // the product's 10-character text at its offset 626
  char Warehouse[4];            // the product's warehouse code
  char Description[41];
  char Account[11];             // offset account; for transfers the inventory account
  char Posted;                  // 'Y' / 'N'
  char GLFlag;                  // 'Y' saved with a ledger entry; 'N' transfers
};
#pragma pack(pop)

static_assert(sizeof(ProdTranRec) == kProdTranRecSize);
static_assert(offsetof(ProdTranRec, ProductCode) == 0);
static_assert(offsetof(ProdTranRec, TranNumber) == 15);
static_assert(offsetof(ProdTranRec, SourceKind) == 26);
static_assert(offsetof(ProdTranRec, PeriodDate) == 27);
static_assert(offsetof(ProdTranRec, TranDate) == 31);
static_assert(offsetof(ProdTranRec, TranType) == 35);
static_assert(offsetof(ProdTranRec, Origin) == 36);
static_assert(offsetof(ProdTranRec, Status) == 37);
static_assert(offsetof(ProdTranRec, AssmReference) == 38);
static_assert(offsetof(ProdTranRec, Reference) == 53);
static_assert(offsetof(ProdTranRec, Department) == 64);
static_assert(offsetof(ProdTranRec, Quantity) == 70);
static_assert(offsetof(ProdTranRec, UnitCost) == 78);
static_assert(offsetof(ProdTranRec, Amount) == 86);
static_assert(offsetof(ProdTranRec, SellFraction) == 94);
static_assert(offsetof(ProdTranRec, BuyFraction) == 96);
static_assert(offsetof(ProdTranRec, QtyAsTyped) == 98);
static_assert(offsetof(ProdTranRec, ProductLinkCode) == 106);
static_assert(offsetof(ProdTranRec, Warehouse) == 117);
static_assert(offsetof(ProdTranRec, Description) == 121);
static_assert(offsetof(ProdTranRec, Account) == 162);
static_assert(offsetof(ProdTranRec, Posted) == 173);
static_assert(offsetof(ProdTranRec, GLFlag) == 174);
