// The screen of command 117 (the run itself: export/consolidate.h).
#pragma once
#include "core/screenfields.h"

int FileConsolidate(const char* args);
const FieldBindings& FileConsolidateFieldTable();
