// The beginning balance of one product: an opening quantity and its cost,
// previewed on the product screen's fields as typed, posted by F10 as one
// "SU" entry of the inventory account against the difference account "D",
// a history row, and the product's new quantity, value and costs. Entry,
// postings, row and product are one record-manager transaction: a failure
// leaves every one of them as it was.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "panelkit/panelkit.h"
#include "records/product_record.h"

// Runs on the product the caller read on the product handle; productFields
// (may be null) are the product screen's, whose on-hand, value and cost
// fields show the preview. 0 after a post (the product is then written
// and *product holds it), 32 when refused, cancelled or failed.
int32_t EditProdBal(int16_t accountHandle, int16_t productHandle, TagProduct* product, FieldTableEntry* productFields);

const FieldBindings& ProductBalanceFieldTable();
