// Reading an import file line by line through a fixed buffer: a line ends
// at CR, LF, CR LF or LF CR (CR CR and LF LF hold an empty line between
// them), the last line needs no end, and a Ctrl-Z that ends the file is
// not part of it.
#pragma once
#include <cstdint>

inline constexpr int32_t kImportReadBufferSize = 2048;

// What ImportReadLine gives back.
inline constexpr int kImportReadMore = 1;      // a line; more may follow
inline constexpr int kImportReadLast = 0;      // the last line (possibly empty)
inline constexpr int kImportReadError = -1;    // the file could not be read
inline constexpr int kImportReadTooLong = -2;  // a line longer than the buffer: skipped to its end
// A line with a character the stored set cannot hold (or, in a file marked
// UTF-8, a byte that is not UTF-8) at notStoredAt; lastRefused when it was
// the file's last line.
inline constexpr int kImportReadNotStored = -3;

struct ImportLineReader;
// Reads up to want bytes of the input to at; *got the bytes read. 0, or
// the read's error.
using ImportRefill = int (*)(ImportLineReader* reader, char* at, int32_t want, int32_t* got);

struct ImportLineReader {
  int handle = -1;
  char* buffer = nullptr;  // size + 1 bytes: a line is ended in place
  int32_t size = kImportReadBufferSize;
  bool eof = false;
  int32_t count = 0;     // bytes in the buffer
  int32_t position = 0;  // where the next line starts
  int32_t lastError = 0;
  char pendingEnd = 0;   // a line end read last in a full buffer: its pair may follow
  ImportRefill refill = nullptr;  // null: PkFileRead on handle
  bool started = false;  // the first line was read
  bool utf8 = false;     // the file opened with the UTF-8 byte-order mark
  int32_t notStoredAt = -1;
  bool lastRefused = false;
};

// Starts a reader on an open file with a buffer of size + 1 bytes.
void ImportReaderInit(ImportLineReader* reader, int handle, char* buffer, int32_t size);
// The next line, ended in place and in the stored character set, in *line
// (a leading byte-order mark dropped); see the results above. After
// kImportReadLast, kImportReadError, or kImportReadNotStored with
// lastRefused, the reader has nothing more.
int ImportReadLine(ImportLineReader* reader, char** line);
// The plain reader: PkFileRead on the reader's handle.
int ImportReadRefill(ImportLineReader* reader, char* at, int32_t want, int32_t* got);
