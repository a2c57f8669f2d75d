// Assembly transactions: one header per build ("Assemble") or breakdown
// ("Disassemble") of an assembled product in ZORASTH (data file 11), one line
// per component in ZORASTD (data file 10). Entry, posting, removal and the
// bill-of-materials form share these layouts; the bills themselves are in
// bom_record.h.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kAssmHeaderSize = 70;
inline constexpr int kAssmDetailSize = 72;
// Key 0 of the headers, and the start of the lines' key 0.
inline constexpr int kAssmTranNumberSize = 11;

inline constexpr char kAssmDirectionAssemble = 'A';
inline constexpr char kAssmDirectionDisassemble = 'D';
inline constexpr char kAssmDeletedReference[] = "DELETED";

inline constexpr int16_t kAssmHeaderKeyNumber = 0;
inline constexpr int16_t kAssmHeaderKeyProduct = 1;
inline constexpr int16_t kAssmHeaderKeyDate = 2;
inline constexpr int16_t kAssmLineKeyNumber = 0;      // transaction number, sequence
inline constexpr int16_t kAssmLineKeyComponent = 1;

#pragma pack(push, 1)
struct TagAssmHeader {
  char TranNumber[11];          // key 0
  char AssemblyCode[15];        // the assembled product
  char Reference[11];           // "DELETED" on a deleted transaction
  int32_t TranDate;
  int32_t reserved41;           // written 0
  int32_t PeriodDate;
  char PostedFlag;              // 'N' written, 'Y' posted
  char DeletedFlag;             // 'Y' deleted: the header stays, its lines go
  double Quantity;              // in buying measures of the assembled product
  double Amount;                // total of the lines' AmountShifted
  int16_t BuyFraction;          // the assembled product's single units per buying measure
  char Direction;               // kAssmDirection...
};

struct TagAssmDetail {
  char TranNumber[11];          // key 0 with Sequence
  int16_t Sequence;
  char ComponentCode[15];       // a product or a service
  char ShortOverride;           // 'Y' may be posted although short
  char Direction;               // the header's
  double Available;             // single units, never below 0
  double Needed;
  double ShortQty;
  double NewOnHand;
  double AmountShifted;         // 2 decimals
  int16_t BuyFraction;
};
#pragma pack(pop)

static_assert(sizeof(TagAssmHeader) == kAssmHeaderSize);
static_assert(offsetof(TagAssmHeader, AssemblyCode) == 11);
static_assert(offsetof(TagAssmHeader, Reference) == 26);
static_assert(offsetof(TagAssmHeader, TranDate) == 37);
static_assert(offsetof(TagAssmHeader, reserved41) == 41);
static_assert(offsetof(TagAssmHeader, PeriodDate) == 45);
static_assert(offsetof(TagAssmHeader, PostedFlag) == 49);
static_assert(offsetof(TagAssmHeader, DeletedFlag) == 50);
static_assert(offsetof(TagAssmHeader, Quantity) == 51);
static_assert(offsetof(TagAssmHeader, Amount) == 59);
static_assert(offsetof(TagAssmHeader, BuyFraction) == 67);
static_assert(offsetof(TagAssmHeader, Direction) == 69);

static_assert(sizeof(TagAssmDetail) == kAssmDetailSize);
static_assert(offsetof(TagAssmDetail, Sequence) == 11);
static_assert(offsetof(TagAssmDetail, ComponentCode) == 13);
static_assert(offsetof(TagAssmDetail, ShortOverride) == 28);
static_assert(offsetof(TagAssmDetail, Direction) == 29);
static_assert(offsetof(TagAssmDetail, Available) == 30);
static_assert(offsetof(TagAssmDetail, Needed) == 38);
static_assert(offsetof(TagAssmDetail, ShortQty) == 46);
static_assert(offsetof(TagAssmDetail, NewOnHand) == 54);
static_assert(offsetof(TagAssmDetail, AmountShifted) == 62);
static_assert(offsetof(TagAssmDetail, BuyFraction) == 70);

// The three states of a transaction: unposted (holds its reservations),
// posted, and deleted (the header stays with "DELETED", its lines go).
enum class AssmState { kUnposted, kPosted, kDeleted };

inline bool AssmHeaderDeleted(const TagAssmHeader& h) {
  if (h.DeletedFlag == 'Y') return true;
  for (size_t i = 0; i < sizeof kAssmDeletedReference; ++i)
    if (h.Reference[i] != kAssmDeletedReference[i]) return false;
  return true;
}

inline AssmState AssmHeaderState(const TagAssmHeader& h) {
  if (AssmHeaderDeleted(h)) return AssmState::kDeleted;
  return h.PostedFlag == 'Y' ? AssmState::kPosted : AssmState::kUnposted;
}
