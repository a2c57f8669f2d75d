// The import screen of command 113: what to import (a record type, its
// layout, the input file, delimiter and quote) and the run on F10.
#pragma once
#include "core/screenfields.h"

// 1 after the screen ran, 0 when its form or window could not be made.
int ImportExportMain();
// Its field table.
const FieldBindings& ImportMainFieldTable();
