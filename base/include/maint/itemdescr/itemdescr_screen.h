// The extra description lines of one product or service (ZORITMD): up to ten
// lines, each a message code of ZORMSGS or a text of its own, and a kind
// (description, hidden, pop-up). The lines are kept on the screen and
// written on F10 only: the old rows go and the lines come in one
// record-manager transaction, so a failure leaves the rows as they were.
#pragma once
#include <cstdint>

#include "core/screenfields.h"

inline constexpr int kItemDescrLines = 10;
inline constexpr int kItemDescrRightCommand = 250;

// Field numbers: 1 the item code, 2 its description, then three a line.
inline constexpr int kItemDescrFieldCode = 1;
inline constexpr int kItemDescrFieldName = 2;
constexpr int ItemDescrKindField(int line) { return 3 + 3 * line; }
constexpr int ItemDescrMsgField(int line) { return 4 + 3 * line; }
constexpr int ItemDescrTextField(int line) { return 5 + 3 * line; }

inline constexpr int kMsgItemDescrNoCode = 35;
inline constexpr int kMsgItemDescrNotInFile = 1337;
inline constexpr int kMsgItemDescrMsgNotFound = 81;
inline constexpr int kMsgItemDescrNoRoom = 1579;
inline constexpr int kMsgItemDescrDeleteNoCode = 1577;
inline constexpr int kMsgItemDescrDeleteAll = 1575;
inline constexpr int kMsgItemDescrKeys = 643;

// Edits the lines of the item `code`, which must be on file in masterFile
// (the product or service file). The item stays locked while the screen
// runs. 0 when it refuses to start (no right, files or window); 1 after it
// ran, whatever it showed.
int32_t EditItemDescr(const char* code, int masterFile);

const FieldBindings& ItemDescrFieldTable();
