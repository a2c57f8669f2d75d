// ZorOffi.so's entries, looked up by name by the customer and vendor screens.
#include "mergefile.h"

#define ZOROFFI_ENTRY extern "C" __attribute__((visibility("default")))

ZOROFFI_ENTRY int CustomerMailMerge(const char* code) { return MergeRun(MergeKind::kCustomer, code); }
ZOROFFI_ENTRY int VendorMailMerge(const char* code) { return MergeRun(MergeKind::kVendor, code); }
