// The form set-up screen "RSEditFormSetup" (Edit menu, command 150): per kind
// of printed document, how its form prints and the last number given out,
// in "0TransInfo     " and "0TransInfoExt  ". F3 edits the form's text, F9
// opens the form names screen.
#pragma once
#include "core/export.h"
#include "core/screenfields.h"

// Document types of the screen, in the order of field 1's choices.
inline constexpr int kFormSetupTypes = 12;
int FormSetupType(int choice);  // choice 1..12 -> document type; -1 outside

// Which of fields 1 to 12 a document type hides (bit n for field n).
unsigned FormSetupHiddenFields(int type);

// Fields 1 to 12; every field is filled and taken by the screen.
const FieldBindings& FormSetupFieldTable();

// Runs the screen. 0.
ZORBASE_API int EditFormSetup();
