// Serial numbers: one record per unit of a serialised product or service
// (SerialNumRec, ZORSNUM) and one movement per document or inventory line
// that moved the unit in or out of stock (SerialNumMove, ZORSNDT). Texts are
// blank-padded and NUL-terminated; the first 36 bytes of both records (item
// code and serial number) are the key that ties them.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kSerialNumRecSize = 57;
inline constexpr int kSerialNumMoveSize = 69;
inline constexpr int kSerialKeySize = 36;

// ZORSNDT keys: 0 item code and serial number, 1 the document-line link,
// 2 item code, serial number, date and link.
inline constexpr int16_t kSerialMoveKeySerial = 0;
inline constexpr int16_t kSerialMoveKeyLink = 1;
inline constexpr int16_t kSerialMoveKeyDate = 2;

inline constexpr char kSerialMoveIn = 'A';
inline constexpr char kSerialMoveOut = 'R';

#pragma pack(push, 1)
struct SerialNumRec {
  char itemCode[15];
  char serialNumber[21];
  char inStock;          // 'Y' or 'N'
  int32_t lastDate;      // date of the latest movement; 0 none
  uint8_t reserved41[16];
};

struct SerialNumMove {
  char itemCode[15];
  char serialNumber[21];
  char source;           // 'P' purchasing, 'B' billing, 'I' inventory in, 'O' inventory out
  char docType;          // 'O', 'I', 'R' for documents; '1' or '5' for inventory
  char docNumber[11];
  char custVendCode[11];
  char movement;         // 'A', 'R', or 0: none
  int32_t date;
  int32_t link;          // the document line's serial link; 0 entered by hand
};
#pragma pack(pop)

static_assert(sizeof(SerialNumRec) == kSerialNumRecSize);
static_assert(offsetof(SerialNumRec, serialNumber) == 15);
static_assert(offsetof(SerialNumRec, inStock) == 36);
static_assert(offsetof(SerialNumRec, lastDate) == 37);
static_assert(sizeof(SerialNumMove) == kSerialNumMoveSize);
static_assert(offsetof(SerialNumMove, serialNumber) == 15);
static_assert(offsetof(SerialNumMove, source) == 36);
static_assert(offsetof(SerialNumMove, docType) == 37);
static_assert(offsetof(SerialNumMove, docNumber) == 38);
static_assert(offsetof(SerialNumMove, custVendCode) == 49);
static_assert(offsetof(SerialNumMove, movement) == 60);
static_assert(offsetof(SerialNumMove, date) == 61);
static_assert(offsetof(SerialNumMove, link) == 65);

// One movement applied to the serial record in memory: 'R' takes the unit
// out of stock, 'A' puts it in, and the record keeps the later date. A
// movement without a letter changes nothing, not even the date.
inline void SerialNumApplyMove(SerialNumRec* serial, const SerialNumMove& move) {
  if (move.movement == 0) return;
  if (move.movement == kSerialMoveOut && serial->inStock == 'Y') serial->inStock = 'N';
  if (move.movement == kSerialMoveIn && serial->inStock == 'N') serial->inStock = 'Y';
  if (move.date > serial->lastDate) serial->lastDate = move.date;
}
