// The label layout screen "RSEditLabelLayout": the eleven sizes of one of
// the five label layouts of "0LabelDefaults ", opened by label printing for
// the labels about to print.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "records/labeldefaultspref_record.h"

// Fields 1 to 11, bound to the members of one layout.
const FieldBindings& LabelLayoutFieldTable();
// Edits layout `layout` (0 to 4) of the caller's record; F10 stores that
// layout, and only it, into the stored record (ZORGNRL's handle, or 0 to
// open it here) and into the caller's record. 0.
int EditLabelLayout(int16_t handle, int layout, LabelDefaultsPref* record);
