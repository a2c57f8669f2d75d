/*
 * Brings an old printer entry into the current layout and looks up a station's printer name under
 * a key built from the station's id.
 */
#include "settings/stationprinter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "panelkit/text.h"
#include "regstash/regstash.h"

int ConvertStationPrinterRec(StationPrinter* to, const StationPrinterOld* from) {
  if (!to) return 0;
  std::memset(to, 0, sizeof *to);
  if (!from) return 0;
  // The last byte is left out, so the cleared record closes the name with a NUL.
  std::memcpy(to->name, from->name, strnlen(from->name, sizeof to->name - 1));
  to->flag1 = from->flag1;
  to->flag2 = from->flag2;
  to->value1 = from->value1;
  to->value2 = from->value2;
  std::memcpy(to->block1, from->block1, sizeof to->block1);
  std::memcpy(to->block2, from->block2, sizeof to->block2);
  return 0;
}

std::string StationPrinterKey(const char* stationId) {
  char id[kStationIdSize + 1] = {};
  PkTextCopy(id, sizeof id, stationId ? stationId : "");
  PkTextNormalize(id, kPkTrimBoth);
  char key[64];
  // Station "7" gives the key "Printers\7 - 1".
  std::snprintf(key, sizeof key, "%s\\%s - %d", "Printers", id, 1);
  return key;
}

int StationPrinterNameGet(const char* stationId, char* out, int size) {
  if (!out || size < 1) return 0;
  char name[kStationPrinterNameMax + 1] = {};
  RsValueGet(StationPrinterKey(stationId).c_str(), "Name", "", name, sizeof name);
  PkTextCopy(out, size_t(size), name);
  // The length is that of the copy, not of the stored name.
  return int(std::strlen(out));
}
