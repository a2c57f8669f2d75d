// The company list ZORCID.DB (data file 87): one record per company the
// program knows, with its data folder and which one is the default. Lists of
// older programs held 60-byte records of the same fields.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kCompanyRecordSize = 168;
inline constexpr int kCompanyRecordOldSize = 60;
inline constexpr char kCompanyDefault = 'D';
inline constexpr char kCompanyOther = 'N';

// Key 0: flag, date entered (a get-first yields the default: 'D' sorts
// before 'N'); key 1: flag, identifier; key 2: identifier.
inline constexpr int16_t kCompanyKeyDefault = 0;
inline constexpr int16_t kCompanyKeyFlagId = 1;
inline constexpr int16_t kCompanyKeyId = 2;

#pragma pack(push, 1)
struct CompanyRecord {
  char flag;          // 'D' the default company, 'N' every other
  char id[19];        // 18 characters and NUL
  char folder[144];   // the company data folder, 143 characters and NUL
  int32_t entered;    // date the entry was made
};

struct CompanyRecordOld {
  char flag;
  char id[19];
  char folder[36];
  int32_t entered;
};
#pragma pack(pop)

static_assert(sizeof(CompanyRecord) == kCompanyRecordSize);
static_assert(offsetof(CompanyRecord, id) == 1);
static_assert(offsetof(CompanyRecord, folder) == 20);
static_assert(offsetof(CompanyRecord, entered) == 164);
static_assert(sizeof(CompanyRecordOld) == kCompanyRecordOldSize);
static_assert(offsetof(CompanyRecordOld, folder) == 20);
static_assert(offsetof(CompanyRecordOld, entered) == 56);
