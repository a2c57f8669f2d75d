// A benchmark's company folder: made current with the built resources as
// its base folder (where the key definitions are), and the "0Company"
// record the report writer reads for its page heading.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "benchutil.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "panelkit/messages.h"
#include "panelkit/util.h"
#include "records/companypref_record.h"
#include "records/periodspref_record.h"

namespace benchutil {

inline bool UseCompanyFolder(const std::string& dir) {
  std::snprintf(SharedStateGet()->companyFolder, sizeof SharedStateGet()->companyFolder, "%s", dir.c_str());
  const std::string base = PkResourceFolder();
  const std::string program = std::filesystem::path(base).parent_path().string();
  return PathsSet(program.c_str(), dir.c_str(), base.c_str()) == 0;
}

// A new company folder under /tmp (named from prefix) made current, with
// every company file and records lines in ZORGLTD; empty when it could not
// be made.
inline std::string CompanyWithGLLines(const char* prefix, int64_t records) {
  std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) return {};
  if (!UseCompanyFolder(tmpl) || CompanyFilesCreate(tmpl.c_str()) != 0) return {};
  int16_t h = 0;
  if (NxOpen(&h, FilePath(kGLLineFile), 0) != 0) return {};
  NxBegin();
  std::vector<char> r(84, ' ');
  for (int64_t i = 0; i < records; ++i) {
    PutText(r.data(), 12, "%010lld", static_cast<long long>(i));
    if (NxWrite(nx::kOpInsert, h, nullptr, r.data(), 84) != 0) break;
  }
  NxEnd();
  NxClose(h);
  return tmpl;
}

// Into the current company folder's ZORGNRL, made already.
inline bool PutCompanyRecord(const char* name, const char* addressLine1 = "") {
  CompanyRec c{};
  std::memcpy(c.key, kPrefKeyCompany, sizeof c.key);
  std::snprintf(c.address.name, sizeof c.address.name, "%s", name);
  std::snprintf(c.address.addressLine1, sizeof c.address.addressLine1, "%s", addressLine1);
  int16_t h = 0;
  bool ok = NxOpen(&h, FilePath(kFileGnrl), 0) == 0;
  ok = ok && NxWrite(nx::kOpInsert, h, nullptr, &c, sizeof c) == 0;
  if (h) NxClose(h);
  return ok;
}

// Twelve open monthly periods of year and of the year after, the current
// one given, into the current company folder's ZORGNRL (made already).
inline bool PutPeriods(int year, int current) {
  PeriodsRec p{};
  std::memcpy(p.key, kPrefKeyPeriods, sizeof p.key);
  p.periodCount = 12;
  p.currentPeriod = static_cast<int16_t>(current);
  for (int y = 0; y < 2; ++y)
    for (int m = 1; m <= 12; ++m) {
      PeriodEntry& e = p.entries[y * 13 + m - 1];
      e.status = 'O';
      e.activeMark = 'A';
      e.startDate = PkDateMake(year + y, m, 1);
      e.endDate = PkDateMake(year + y, m, PkDaysInMonth(year + y, m));
    }
  int16_t h = 0;
  if (NxOpen(&h, FilePath(kFileGnrl), 0) != 0) return false;
  char key[256] = {};
  std::memcpy(key, p.key, sizeof p.key);
  PeriodsRec old{};
  const bool stored = NxRead(nx::kOpGetEqual, h, key, &old, sizeof old) == 0;
  const bool ok = NxWrite(stored ? nx::kOpUpdate : nx::kOpInsert, h, nullptr, &p, sizeof p) == 0;
  NxClose(h);
  return ok;
}

}  // namespace benchutil
