// A company folder of release 12.0 for the conversion benchmarks: every file
// of the release's upgrade list at its current name with records of the
// older length (lines ledger lines in ZORGLTD, one record in each other),
// and the older preference records of ZORGNRL.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "convert/upgrade.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "nexdb/nexdb.h"
#include "records/companypref_record.h"
#include "records/defaultspref_record.h"
#include "records/formatpref_record.h"
#include "records/pref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

namespace benchconvert {

// A data file at path with records of the older length, keyed on the first
// bytes.
inline bool OldFile(const std::string& path, int length, int64_t records, bool ledger) {
  nx::NxFileSpec spec{};
  spec.recordLength = static_cast<int16_t>(length);
  spec.pageSize = 4096;
  spec.keyCount = 1;
  nx::NxKeySpec key{};
  key.position = 1;
  key.length = ledger ? 13 : 4;
  key.flags = nx::kKeyDuplicates | nx::kKeyModifiable | nx::kKeyExtendedType;
  key.type = nx::kTypeString;
  if (NxCreate(path.c_str(), &spec, &key, sizeof key, 1) != 0) return false;
  int16_t h = 0;
  if (NxOpen(&h, path.c_str(), 0) != 0) return false;
  std::vector<char> r(static_cast<size_t>(length), 0);
  NxBegin();
  for (int64_t n = 0; n < records; ++n) {
    std::fill(r.begin(), r.end(), 0);
    if (ledger) {
      std::memcpy(r.data(), "GJ", 2);
      std::snprintf(r.data() + 7, 6, "%05lld", static_cast<long long>(n % 100000));
      std::memcpy(r.data() + 15, "1000", 4);
      r[51] = n % 2 ? 'D' : 'C';
      const double amount = 1.25 * static_cast<double>(n % 1000);
      std::memcpy(r.data() + 52, &amount, 8);
    } else {
      std::memset(r.data(), 'a' + static_cast<int>(n % 26), static_cast<size_t>(length));
    }
    if (NxWrite(nx::kOpInsert, h, nullptr, r.data(), length) != 0) break;
  }
  NxEnd();
  NxClose(h);
  return true;
}

inline bool Pref(int16_t gnrl, const char* key, int length) {
  std::vector<char> r(static_cast<size_t>(length), 0);
  std::memcpy(r.data(), key, kPrefKeySize);
  return NxWrite(nx::kOpInsert, gnrl, nullptr, r.data(), length) == 0;
}

// The 12.0 files in the current company data folder; false when one could
// not be made.
inline bool Company12(int64_t lines) {
  if (FileCreate(kFileGnrl, 0, nullptr, nullptr, nullptr) != 0) return false;
  int16_t gnrl = 0;
  if (NxOpen(&gnrl, FilePath(kFileGnrl), 0) != 0) return false;
  const bool prefs = Pref(gnrl, kPrefKeyDefaults, 2224) && Pref(gnrl, kPrefKeySystem, 469) &&
                     Pref(gnrl, kPrefKeyFormat, 272) && Pref(gnrl, kPrefKeyTransInfo, 316) &&
                     Pref(gnrl, kPrefKeyCompany, 557);
  NxClose(gnrl);
  if (!prefs) return false;
  int count = 0;
  const int* list = UpgradeFileList(kUpgradeCode120, &count);
  for (int i = 0; i < count; ++i) {
    int older = 0, newer = 0;
    if (UpgradeRecordLengths(kUpgradeCode120, list[i], &older, &newer) != 0) continue;
    const bool ledger = list[i] == kGLLineFile;
    if (!OldFile(FilePath(list[i]), older, ledger ? lines : 1, ledger)) return false;
  }
  return true;
}

}  // namespace benchconvert
