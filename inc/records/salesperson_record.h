// ZORSPER (data file 56): one record per salesperson, with two amounts for
// every accounting period of this year and next year.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kSalesPersonRecordSize = 572;
inline constexpr int kSalesPersonCodeSize = 6;   // 5 characters; key 0
inline constexpr int kSalesPersonPeriods = 13;
inline constexpr int16_t kSalesPersonKeyCode = 0;
inline constexpr int16_t kSalesPersonKeyName = 1;

#pragma pack(push, 1)
struct SalesPersonRec {
  char code[kSalesPersonCodeSize];
  char name[41];
  char text47[12];
  char text59[37];
  char flag1;                                   // 'Y' in a new record
  char flag2;
  char flag3;
  double number99;                              // 3 decimals
  double number107;                             // 2 decimals
  double sales[kSalesPersonPeriods];            // amount 1, this year
  double salesNextYear[kSalesPersonPeriods];
  double second[kSalesPersonPeriods];           // amount 2, this year
  double secondNextYear[kSalesPersonPeriods];
  char text531[41];
};
#pragma pack(pop)
static_assert(sizeof(SalesPersonRec) == kSalesPersonRecordSize);
static_assert(offsetof(SalesPersonRec, name) == 6 && offsetof(SalesPersonRec, text47) == 47 &&
              offsetof(SalesPersonRec, text59) == 59 && offsetof(SalesPersonRec, flag1) == 96 &&
              offsetof(SalesPersonRec, number99) == 99 && offsetof(SalesPersonRec, number107) == 107 &&
              offsetof(SalesPersonRec, sales) == 115 && offsetof(SalesPersonRec, salesNextYear) == 219 &&
              offsetof(SalesPersonRec, second) == 323 && offsetof(SalesPersonRec, secondNextYear) == 427 &&
              offsetof(SalesPersonRec, text531) == 531);
