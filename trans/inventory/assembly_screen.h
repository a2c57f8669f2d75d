// Assembly transactions (menu command 204): builds and breakdowns of
// assembled products entered, changed and deleted unposted, each holding
// its components (or, when broken down, the assembled product) on the
// committed quantities until it is posted or deleted.
#pragma once

#include "core/screenfields.h"
#include "export.h"

inline constexpr int kMsgAssmPhysCount = 189;
inline constexpr int kMsgAssmDocumentsPending = 491;
inline constexpr int kMsgAssmNumberUnavailable = 271;
inline constexpr int kMsgAssmListEsc = 275;
inline constexpr int kMsgAssmNotAssembly = 287;
inline constexpr int kMsgAssmTooMany = 289;
inline constexpr int kMsgAssmQuantityZero = 291;
inline constexpr int kMsgAssmDelete = 1229;
inline constexpr int kMsgAssmProductBlank = 35;
// Numbers of this screen's own, where the shared ones say something else.
inline constexpr int kMsgAssmProductMissing = 2951;
inline constexpr int kMsgAssmNumberUnknown = 2952;
inline constexpr int kMsgAssmStockType = 2953;

struct TagProduct;

// The message that refuses p as an assembled product (no assembly, or of a
// stock type that is not built); 0 when it can be built.
int AssemblyProductRefusal(const TagProduct& p);
// Shows the product's code and description in two fields of table.
void AssemblyProductShow(FieldTableEntry* table, int codeField, int descriptionField, const TagProduct& p);

// The controller of command 204. Returns 0.
ZOR2_API int AssemblyTranEntry();
// The header's fields: number, reference, date, direction, assembled
// product, its description and the quantity.
const FieldBindings& AssemblyTranFieldTable();
// The component list's columns.
const FieldBindings& AssemblyTranRowTable();
