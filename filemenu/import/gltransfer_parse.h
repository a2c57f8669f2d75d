// Reading a general-ledger transfer file: the Chronotab form (128-byte
// records, "GLXFER" leading the header) and the comma form (lines of at most
// 80 characters). Parsing only; the file bytes are the caller's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kGLXferRecordBytes = 128;
inline constexpr int kGLXferLineMax = 80;  // the line end included
inline constexpr int kGLXferCountColumn = 20;
inline constexpr int kGLXferCountWidth = 6;
inline constexpr char kGLXferDoneCount[] = "     0";
inline constexpr char kGLXferSource[] = "CT    ";
inline constexpr char kGLXferReference[] = "Chronotab";

// Messages the parsers give (0: none).
inline constexpr int kMsgGLXferBadDate = 13;
inline constexpr int kMsgGLXferBadAmount = 361;
inline constexpr int kMsgGLXferDone = 535;
inline constexpr int kMsgGLXferMissingField = 1523;
inline constexpr int kMsgGLXferLineTooLong = 1525;

enum class GLXferForm { kChronotab, kComma };

struct GLXferHeader {
  GLXferForm form = GLXferForm::kComma;
  char source[7] = {};     // blank-padded to 6
  char reference[11] = {}; // blank-padded to 10
  int32_t date = 0;        // 0 when the text is no valid date
  int count = 0;           // Chronotab form only
};

struct GLXferLine {
  char account[11] = {};     // blank-padded to 10
  char description[25] = {}; // blank-padded to 24
  char side = 0;             // the letter as given, upper-cased
  double amount = 0;
};

// One field of a comma line from *pos: up to a comma outside quotes, a
// control character or a character of stops. A field that begins with a
// double quote runs to its closing quote, a doubled quote inside reading as
// one. Leading blanks are dropped; *pos moves behind the field's comma.
// False when the line has no field left.
bool GLTransferFieldGet(const std::string& line, size_t* pos, const char* stops, std::string* field);

// The header from the file's first bytes. 0, or the message that refuses it
// (13 a date that is no date, 535 a Chronotab file already imported, 1523 a
// comma header short of a field). The period check is the caller's.
int GLTransferHeaderRead(const std::string& bytes, GLXferHeader* header);

// The next record from *pos (the header's record or line first): blank lines
// and those beginning with a control character are passed over. Returns 0
// with the record in *record; 1 at the end of the file; or message 1525 for a
// comma line longer than 80 characters (never read on as the next line).
int GLTransferLineRead(const std::string& bytes, GLXferForm form, size_t* pos, std::string* record);

// One detail record. *field counts the fields read (for the error box).
// 0, or 1523 (a required field missing) or 361 (an amount that is no number).
int GLTransferDetailParse(const std::string& record, GLXferForm form, GLXferLine* line, int* field);

// An amount text: grouping commas dropped, the rest must read whole as a
// number (blank is 0). False otherwise.
bool GLTransferAmountParse(const std::string& text, double* amount);
