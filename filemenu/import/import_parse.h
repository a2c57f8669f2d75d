// Turning the text of an import line into a record: the quote-aware
// tokenizer, the converters of each field type, the layout text, and the
// small routines the import screens share (merge into a stored record,
// names of layouts and paths). Nothing here shows a message or touches a
// file: callers get the message number and decide.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "import/import_context.h"

// Messages of a line that cannot become a record.
inline constexpr int kMsgImportTooFewFields = 1027;
inline constexpr int kMsgImportTooManyFields = 1029;
inline constexpr int kMsgImportFieldTooLong = 1045;
// Messages of a layout text that cannot be read.
inline constexpr int kMsgLayoutOtherType = 999;
inline constexpr int kMsgLayoutBadNumber = 1005;

// The next field of text from *position, copied to out (which holds maximum
// + 1 bytes; a maximum below 1 is no limit). A field that starts with one of
// quotes is quoted: the quote is left out, delimiters inside are kept, a
// doubled quote inside gives one quote, and the closing quote ends the
// quoted part. Outside quotes one of delimiters ends the field; it goes to
// *delimiterOut and *position moves past it. *delimiterOut is 0 when the
// field ended at the end of text, or when maximum characters were copied
// and more of the field follows (text[*position] is then not 0). *quoteOut
// gets the quote of a quoted field, else 0. Returns the length copied.
int ImportTokenize(char* out, const char* text, const char* delimiters, const char* quotes, int maximum,
                   char* delimiterOut, char* quoteOut, int* position);

// Converters: 1 valid, 0 invalid; the value is stored either way. Integers
// are valid only when the trimmed text is the number printed back (no '+',
// no leading zeros, in range, not empty). Floating point takes what
// ImportIsNumber does (empty is 0). Dates are MM/DD/YY or MM/DD/YYYY of at
// most ten characters; empty is 0 and valid, an impossible one -1.
int ImportParseDate(int32_t* out, const char* text);
int ImportParseShort(int16_t* out, const char* text);
int ImportParseInt(int32_t* out, const char* text);
int ImportParseLong(int32_t* out, const char* text);
int ImportParseFloat(float* out, const char* text);
int ImportParseDouble(double* out, const char* text);
// Empty, or an optional sign, digits and at most one '.', with at least one
// digit.
bool ImportIsNumber(const char* text);

// Text width of a descriptor of type 2 (its display format's), and the bytes
// a field of the type takes in the record; 0 for a type that is not stored.
int ImportFieldWidth(const DictFieldDesc& field);

// The fields of line into record (recordLength bytes) by the descriptors in
// order. 0 with the record filled and *badIndex / badText (21 bytes) the
// last field that did not convert (kImportNoBadField when none); else the
// message that refuses the line: too few fields, too many (and every line
// when the delimiter is blank), a field longer than kImportFieldTextMax. A
// descriptor whose field does not lie inside the record is skipped.
// Quantities with a units factor (type 11 with a companion) are converted
// after the other fields, so that a factor on the same line counts wherever
// it stands. A text longer than its field is cut to the field's width; each
// such field goes into *cuts when given.
int ImportLineFields(const char* line, const char* delimiter, const char* quote, const DictFieldDesc* fields,
                     int count, uint8_t* record, int recordLength, int32_t* badIndex, char* badText,
                     std::vector<ImportCut>* cuts = nullptr);

// The layout's fields copied from fresh into stored (each recordLength
// bytes) with their own widths; fields outside the layout keep their stored
// values. A quantity with a units factor is taken as it was typed and
// converted again with the factor of fresh when the layout holds the factor,
// else with the stored one. Returns 1.
int ImportFieldsMerge(uint8_t* stored, const uint8_t* fresh, const DictFieldDesc* fields, int count,
                      int recordLength);
// 1 when a descriptor has the field number, respectively the record offset.
int ImportLayoutHasField(int field, const DictFieldDesc* fields, int count);
int ImportLayoutHasOffset(int offset, const DictFieldDesc* fields, int count);

// ---- Layout text: "22:1,53,54." ------------------------------------------------
// True when text at *position holds the type's number followed by ':'; the
// position moves past the colon.
bool ImportLayoutHeaderRead(int type, const char* text, int* position);
// 1 with the next field number and *last set when it ended with '.'; 0 when
// no number can be read (not a number, longer than ten characters, or not
// ended by ',' or '.').
int ImportLayoutIdRead(int32_t* field, const char* text, int* position, bool* last);
// Reads the whole (trimmed) text: the header, then each field number handed
// to take, which returns 0 to go on, -1 to stop reading there, or a message
// number that refuses the layout. "type:." holds no field. 0, or the message
// that refuses it.
int ImportLayoutScan(int type, const char* text, const std::function<int(int32_t)>& take);
// The field numbers of a layout text: 0, or the message that refuses it.
int ImportLayoutParse(int type, const char* text, std::vector<int32_t>* fields);
// The layout text of the fields: "type:f1,f2." ("type:." when none).
std::string ImportLayoutText(int type, const std::vector<int32_t>& fields);
// Size of a writer's buffer for fields 0..lastIndex: (lastIndex + 2) * 7 + 1.
int ImportLayoutTextSize(int lastIndex);

// ---- Names -----------------------------------------------------------------------
// The default layout file name of a type (CUSIMPDF.IPT ...) into out (at
// least 13 bytes): 1, or 0 with out empty for a type that has none.
int ImportLayoutDefaultName(int type, char* out);
// Cuts path at its last '.' (never the first character): 1, or 0 when there
// is none.
int ImportPathStripExt(char* path);
// The part of path after its last '/' (a '\' counts as one) goes to name (size
// bytes) and path keeps everything up to that separator; without one the
// whole path is the name and path becomes empty.
void ImportPathSplitName(char* name, size_t size, char* path);
