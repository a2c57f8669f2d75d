#include "reports/bomprint.h"

#include "core/menunotice.h"

int BomPrintScreen() {
  // The bills of materials and their print screen are not built yet.
  ScreenNotAvailableShow("Print Bill of Materials");
  return -1;
}
