// The user-defined fields of the customer or vendor on the form, in a window
// of their own over it (PgDn): the twelve labels and their values.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "panelkit/panelkit.h"

// The window's fields: the form's fields 47-70 as they are on it, shown.
const FieldBindings& CustVendUdfFieldTable(bool customer);
// The key on the customer or vendor form: the values typed in the window go
// back into the form's fields with F10; Esc leaves them as they were.
int32_t CustVendUdfKey(TagForm* form);
