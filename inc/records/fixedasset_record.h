// The fixed-asset record of ZORASST (data file 9): what an asset cost, for
// how long and by which method it is depreciated, on which accounts, and how
// far its depreciation has come. The maintenance screen owns the record; the
// depreciation run keeps the last-run fields and the bytes of its undo.
//
// Texts are NUL-terminated. Dates are stored dates (year * 10000 + month *
// 100 + day, 0 = none). Book value is cost less accumulated depreciation: it
// is computed where needed and never stored.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kFixedAssetRecordSize = 218;
inline constexpr int kFixedAssetCodeSize = 9;   // 8 characters, NUL
inline constexpr int kFixedAssetCodeChars = 8;

inline constexpr int16_t kFixedAssetKeyCode = 0;
inline constexpr int16_t kFixedAssetKeyDescription = 1;
inline constexpr int16_t kFixedAssetKeyStatus = 2;  // status, code

// Status (offset 140).
inline constexpr char kAssetOpen = 'O';
inline constexpr char kAssetRetired = 'R';
inline constexpr char kAssetNotDepreciated = 'N';
// Method (offset 141): any letter but 'S' depreciates by declining balance.
inline constexpr char kAssetStraightLine = 'S';
inline constexpr char kAssetAccelerated = 'A';

#pragma pack(push, 1)
struct TagFixedAsset {
  char code[kFixedAssetCodeSize];  // key 0
  char description[26];            // 25 characters
  char text2[11];                  // the descriptive texts in the screen's field order 6, 5, 7, 8
  char text1[11];
  char text3[11];
  char text4[21];
  char noteFile[16];               // with its extension; empty until a note is named
  char assetAccount[11];
  char accumAccount[11];           // credited by the depreciation run
  char expenseAccount[11];         // debited by the depreciation run
  uint8_t undoFlag;                // 1: the last depreciation can be undone
  char savedStatus;                // status before the last depreciation
  char status;                     // kAsset...; key 2 with the code
  char method;                     // kAssetStraightLine or kAssetAccelerated
  int32_t acquisitionDate;
  int32_t endDate;                 // end of life; the retirement date of a retired asset
  int32_t lastDeprDate;            // 0 before the first depreciation
  int32_t savedLastDate;           // last depreciation date before the last depreciation
  int32_t life;                    // months; the straight-line divisor
  int32_t monthsRemaining;
  int32_t savedMonths;             // months remaining before the last depreciation
  double rate;                     // declining-balance percent a month
  double cost;
  double salvage;
  double depreciable;              // cost less salvage, kept by the screen
  double accumulated;
  double lastAmount;               // of the last depreciation, for its undo
};

// Key 2: status then code.
struct FixedAssetStatusKey {
  char status;
  char code[kFixedAssetCodeSize];
};
#pragma pack(pop)

static_assert(sizeof(TagFixedAsset) == kFixedAssetRecordSize);
static_assert(offsetof(TagFixedAsset, code) == 0);
static_assert(offsetof(TagFixedAsset, description) == 9);
static_assert(offsetof(TagFixedAsset, text2) == 35);
static_assert(offsetof(TagFixedAsset, text1) == 46);
static_assert(offsetof(TagFixedAsset, text3) == 57);
static_assert(offsetof(TagFixedAsset, text4) == 68);
static_assert(offsetof(TagFixedAsset, noteFile) == 89);
static_assert(offsetof(TagFixedAsset, assetAccount) == 105);
static_assert(offsetof(TagFixedAsset, accumAccount) == 116);
static_assert(offsetof(TagFixedAsset, expenseAccount) == 127);
static_assert(offsetof(TagFixedAsset, undoFlag) == 138);
static_assert(offsetof(TagFixedAsset, savedStatus) == 139);
static_assert(offsetof(TagFixedAsset, status) == 140);
static_assert(offsetof(TagFixedAsset, method) == 141);
static_assert(offsetof(TagFixedAsset, acquisitionDate) == 142);
static_assert(offsetof(TagFixedAsset, endDate) == 146);
static_assert(offsetof(TagFixedAsset, lastDeprDate) == 150);
static_assert(offsetof(TagFixedAsset, savedLastDate) == 154);
static_assert(offsetof(TagFixedAsset, life) == 158);
static_assert(offsetof(TagFixedAsset, monthsRemaining) == 162);
static_assert(offsetof(TagFixedAsset, savedMonths) == 166);
static_assert(offsetof(TagFixedAsset, rate) == 170);
static_assert(offsetof(TagFixedAsset, cost) == 178);
static_assert(offsetof(TagFixedAsset, salvage) == 186);
static_assert(offsetof(TagFixedAsset, depreciable) == 194);
static_assert(offsetof(TagFixedAsset, accumulated) == 202);
static_assert(offsetof(TagFixedAsset, lastAmount) == 210);
static_assert(sizeof(FixedAssetStatusKey) == 10);

inline double FixedAssetBookValue(const TagFixedAsset& asset) { return asset.cost - asset.accumulated; }
