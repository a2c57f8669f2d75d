// The form names screen "RSEditFormatNames": the form file of each of the 19
// form slots of "0Format        ", and the form files themselves: pick one
// (F5), copy one (Shift+F3), edit its text (F3), print its alignment pattern
// (F7) and compile it into a laser form (Shift+F4).
#pragma once
#include "core/export.h"
#include "core/screenfields.h"

inline constexpr int kFormNameFields = 19;

// The form slot of field 1..19, and the document type F7 prints it as (-1
// none).
int FormNamesSlot(int field);
int FormNamesDocType(int field);

// Fields 1 to 19 (the names) and the copy screen's two paths.
const FieldBindings& FormNamesFieldTable();
const FieldBindings& FormCopyFieldTable();

// Runs the screen at (row, column) on the caller's 496-byte form-format
// record (read into it on show, stored by F10) and, when given, the caller's
// 526-byte "0TransInfo" copy (else the stored record is read). 32 when the
// signed-on user lacks the form right, else 0.
ZORBASE_API int EditFormatNames(int row, int column, void* formats, const void* transInfo);
