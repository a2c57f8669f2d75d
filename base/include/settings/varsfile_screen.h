// The variables dictionary screen "RSEditVarsFile" (command -100): adds,
// changes and deletes the form variables of WZORVAR.DB, the company's own
// copy when the company has one, else the program's: the file the form
// printers read.
#pragma once
#include "core/export.h"
#include "core/screenfields.h"

// Fields 1 to 14 over the members of the 98-byte variable entry.
const FieldBindings& VarsFileFieldTable();

// Runs the screen. 0.
ZORBASE_API int EditVarsFile();
