// Text and number helpers of the screen run-time: blank tests, trimming and
// normalisation, padding and alignment, case, paths, number formatting and
// parsing, the quantity format with a units factor, and the per-character
// routines of stored passwords. Texts are CP437 bytes, NUL-terminated; a
// routine that writes into a caller's buffer takes its size and never writes
// past it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "panelkit/export.h"

// ---- Blank test, normalisation, padding --------------------------------------
// True for null, empty, or only blanks.
PANELKIT_EXPORT bool PkTextIsBlank(const char* text);

// Normalisation modes. Mode 1 removes leading characters `ch` (blanks unless
// given, e.g. '0' drops leading zeros); 4 trailing blanks; 5 leading and
// trailing blanks; 7 leading and trailing white space and control characters
// (tabs, line ends, ...), for text read from files and typed keys.
inline constexpr int kPkTrimLeading = 1;
inline constexpr int kPkTrimTrailing = 4;
inline constexpr int kPkTrimBoth = 5;
inline constexpr int kPkTrimSpace = 7;
// In place; returns text (null stays null). Unknown modes change nothing.
PANELKIT_EXPORT char* PkTextNormalize(char* text, int mode, char ch = ' ');
inline char* PkTextTrim(char* text) { return PkTextNormalize(text, kPkTrimBoth); }
inline char* PkTextTrimRight(char* text) { return PkTextNormalize(text, kPkTrimTrailing); }

// `count` copies of ch followed by a NUL (out holds count + 1 bytes).
PANELKIT_EXPORT char* PkTextFill(char* out, char ch, int count);
// Blank-pads text to width characters and ends it there (longer text is cut);
// text holds width + 1 bytes.
PANELKIT_EXPORT char* PkTextPad(char* text, int width);
// Trims text and right-aligns it in width characters (text holds width + 1
// bytes); text longer than width keeps its first width characters.
PANELKIT_EXPORT char* PkTextRightJustify(char* text, int width);
// Lays src into dst from the left, blank-padded to width, NUL at width.
PANELKIT_EXPORT char* PkTextPadCopy(char* dst, const char* src, int width);
// Copies src into a field of size bytes: at most size - 1 characters, the
// rest of the field zero.
PANELKIT_EXPORT char* PkTextCopy(char* dst, size_t size, const char* src);
// The text of a fixed-width field (up to width bytes, ending at a NUL),
// trimmed of its blanks; out holds width + 1 bytes.
PANELKIT_EXPORT char* PkTextFromField(char* out, const char* field, int width);

PANELKIT_EXPORT char* PkTextUpper(char* text);
PANELKIT_EXPORT char* PkTextLower(char* text);

// Ends a folder path with '/' (size: the buffer's size). False when there is
// no room; an empty path stays empty.
PANELKIT_EXPORT bool PkPathEnsureSeparator(char* path, size_t size);

// Text for at most width columns: unchanged when it fits, else its start and
// its end with "..." between them. The end starts at a '/' when one is near,
// so that a path keeps its file name whole.
PANELKIT_EXPORT std::string PkTextShorten(const std::string& text, size_t width);

// ---- Numbers ---------------------------------------------------------------
// value rounded (PkRound) and printed with `decimals` decimals, right-aligned
// in width (0: no padding). Never shows "-0.00".
PANELKIT_EXPORT char* PkNumberFormat(double value, int decimals, int width, char* out, size_t size);
// value printed through a printf number picture such as "%12.2f", "%6lu",
// "%-10d" (a trailing picture letter such as 'u' or 'F' is ignored); reals are
// rounded first. False when the picture is not a number picture.
PANELKIT_EXPORT bool PkNumberFormatPicture(double value, const char* picture, char* out, size_t size);
// Digit grouping: copies a number text, putting `separator` between groups of
// three digits of its whole part. point is the decimal character, or 0 when the
// text has none. Blanks and the sign around the number are kept.
PANELKIT_EXPORT char* PkNumberGroup(const char* text, char* out, size_t size, char separator = ',', char point = '.');

// Number text test and parse: blanks around, an optional sign, digits with at
// most one '.', and ',' digit groups in the whole part; at least one digit.
// Blank text is 0. Returns 0 and the value, or -1 for text that is not a
// number.
PANELKIT_EXPORT int PkNumberParse(const char* text, double* value);
PANELKIT_EXPORT bool PkNumberTextValid(const char* text);

// Scaled integers (hundredths with 2 decimals): rounded, half away from zero.
PANELKIT_EXPORT int64_t PkScaledFromDouble(double value, int decimals = 2);
PANELKIT_EXPORT double PkDoubleFromScaled(int64_t scaled, int decimals = 2);

// ---- Display formats (field pictures) ------------------------------------------
enum PkPictureKind : int {
  kPkPicNone = 0,   // not a picture this run-time knows
  kPkPicText,       // "%-10s", "%10s", with 'C' for upper case
  kPkPicInteger,    // "%6d", "%6lu", "%-10ld"
  kPkPicReal,       // "%12.2f"
  kPkPicQuantity,   // "%11.4fF": quantity through a units factor
  kPkPicChoice,     // ends in 'm': choice field
  kPkPicDate,       // "nn/nn/nn" or "nn/nn/nnnn"
  kPkPicMask,       // digit or letter mask: 'n' a digit, 'c' any character
};

struct PkPicture {
  PkPictureKind kind = kPkPicNone;
  int width = 0;            // characters on screen
  int decimals = 0;         // real and quantity pictures
  bool leftAlign = false;   // '-' flag
  bool zeroPad = false;     // '0' flag
  bool upper = false;       // 'C': upper-case entry
  bool unsignedOnly = false;  // 'u' suffix or an unsigned conversion
  bool longYear = false;    // "nn/nn/nnnn"
};

// Parses a picture; returns its kind (kPkPicNone when unknown). out->width is
// the width it takes on screen: "%-10sC" 10, "%12.2f" 12, "nn/nn/nnnn" 10,
// "(nnn) nnn-nnnn" 14. (The form engine's PkFormatWidth answers for fields.)
PANELKIT_EXPORT PkPictureKind PkPictureParse(const char* picture, PkPicture* out);
// True for number pictures (integer, real, quantity).
PANELKIT_EXPORT bool PkFormatIsNumeric(const char* picture);

// Typed formatter: the value of a record field of data type `type` (1 CHAR,
// 2 STRING, 3 DATE, 4 UNS_CHAR, 5 INT, 6 UNS_INT, 7 LONG, 8 UNS_LONG, 9 FLOAT,
// 10 DOUBLE, 11 FRACTION, 12 EXT_DATE, 13 TIME) printed with picture. value
// points at the field's bytes (any alignment). FRACTION uses the units factor
// and fraction mode of PkQtyFormat. Dates print MM/DD/YY, or MM/DD/YYYY when
// the picture has a four-digit year or is longer than 8. TIME is an int32
// hhmmss printed hh:mm:ss. Returns 0, or -1 for an unknown type.
PANELKIT_EXPORT int PkFormatTyped(const void* value, int type, const char* picture, char* out, size_t size,
                                  int fraction = 1, int fractionMode = 0);

// ---- Quantities through a units factor --------------------------------------------
// Quantities are held in single units; `factor` single units make one measure.
// Mode 0 (the fraction form): whole measures, a point, and the single units
// left over, zero-padded to the digits of factor - 1 ("3.11" is 3 measures and
// 11 units of 12). Mode 1: the quantity in measures as a decimal number with
// the picture's decimals. A factor below 2 always gives the decimal form.
// The text is right-aligned in the picture's width ("%11.4fF").
PANELKIT_EXPORT char* PkQtyFormat(double units, int factor, const char* picture, char* out, size_t size, int mode = 0);

inline constexpr int kPkQtyOk = 0;
inline constexpr int kPkQtyBadText = 1;     // not a number
inline constexpr int kPkQtyUnitsTooBig = 2; // units after the point not below the factor
// Reads a quantity typed in the form PkQtyFormat shows. Mode 0 with a factor of
// 2 or more: [sign] measures [. units], units read as a whole number with
// leading zeros dropped, which must be below the factor ("3.12" of 12 is
// refused). Otherwise a decimal number of measures. Blank text is 0.
PANELKIT_EXPORT int PkQtyParse(const char* text, int factor, double* units, int mode = 0);

// ---- Stored passwords and rights ------------------------------------------------
// Per-character routines between the clear form and the stored form. They are
// an obfuscation that keeps stored passwords from being read at a glance, not
// encryption. Each is a bijection that keeps NUL as NUL and never makes NUL of
// another byte, so a stored text stays a C string of the same length.
PANELKIT_EXPORT unsigned char PkCharToStored(unsigned char c);
PANELKIT_EXPORT unsigned char PkCharToClear(unsigned char c);
// The second pair, for the system password of the "0System" record.
PANELKIT_EXPORT unsigned char PkSysCharToStored(unsigned char c);
PANELKIT_EXPORT unsigned char PkSysCharToClear(unsigned char c);
// Whole texts up to their NUL (at most size bytes), in place.
PANELKIT_EXPORT char* PkTextToStored(char* text, size_t size);
PANELKIT_EXPORT char* PkTextToClear(char* text, size_t size);
