// Preference records of a test company's ZORGNRL put on file and read back
// as they are stored (each record's key is its first 16 bytes).
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "core/datafiles.h"
#include "nexdb/nexdb.h"
#include "records/periodspref_record.h"

namespace gnrlfile {

template <typename Record>
Record Keyed(const char* keyText) {
  Record r{};
  std::memcpy(&r, keyText, 16);
  return r;
}

// Twelve open periods of year and twelve of the year after, each a calendar
// month; current is the current period.
PeriodsRec TwelvePeriods(int year, int current = 1);

// Inserts or replaces the record of size bytes.
void PutBytes(const void* record, int size);
// The record as it is on file; false when it is not there.
bool StoredBytes(const char* keyText, void* record, int size);
void Delete(const char* keyText);

template <typename Record>
void Put(const Record& record) {
  PutBytes(&record, sizeof record);
}

template <typename Record>
bool Stored(const char* keyText, Record* record) {
  return StoredBytes(keyText, record, sizeof *record);
}

// The same calls as members of a fixture.
struct Records {
  template <typename Record>
  static Record Keyed(const char* keyText) {
    return gnrlfile::Keyed<Record>(keyText);
  }
  template <typename Record>
  static void Put(const Record& record) {
    gnrlfile::Put(record);
  }
  template <typename Record>
  static bool Stored(const char* keyText, Record* record) {
    return gnrlfile::Stored(keyText, record);
  }
};

}  // namespace gnrlfile
