// The serial-number screen of the Edit menu: a serial number of a serialised
// product or service in the header, its movements in the grid below.
// Movements are written as the cursor leaves their rows; the serial record
// with the header (on leaving the in-stock field and with F10).
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"
#include "panelkit/panelkit.h"

inline constexpr int kEditSerialNumbersCommand = 129;

// Runs the screen on its own files; 0 always (a file or window that cannot
// be opened has been reported).
ZORBASE_API int32_t EditSerialNumbers();

const FieldBindings& SerialHeaderFieldTable();
const FieldBindings& SerialMoveFieldTable();
