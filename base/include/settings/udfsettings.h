// The user-defined field settings screen "RSUDFSettings": the labels of the
// twelve user-defined fields of customers, vendors, products and services,
// edited through the label manager (core/udflabels.h).
#pragma once

#include "core/export.h"
#include "core/screenfields.h"

inline constexpr int kUDFSettingsFields = 48;
inline constexpr int kUDFSettingsHelp = 1176;
// First field of each entity's block of twelve (six text, four amount, two date).
inline constexpr int kUDFSettingsFirstCust = 1;
inline constexpr int kUDFSettingsFirstVend = 13;
inline constexpr int kUDFSettingsFirstProd = 25;
inline constexpr int kUDFSettingsFirstServ = 37;

// The screen's fields, all filled and read by the label manager.
const FieldBindings& UDFSettingsFieldTable();
// Runs the screen. 1 after the screen; 0 when it cannot start.
ZORBASE_API int EditUDFSettings();
