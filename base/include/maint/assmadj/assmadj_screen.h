// Changing many bills of materials at once: over every assembly product in
// a range of codes, a component is inserted (or its quantity changed),
// deleted, or replaced by another (ZORASSM). Each assembly is locked while
// it changes, and its change is one record-manager transaction begun only
// after any question about it was answered: a failure stops the walk and
// leaves that assembly as it was, those before it keep theirs.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"

inline constexpr int kAssmAdjCommand = 151;

enum AssmAdjField {
  kAssmAdjComponent = 1,
  kAssmAdjComponentName = 2,
  kAssmAdjAction = 3,
  kAssmAdjFrom = 4,
  kAssmAdjTo = 5,
  kAssmAdjReplacement = 6,
  kAssmAdjReplacementName = 7,
  kAssmAdjQuantity = 8,
};
enum AssmAdjAction { kAssmAdjInsert = 1, kAssmAdjDelete = 2, kAssmAdjReplace = 3 };

inline constexpr int kMsgAssmAdjPending = 191;
inline constexpr int kMsgAssmAdjCodeBlank = 35;
inline constexpr int kMsgAssmAdjNotOnFile = 7510;
inline constexpr int kMsgAssmAdjNonInventory = 565;
inline constexpr int kMsgAssmAdjWhichList = 1077;
inline constexpr int kMsgAssmAdjQuantityInvalid = 3450;
inline constexpr int kMsgAssmAdjQuantityZero = 527;
inline constexpr int kMsgAssmAdjNoAssembly = 1970;

// Runs the screen (checks the right to its menu command itself); 0.
ZORBASE_API int32_t EditAssmAdj();

const FieldBindings& AssmAdjFieldTable();
// The question asked when the component (or the replacement) is already a
// line of the assembly.
const FieldBindings& AssmAdjQuestionFieldTable();
