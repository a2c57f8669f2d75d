// The stored form of key and code fields, checked over a whole company
// folder: every record of every data file the column dictionary describes.
// Codes and account numbers (the dictionary's text fields whose format ends
// in 'C') are kept as CodeKeyForm makes them: the text from the first byte,
// blank-padded to the format's width, a NUL after; an empty one all NULs or
// all blanks; recurring codes are kept with zeros after the text instead.
// Document numbers (the dictionary's DOCNO fields) are kept right-aligned in
// their width, a NUL after, or empty. A
// code kept otherwise is never found by a look-up in its form. An address's
// state is a text and a user's sign-on name is kept as typed: neither is
// checked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/export.h"

struct StoredFormFinding {
  std::string file;   // the data file's name as the folder lists it
  int32_t record;     // 1, 2, ... in the order of the file's key 0
  std::string field;  // the dictionary's field name
  int16_t offset;     // of the field in the record
  std::string bytes;  // the field's bytes as stored, its whole width and the byte after
};

// "ZORPROD record 3 CODE at 0: "SERV\0\0..."", the bytes escaped.
ZORBASE_API std::string StoredFormFindingText(const StoredFormFinding& finding);

// Whether a code field of width characters (its bytes: width + 1) is in its
// stored form.
ZORBASE_API bool CodeStoredFormOk(const char* bytes, int width);
// The same for a document number: right-aligned, blank-filled before it.
ZORBASE_API bool DocNumberFormOk(const char* bytes, int width);
// The same for a recurring code, kept as typed with zeros after it.
ZORBASE_API bool ZeroFilledFormOk(const char* bytes, int width);

// Every key or code field of the data files of folder that is not in its
// stored form, appended to *findings. Files the dictionary has no entries
// for are passed over. 0, or the status of a file or the dictionary that
// cannot be read (nothing shown).
ZORBASE_API int StoredFormCheck(const std::string& folder, std::vector<StoredFormFinding>* findings);
