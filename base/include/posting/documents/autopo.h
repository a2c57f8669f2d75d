// Automatic purchase orders: the products that need buying are proposed in a
// work file ("autopo") with a vendor, a quantity and a cost per line; the
// caller changes vendors and quantities line by line, the lines are grouped
// into orders (one per vendor, or one per product), the orders are checked
// and finally written as purchase-order documents with each product's
// quantity on order raised.
//
// Everything works on a session record the caller owns; the screens read and
// write its fields directly, so its layout is fixed. Progress and the report
// of the orders written go to the caller's ProgressHook.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "core/progresshook.h"
#include "records/altaddress_record.h"
#include "records/doc_record.h"
#include "records/product_record.h"

inline constexpr int kAutoPoSelectionSize = 244;
inline constexpr int kAutoPoSessionSize = 812;
inline constexpr int kAutoPoLineSize = 165;
inline constexpr int kAutoPoOrderSize = 103;
inline constexpr int kAutoPoFilterSize = 41;   // 40 characters and NUL
inline constexpr int kAutoPoPathSize = 144;
inline constexpr int kAutoPoFiles = 8;

// The session's data files, in the order of its handle table.
enum AutoPoFileSlot : int {
  kAutoPoGnrl = 0,       // ZORGNRL
  kAutoPoOrderHeader,    // ZORPURH
  kAutoPoOrderLine,      // ZORPURD
  kAutoPoReceiving,      // ZORPOHD, read only
  kAutoPoProduct,        // ZORPROD
  kAutoPoVendor,         // ZORVEND
  kAutoPoTerms,          // ZORTERM, read only
  kAutoPoTax,            // ZORTXTB, read only
};

// Order basis.
inline constexpr int32_t kAutoPoReorderUnits = 0;
inline constexpr int32_t kAutoPoAdvised = 1;
// Filter fields (select-by).
inline constexpr int32_t kAutoPoByProduct = 0;
inline constexpr int32_t kAutoPoByDescription = 1;
inline constexpr int32_t kAutoPoByDepartment = 2;
inline constexpr int32_t kAutoPoByBin = 3;
inline constexpr int32_t kAutoPoByVendor = 4;
inline constexpr int32_t kAutoPoByWarehouse = 5;
// Group-by.
inline constexpr int32_t kAutoPoOrderPerProduct = 0;
inline constexpr int32_t kAutoPoOrderPerVendor = 1;
// List orders of AutoPoSortProducts.
inline constexpr int kAutoPoSortProduct = 0;
inline constexpr int kAutoPoSortVendor = 1;

// Work-file keys.
inline constexpr int16_t kAutoPoKeyLine = 0;     // line number
inline constexpr int16_t kAutoPoKeyGroup = 1;    // order group, product
inline constexpr int16_t kAutoPoKeyProduct = 2;  // product, vendor
inline constexpr int16_t kAutoPoKeyVendor = 3;   // vendor, product

// Messages and texts.
inline constexpr int kMsgAutoPoNoVendor = 21;
inline constexpr int kMsgAutoPoVendorMissing = 73;
inline constexpr int kMsgAutoPoProductMissing = 75;
inline constexpr int kMsgAutoPoTermsMissing = 77;
inline constexpr int kMsgAutoPoTaxMissing = 79;
inline constexpr int kMsgAutoPoNoNumber = 271;
inline constexpr int kMsgAutoPoVendorRefused = 309;
inline constexpr int kMsgAutoPoNumberEmpty = 1827;
inline constexpr int kMsgAutoPoNumberUsed = 1829;
inline constexpr int kTextAutoPoSelecting = 717;
inline constexpr int kTextAutoPoChecking = 719;
inline constexpr int kTextAutoPoWriting = 720;

// Transaction counter of the order lines' record numbers.
inline constexpr int16_t kAutoPoLineCounter = 16;
// Line numbers of an order go 5, 10, 15, ...
inline constexpr int32_t kAutoPoLineStep = 5;

#pragma pack(push, 1)
// The selection settings; the screen keeps a copy to see whether they changed.
struct AutoPoSelection {
  int32_t orderDate;               // the program date at start
  int32_t orderBasis;              // kAutoPoAdvised (default) or kAutoPoReorderUnits
  int32_t selectBy;                // kAutoPoBy...
  char filterFrom[kAutoPoFilterSize];  // empty: no lower bound
  char filterTo[kAutoPoFilterSize];    // empty: no upper bound
  int32_t groupBy;                 // kAutoPoOrderPerVendor (default) or kAutoPoOrderPerProduct
  uint8_t countBackOrders;         // customer back orders add to the need (default 1)
  uint8_t countOnOrder;            // the quantity on order lowers the need (default 1)
  char preselect[kAutoPoPathSize]; // kept from the settings, not read here
};

struct AutoPoSession {
  AutoPoSelection selection;
  uint8_t manualNumbers;           // 1: order numbers are typed by the user
  int32_t lineCounter;             // line number of the last line written to the order being made
  AltAddressRec defaultShipTo;     // zero when the company has none
  int16_t handles[kAutoPoFiles];   // AutoPoFileSlot order
  int16_t workHandle;              // the "autopo" work file, 0 none
  char workPath[kAutoPoPathSize];
};

// One product to order. Quantities are in stocking units; each is followed
// by the factor the screens divide it by to show sales or purchase units.
struct AutoPoLine {
  int32_t lineNumber;              // autoincrement
  int32_t orderGroup;              // line number of its order's first selected line; 0 before a walk
  char orderNumber[11];
  char productCode[15];
  char description[31];
  char vendorCode[11];
  double stock;                    // on hand less committed
  int32_t stockFactor;             // sales unit factor
  double reorderLevel;
  int32_t reorderLevelFactor;      // sales unit factor
  double backOrders;               // customer back orders
  int32_t backOrderFactor;         // sales unit factor
  double onOrder;
  int32_t onOrderFactor;           // purchase unit factor
  double reorderQty;
  int32_t reorderQtyFactor;        // purchase unit factor
  double orderQty;
  int32_t orderQtyFactor;          // purchase unit factor
  double unitCost;                 // last cost per stocking unit
  double amount;                   // order quantity x unit cost
  char selected;                   // 1 or 0
};

// One purchase order of the proposal. Owned by the caller.
struct AutoPoOrder {
  char orderNumber[11];            // from its first selected line; after generation the number written
  char vendorCode[11];
  char vendorName[41];
  double amount;                   // its selected lines; after generation the subtotal
  double tax;                      // after generation the first tax amount
  double total;                    // after generation the order total
  int32_t group;                   // order group number
  uint32_t firstPosition;          // work-file position of its first selected line
  uint32_t lastPosition;           // of the last line read into it
  int32_t count;                   // selected lines
};
#pragma pack(pop)

static_assert(sizeof(AutoPoSelection) == kAutoPoSelectionSize);
static_assert(offsetof(AutoPoSelection, orderBasis) == 4);
static_assert(offsetof(AutoPoSelection, selectBy) == 8);
static_assert(offsetof(AutoPoSelection, filterFrom) == 12);
static_assert(offsetof(AutoPoSelection, filterTo) == 53);
static_assert(offsetof(AutoPoSelection, groupBy) == 94);
static_assert(offsetof(AutoPoSelection, countBackOrders) == 98);
static_assert(offsetof(AutoPoSelection, countOnOrder) == 99);
static_assert(offsetof(AutoPoSelection, preselect) == 100);

static_assert(sizeof(AutoPoSession) == kAutoPoSessionSize);
static_assert(offsetof(AutoPoSession, manualNumbers) == 244);
static_assert(offsetof(AutoPoSession, lineCounter) == 245);
static_assert(offsetof(AutoPoSession, defaultShipTo) == 249);
static_assert(offsetof(AutoPoSession, handles) == 650);
static_assert(offsetof(AutoPoSession, workHandle) == 666);
static_assert(offsetof(AutoPoSession, workPath) == 668);

static_assert(sizeof(AutoPoLine) == kAutoPoLineSize);
static_assert(offsetof(AutoPoLine, orderGroup) == 4);
static_assert(offsetof(AutoPoLine, orderNumber) == 8);
static_assert(offsetof(AutoPoLine, productCode) == 19);
static_assert(offsetof(AutoPoLine, description) == 34);
static_assert(offsetof(AutoPoLine, vendorCode) == 65);
static_assert(offsetof(AutoPoLine, stock) == 76);
static_assert(offsetof(AutoPoLine, stockFactor) == 84);
static_assert(offsetof(AutoPoLine, reorderLevel) == 88);
static_assert(offsetof(AutoPoLine, reorderLevelFactor) == 96);
static_assert(offsetof(AutoPoLine, backOrders) == 100);
static_assert(offsetof(AutoPoLine, backOrderFactor) == 108);
static_assert(offsetof(AutoPoLine, onOrder) == 112);
static_assert(offsetof(AutoPoLine, onOrderFactor) == 120);
static_assert(offsetof(AutoPoLine, reorderQty) == 124);
static_assert(offsetof(AutoPoLine, reorderQtyFactor) == 132);
static_assert(offsetof(AutoPoLine, orderQty) == 136);
static_assert(offsetof(AutoPoLine, orderQtyFactor) == 144);
static_assert(offsetof(AutoPoLine, unitCost) == 148);
static_assert(offsetof(AutoPoLine, amount) == 156);
static_assert(offsetof(AutoPoLine, selected) == 164);

static_assert(sizeof(AutoPoOrder) == kAutoPoOrderSize);
static_assert(offsetof(AutoPoOrder, vendorCode) == 11);
static_assert(offsetof(AutoPoOrder, vendorName) == 22);
static_assert(offsetof(AutoPoOrder, amount) == 63);
static_assert(offsetof(AutoPoOrder, tax) == 71);
static_assert(offsetof(AutoPoOrder, total) == 79);
static_assert(offsetof(AutoPoOrder, group) == 87);
static_assert(offsetof(AutoPoOrder, firstPosition) == 91);
static_assert(offsetof(AutoPoOrder, lastPosition) == 95);
static_assert(offsetof(AutoPoOrder, count) == 99);

// Session. Initialize zeroes the session, opens its eight files, sets the
// defaults, the manual-number flag and the default ship-to, and parses the
// settings text (null or blank: none); a failed open is reported, leaves the
// session zeroed and is returned. Finalize closes the files and deletes the
// work file. Both return 0 on success.
ZORBASE_API int AutoPoInitialize(AutoPoSession* session, const char* settings);
ZORBASE_API int AutoPoFinalize(AutoPoSession* session);
// The product's value of the field select-by names, trailing blanks removed,
// into buffer (size - 1 characters at most); an unknown field gives "".
ZORBASE_API void AutoPoGetFilterByValue(AutoPoSelection selection, TagProduct product, char* buffer, int size);
// 1 when the two selections are the same, byte for byte.
ZORBASE_API int AutoPoSelectEqual(const AutoPoSelection* a, const AutoPoSelection* b);

// Proposal lines. SelectProducts makes a new work file of the active stock
// products that pass the filter and need buying: 0 or a record-manager
// status. Sort: 0 by product, 1 by vendor, anything else 6. The reads give
// the record manager's status (9 at the end). UpdateProduct writes the
// caller's vendor, quantity, amount, selection, group and number into the
// stored line, leaving the file's key path and position as they were.
ZORBASE_API int AutoPoSelectProducts(AutoPoSession* session, const ProgressHook* hook);
ZORBASE_API int AutoPoCountProducts(AutoPoSession* session);
ZORBASE_API int AutoPoSortProducts(AutoPoSession* session, int order);
ZORBASE_API int AutoPoGetFirstProduct(AutoPoSession* session, AutoPoLine* line);
ZORBASE_API int AutoPoGetNextProduct(AutoPoSession* session, AutoPoLine* line);
ZORBASE_API int AutoPoUpdateProduct(AutoPoSession* session, const AutoPoLine* line);
// Quantity, amount and selection of the caller's line (nothing written):
// Clear empties them, Apply computes the quantity from the need, Update
// (spelled so) the amount and selection from a typed quantity.
ZORBASE_API int AutoPoClearOrderQty(AutoPoSession* session, AutoPoLine* line);
ZORBASE_API int AutoPoApplyOrderQty(AutoPoSession* session, AutoPoLine* line);
ZORBASE_API int AtuoPoUpdateOrderQty(AutoPoSession* session, AutoPoLine* line);
// 1 with the vendor's code in the line; 0 with a message when the code is
// blank, not on file, inactive or of a vendor paid in cash only.
ZORBASE_API int AutoPoApplyVendor(AutoPoSession* session, AutoPoLine* line, const char* vendorCode);

// Orders: consecutive selected lines of one vendor (group-by 1) or single
// lines (group-by 0). The walk gives each line of an order its group and
// number; 0 for an order, 9 after the last, or a record-manager status.
// UpdateOrder puts the order's number into every line of it. The item reads
// give 9 at the end of the order.
ZORBASE_API int AutoPoGetFirstOrder(AutoPoSession* session, AutoPoOrder* order);
ZORBASE_API int AutoPoGetNextOrder(AutoPoSession* session, AutoPoOrder* order);
ZORBASE_API int AutoPoUpdateOrder(AutoPoSession* session, const AutoPoOrder* order);
ZORBASE_API int AutoPoGetFirstOrderItem(AutoPoSession* session, const AutoPoOrder* order, AutoPoLine* line);
int AutoPoGetNextOrderItem(AutoPoSession* session, const AutoPoOrder* order, AutoPoLine* line);
// 1 when the order may be written (its vendor accepted and, with typed
// numbers, a number no order or receiving has), else 0 with a message.
ZORBASE_API int AutoPoVerifyOrder(AutoPoSession* session, const AutoPoOrder* order);
// 0 when every order passes, -1 at the first refused, or a status.
int AutoPoVerifyOrders(AutoPoSession* session, const ProgressHook* hook);

// Writing the orders. One order is one record-manager transaction: its
// header, the lines that could be written and their products' quantities on
// order land together. A line whose product is locked elsewhere or cannot be
// changed is left out, and out of the totals. GenerateOrder: 0 (also for a
// refused order), or the status that stopped it; the order gets the number
// and amounts written. GenerateOrders reports each order to the hook: 0 or a
// record-manager status.
int AutoPoGenerateOrder(AutoPoSession* session, AutoPoOrder* order);
ZORBASE_API int AutoPoGenerateOrders(AutoPoSession* session, const ProgressHook* hook);
