// Import layouts: which fields of a record type the lines of an import file
// hold, and in which order. A layout is a small text file ("22:1,53,54.")
// in the company folder; this reads it for an import, describes its fields
// from the column dictionary, checks that a type's required fields are
// there, writes it whole, and edits it on the layout editor screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/screenfields.h"
#include "import/import_context.h"

inline constexpr const char* kImportLayoutExt = ".IPT";
inline constexpr int kImportLayoutReadMax = 512;  // bytes of a layout file read

// Messages of layouts.
inline constexpr int kMsgLayoutCannotCreate = 989;
inline constexpr int kMsgLayoutCannotClose = 991;
inline constexpr int kMsgLayoutShortWrite = 993;
inline constexpr int kMsgLayoutCannotOpen = 995;
inline constexpr int kMsgLayoutCannotRead = 997;
inline constexpr int kMsgLayoutNameBlank = 975;
inline constexpr int kMsgLayoutUnknownField = 1001;
inline constexpr int kMsgLayoutTooManyFields = 1003;
inline constexpr int kMsgLayoutFieldTwice = 1007;
inline constexpr int kMsgLayoutAlreadySelected = 1049;
inline constexpr int kMsgLayoutNothingSelected = 1058;
inline constexpr int kMsgLayoutCreateQuestion = 1205;

// Text lists: the record types of the editor, the required fields of each
// type, and the lines that head the list of missing ones.
inline constexpr int kListLayoutTypes = 401;
inline constexpr int kListRequiredCustomers = 402;
inline constexpr int kListRequiredMissing = 410;

// The field numbers a layout of the type may hold, in the editor's order,
// led by -2 (every field); empty for a type that has no layouts.
const std::vector<int32_t>& ImportLayoutOffered(int type);

// The layout file of context->layoutPath into context->fields (field
// numbers only, ended by an entry of -1) and fieldCount. 1, or 0 after a
// message with no field left.
int ImportLayoutRead(ImportContext* context);
// Fills every descriptor before the one with field number -1 from the
// column dictionary entries of fileName. 0, or the status of the first
// failure (reported).
int ImportFieldsFromDict(const char* fileName, DictFieldDesc* fields);
// The same for the context's type: vendors are described by the customers'
// entries. 1, or 0.
int ImportFieldsDescribe(ImportContext* context);
// 1 when the field numbers (ended by -1) hold every field the type
// requires; otherwise 0 after a box that names the missing fields (also when
// the type's list cannot be read).
int ImportRequiredFieldsCheck(int type, const int32_t* fields);

// The path of a layout name in the company folder, ".IPT" added unless the
// name ends with it (in any case). False for a blank name or one holding a
// folder.
bool ImportLayoutPath(const char* name, std::string* path);
// Writes the layout text of the fields at path: under a work name first,
// then renamed over the old layout only when the whole text was written and
// closed; any failure shows its message (989, 993, 991) and leaves the old
// layout. 1, or 0.
int LayoutFileWrite(const char* path, int type, const std::vector<int32_t>& fields);

// The layout editor "RSEILytFileSel" on the context's editor request (type
// and layout name). 1 after it ran, 0 when its form or window could not be
// made.
int ImportLayoutEdit(ImportContext* context);
// Its field table.
const FieldBindings& LayoutEditFieldTable();
