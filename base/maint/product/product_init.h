// The preset of a product record that its caller has already cleared.
#pragma once
#include "records/product_record.h"

// Assembly 'N', taxable 'Y', the flags at 264 and 265 'N', serialised 'N',
// type Normal, both fractions 1, status 'A'; every other byte (the kit flag
// and the code printing choice included) stays as found. Returns 0.
int InitProductRec(TagProduct* record);
