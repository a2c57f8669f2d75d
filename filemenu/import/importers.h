// The importers of customers, vendors, products, services and fixed
// assets: what a valid imported record is (codes that must exist, letters
// allowed, ranges, changes that stock or history forbid), the defaults of
// a new record, the merge into a stored one and the last check before it
// is written.
#pragma once
#include <cstdint>

#include "import/import_context.h"
#include "records/interfacepref_record.h"

// Importers: phase 1 loads the texts and opens the files, phase 2 checks the
// record parsed. 1 go on, 0 stop.
int ImportCustomers(ImportContext* context, void* log, int phase);
int ImportVendors(ImportContext* context, void* log, int phase);
int ImportProducts(ImportContext* context, void* log, int phase);
int ImportServices(ImportContext* context, void* log, int phase);
int ImportAssets(ImportContext* context, void* log, int phase);

// Defaults written into the cleared record before the line's fields.
int ImportDefaultsCustVend(ImportContext* context, void* record);
int ImportDefaultsProduct(ImportContext* context, void* record);
int ImportDefaultsService(ImportContext* context, void* record);
int ImportDefaultsAsset(ImportContext* context, void* record);
// The layout's fields of fresh copied into stored. 1.
int ImportMergeRecord(ImportContext* context, void* stored, const void* fresh);
// The last check of a record before it is written, which may complete it:
// 1 write, 0 refuse. No question is asked and no message shown.
int ImportCustomerBeforeWrite(ImportContext* context, void* record);
int ImportVendorBeforeWrite(ImportContext* context, void* record);
int ImportProductBeforeWrite(ImportContext* context, void* record);
int ImportAssetBeforeWrite(ImportContext* context, void* record);

// "(nnn) nnn-nnnn": 1 when text has exactly that form.
int ImportPhoneCheck(const char* text);
// 1 when c is one of the first length characters of set.
int ImportCharInSet(char c, const char* set, int length);
// True when slot n of the interface accounts is not blank (copied into
// target, 11 bytes, when given).
bool ImportInterfaceAccount(const InterfacePref& iface, int slot, char* target);
// True when the department code forms valid accounts: slot 5 with the code
// is an account that is not a group account, and slots 4 and 6 with the
// code exist (messages of their own otherwise).
bool ImportDeptAccountCheck(int16_t accounts, const char* code, const InterfacePref& iface);
// The end date of an asset from its acquisition date and life in months.
void ImportAssetEndDate(void* record);
