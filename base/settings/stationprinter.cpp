#include "settings/stationprinter.h"

#include <cstring>

int ConvertStationPrinterRec(StationPrinter* to, const StationPrinterOld* from) {
  if (!to) return 0;
  std::memset(to, 0, sizeof *to);
  if (!from) return 0;
  std::memcpy(to->name, from->name, strnlen(from->name, sizeof to->name - 1));
  to->flag1 = from->flag1;
  to->flag2 = from->flag2;
  to->value1 = from->value1;
  to->value2 = from->value2;
  std::memcpy(to->block1, from->block1, sizeof to->block1);
  std::memcpy(to->block2, from->block2, sizeof to->block2);
  return 0;
}
