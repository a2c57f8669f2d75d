// The missing products of a master item made for every warehouse, each with
// its audit entry, and listed on a started report.
#pragma once
#include <cstdint>

#include "maint/masteritem/masteritem.h"
#include "records/product_record.h"
#include "reports/writer/repinfo.h"

class AuditLog;

struct SubItemFiles {
  int16_t product = 0;    // ZORPROD
  int16_t warehouse = 0;  // ZORWHSE
  int16_t service = 0;    // ZORSERV
  // Needed only to delete a listed product with its related rows.
  int16_t assembly = 0;    // ZORASSM
  int16_t itemDetail = 0;  // ZORITMD
  int16_t alt = 0;         // ZORPALT
  int16_t history = 0;     // product history rows
};

struct SubItemListing {
  const char* heading = "";       // printed once, before the first product made
  const char* tooLongFormat = ""; // takes the code that does not fit a product code
};

struct SubItemsMade {
  int created = 0;
  int tooLong = 0;   // codes printed instead of products
  int services = 0;  // codes that are services (warned)
  int status = 0;    // the failing record-manager status (reported), 0 none
  char first[kItemCodeSize] = {};  // the code of the first product made
};

// Whether some warehouse gives the item a product code that fits and is not
// on file yet: the generation has something to do.
bool SubItemsMissing(CMasterItem& item, const SubItemFiles& files);

// Walks the warehouses in code order, the report's abort key checked before
// each. A code too long is printed with the listing's format; a service code
// is warned of; a product missing is made from the item and inserted through
// the audit log as a product (entity 4) and printed. Existing products are
// left alone. Stops at the first failing write or read.
SubItemsMade GenerateSubItems(CMasterItem& item, const SubItemFiles& files, AuditLog& audit, TagRepInfo* report,
                              const SubItemListing& listing);
