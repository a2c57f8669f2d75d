// Serial numbers: one ZORSNUM record (data file 54) per unit of a serialised
// product or service, one ZORSNDT record (data file 55) per movement of that
// unit into or out of stock. Texts are blank-padded and NUL-terminated.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kSerialRecordSize = 57;
inline constexpr int kSerialMoveSize = 69;
inline constexpr int kSerialKeySize = 36;          // item code and serial number
inline constexpr int kSerialItemSize = 15;
inline constexpr int kSerialNumberSize = 21;

// Key paths of the movements.
inline constexpr int16_t kSerialMoveKeySerial = 0;   // item, serial (duplicates)
inline constexpr int16_t kSerialMoveKeyLink = 1;     // document-line link (duplicates)
inline constexpr int16_t kSerialMoveKeyDated = 2;    // item, serial, date, link

// Movement sources and letters.
inline constexpr char kSerialSourcePurchasing = 'P';
inline constexpr char kSerialSourceBilling = 'B';
inline constexpr char kSerialSourceInventoryIn = 'I';
inline constexpr char kSerialSourceInventoryOut = 'O';
inline constexpr char kSerialMoveAdd = 'A';
inline constexpr char kSerialMoveRemove = 'R';

#pragma pack(push, 1)
struct SerialNumRec {
  char itemCode[15];        // key 0 with serialNumber: a product or a service
  char serialNumber[21];
  char inStock;             // 'Y' or 'N'
  int32_t lastMoveDate;     // date of the latest movement, 0 when none
  char reserved41[16];
};

struct SerialNumMove {
  char itemCode[15];        // key 0 with serialNumber
  char serialNumber[21];
  char source;              // kSerialSource...
  char kind;                // 'I' or 'R' (purchasing, billing), '1' in, '5' out
  char documentNumber[11];
  char partyCode[11];       // customer or vendor
  char movement;            // kSerialMoveAdd, kSerialMoveRemove, 0 none
  int32_t moveDate;
  int32_t link;             // of the document line that made it, 0 when entered by hand
};
#pragma pack(pop)

static_assert(sizeof(SerialNumRec) == kSerialRecordSize);
static_assert(offsetof(SerialNumRec, serialNumber) == 15);
static_assert(offsetof(SerialNumRec, inStock) == kSerialKeySize);
static_assert(offsetof(SerialNumRec, lastMoveDate) == 37);
static_assert(offsetof(SerialNumRec, reserved41) == 41);

static_assert(sizeof(SerialNumMove) == kSerialMoveSize);
static_assert(offsetof(SerialNumMove, source) == kSerialKeySize);
static_assert(offsetof(SerialNumMove, kind) == 37);
static_assert(offsetof(SerialNumMove, documentNumber) == 38);
static_assert(offsetof(SerialNumMove, partyCode) == 49);
static_assert(offsetof(SerialNumMove, movement) == 60);
static_assert(offsetof(SerialNumMove, moveDate) == 61);
static_assert(offsetof(SerialNumMove, link) == 65);
