#include "import/import_reader.h"

#include <cstring>
#include <string>

#include "panelkit/files.h"
#include "panelkit/frontend.h"

namespace {

constexpr char kCtrlZ = 26;

bool IsEnd(char c) { return c == '\r' || c == '\n'; }

// Moves the unfinished line to the start of the buffer and reads behind it.
// False after a read error.
bool Refill(ImportLineReader* r) {
  const int32_t keep = r->count - r->position;
  if (keep > 0 && r->position > 0) std::memmove(r->buffer, r->buffer + r->position, size_t(keep));
  r->count = keep;
  r->position = 0;
  const int32_t want = r->size - r->count;
  int32_t got = 0;
  const ImportRefill read = r->refill ? r->refill : &ImportReadRefill;
  const int error = read(r, r->buffer + r->count, want, &got);
  if (error != 0) {
    r->lastError = error;
    return false;
  }
  if (got < 0) got = 0;
  if (got > want) got = want;
  if (got < want) r->eof = true;
  r->count += got;
  // A Ctrl-Z that ends the file is no part of its last line (an unfinished
  // line is still in the buffer, so the file's last byte is too).
  if (r->eof && r->count > r->position && r->buffer[r->count - 1] == kCtrlZ) --r->count;
  return true;
}

}  // namespace

void ImportReaderInit(ImportLineReader* reader, int handle, char* buffer, int32_t size) {
  *reader = ImportLineReader{};
  reader->handle = handle;
  reader->buffer = buffer;
  reader->size = size > 0 ? size : kImportReadBufferSize;
}

int ImportReadRefill(ImportLineReader* reader, char* at, int32_t want, int32_t* got) {
  return PkFileRead(reader->handle, at, want, got) == 0 ? 0 : -1;
}

namespace {

int ReadLine(ImportLineReader* r, char** line) {
  static char empty[1] = {0};
  *line = empty;
  if (!r->buffer || r->size <= 0) return kImportReadError;
  if (r->pendingEnd) {
    if (r->position >= r->count && !r->eof && !Refill(r)) return kImportReadError;
    if (r->position < r->count && IsEnd(r->buffer[r->position]) && r->buffer[r->position] != r->pendingEnd)
      ++r->position;
    r->pendingEnd = 0;
  }
  int32_t scan = r->position;  // scanned so far, as an index into the buffer
  bool skipping = false;       // a line too long for the buffer: looking for its end
  for (;;) {
    int32_t i = scan;
    while (i < r->count && !IsEnd(r->buffer[i])) ++i;
    if (i < r->count) {
      // A line end; its second character may still be unread.
      if (i + 1 == r->count && !r->eof && r->position > 0) {
        const int32_t start = r->position;
        if (!Refill(r)) return kImportReadError;
        scan = i - start;
        continue;
      }
      int32_t next = i + 1;
      if (next == r->count && !r->eof) r->pendingEnd = r->buffer[i];
      if (next < r->count && IsEnd(r->buffer[next]) && r->buffer[next] != r->buffer[i]) ++next;
      r->buffer[i] = 0;
      *line = r->buffer + r->position;
      r->position = next;
      return skipping ? kImportReadTooLong : kImportReadMore;
    }
    if (r->eof) {
      r->buffer[r->count] = 0;
      *line = r->buffer + r->position;
      r->position = r->count;
      return skipping ? kImportReadTooLong : kImportReadLast;
    }
    if (r->position == 0 && r->count >= r->size) {
      // The buffer is full of one line. Ending in a Ctrl-Z it may still fit:
      // one more byte tells whether that is the end of the file.
      if (r->buffer[r->count - 1] == kCtrlZ) {
        char extra = 0;
        int32_t got = 0;
        const ImportRefill read = r->refill ? r->refill : &ImportReadRefill;
        if (const int error = read(r, &extra, 1, &got); error != 0) {
          r->lastError = error;
          return kImportReadError;
        }
        if (got <= 0) {
          r->eof = true;
          --r->count;
          scan = i - 1;
          continue;
        }
        // The rest of the line is passed over from the byte read.
        skipping = true;
        r->buffer[0] = extra;
        r->count = 1;
        r->position = 0;
        scan = 0;
        continue;
      }
      // The rest of the line is passed over.
      skipping = true;
      r->position = r->count;
    }
    const int32_t start = r->position;
    if (!Refill(r)) return kImportReadError;
    scan = i - start;
    if (skipping) r->position = 0, scan = 0;
  }
}

// The line as stored. A file that opens with the byte-order mark is UTF-8;
// without one a line is taken as UTF-8 when it reads as such, else as the
// stored set's own bytes. The stored text is never longer: it is written
// over the line in place.
int StoredLine(ImportLineReader* r, char** line, int got) {
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  if (!r->started) {
    r->started = true;
    if (std::strncmp(*line, kMark, 3) == 0) {
      *line += 3;
      r->utf8 = true;
    }
  }
  const std::string text(*line);
  std::string stored;
  size_t at = 0;
  const int st = PkUtf8ToStored(text, &stored, &at);
  if (st == kPkTextNotStored || (st == kPkTextNotUtf8 && r->utf8)) {
    r->notStoredAt = static_cast<int32_t>(at);
    return kImportReadNotStored;
  }
  if (st == 0) std::memcpy(*line, stored.c_str(), stored.size() + 1);
  return got;
}

}  // namespace

int ImportReadLine(ImportLineReader* r, char** line) {
  r->notStoredAt = -1;
  const int got = ReadLine(r, line);
  if (got == kImportReadError) return got;
  if (got == kImportReadTooLong) {
    r->started = true;
    return got;
  }
  const int stored = StoredLine(r, line, got);
  // The last line refused still ends the file.
  if (stored == kImportReadNotStored && got == kImportReadLast) r->lastRefused = true;
  return stored;
}
