// Bill-of-materials work files: before a bill prints it is exploded into two
// work files of the company data folder, one header record for the assembly
// and one record per component, each carrying the product record it prints
// from. The form engine (bomform.h) prints from these files only.
//
// Calling order: BomWorkCreate; one explosion; the print; BomWorkRemove.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/assembly_record.h"
#include "records/product_record.h"

inline constexpr int kBomWorkHeaderSize = 738;
inline constexpr int kBomWorkComponentSize = 740;
inline constexpr int kBomWorkPathSize = 1088;
inline constexpr int kBomDocumentType = 14;

// Messages of the work files.
inline constexpr int kMsgBomWorkOpen = 1443;  // a work file cannot be opened

#pragma pack(push, 1)
// The assembly: the transaction header as recorded (or as the print screen
// fills it) and the assembly's product record.
struct BomHeaderWork {
  TagAssmHeader header;  // key: the transaction number, empty from the screen
  TagProduct product;
};

// A component: the assembly line and the component's product record (a
// service in the product form).
struct BomComponentWork {
  TagAssmDetail line;  // key: the transaction number, empty from the screen
  TagProduct product;
};
#pragma pack(pop)

static_assert(sizeof(BomHeaderWork) == kBomWorkHeaderSize);
static_assert(offsetof(BomHeaderWork, header) + offsetof(TagAssmHeader, AssemblyCode) == 11);
static_assert(offsetof(BomHeaderWork, header) + offsetof(TagAssmHeader, Reference) == 26);
static_assert(offsetof(BomHeaderWork, header) + offsetof(TagAssmHeader, TranDate) == 37);
static_assert(offsetof(BomHeaderWork, header) + offsetof(TagAssmHeader, Quantity) == 51);
static_assert(offsetof(BomHeaderWork, header) + offsetof(TagAssmHeader, Amount) == 59);
static_assert(offsetof(BomHeaderWork, header) + offsetof(TagAssmHeader, BuyFraction) == 67);
static_assert(offsetof(BomHeaderWork, product) == 70);
static_assert(sizeof(BomComponentWork) == kBomWorkComponentSize);
static_assert(offsetof(BomComponentWork, line) + offsetof(TagAssmDetail, Sequence) == 11);
static_assert(offsetof(BomComponentWork, line) + offsetof(TagAssmDetail, ComponentCode) == 13);
static_assert(offsetof(BomComponentWork, line) + offsetof(TagAssmDetail, ShortOverride) == 28);
static_assert(offsetof(BomComponentWork, line) + offsetof(TagAssmDetail, Available) == 30);
static_assert(offsetof(BomComponentWork, line) + offsetof(TagAssmDetail, Needed) == 38);
static_assert(offsetof(BomComponentWork, line) + offsetof(TagAssmDetail, ShortQty) == 46);
static_assert(offsetof(BomComponentWork, line) + offsetof(TagAssmDetail, NewOnHand) == 54);
static_assert(offsetof(BomComponentWork, line) + offsetof(TagAssmDetail, AmountShifted) == 62);
static_assert(offsetof(BomComponentWork, line) + offsetof(TagAssmDetail, BuyFraction) == 70);
static_assert(offsetof(BomComponentWork, product) == 72);

// The work context: the work files, the print screen's selection and the
// record buffers. Owned by the caller, cleared by BomWorkCreate.
struct BomWorkFiles {
  int16_t headerHandle = 0;
  int16_t componentHandle = 0;
  char headerPath[kBomWorkPathSize] = {};
  char componentPath[kBomWorkPathSize] = {};
  char folder[kBomWorkPathSize] = {};
  // The selection of the print screen.
  char assemblyCode[15] = {};
  char reference[11] = {};
  int32_t date = 0;
  double quantity = 0;  // single units of the assembly
  int32_t copies = 0;
  int16_t documentType = kBomDocumentType;
  BomHeaderWork header{};
  BomComponentWork component{};
};

// Creates both work files in folder under a name no other file of the
// folder's database holds (a clash is retried under another), and opens
// them. 1; 0 when they cannot be had (shown), nothing left behind.
int BomWorkCreate(BomWorkFiles* work, const char* folder);
// Starts the names drawn for work files again from seed, so that a test can
// make two draws clash.
void BomWorkNamesSeed(unsigned seed);
// Create the header and the component work file at their paths. True when
// created; a clash with an existing file gives false without a message (the
// caller retries), another failure is shown.
bool BomWorkCreateHeader(BomWorkFiles* work);
bool BomWorkCreateLines(BomWorkFiles* work);
// Closes and deletes both work files. 1.
int BomWorkRemove(BomWorkFiles* work);

// Explodes the bill of the selection's assembly for the selection's quantity:
// one component record per bill line, with what is available, short and left
// and the cost, then the header with the total. True when every component
// and the header were written; a component that cannot be read or written
// leaves no header, so a partial bill never prints as whole.
bool BomExplodeProduct(BomWorkFiles* work);
// Copies the lines of the recorded assembly transaction whose number is in
// the header buffer, as recorded. A header buffer whose assembly code is
// filled is used as it is; otherwise the header is read. True when the
// header was written.
bool BomExplodeTransaction(BomWorkFiles* work);
// The product form of a service record.
void BomServiceAsProduct(const ServiceRec& service, TagProduct* product);
