// Random import files through the line reader, with buffers of random
// sizes, against a plain splitting of the same bytes; every line then
// through the line parse. Built with the sanitizers: the buffer is exactly
// its size and the terminator, so a read or write past it stops the run.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "import/import_parse.h"
#include "import/import_reader.h"

namespace {

constexpr uint32_t kSeed = 20261215;
constexpr int kRounds = 20000;

struct Source {
  std::string bytes;
  size_t at = 0;
};
Source* g_source = nullptr;

// Full reads until the end, as a file gives them.
int MemoryRefill(ImportLineReader*, char* to, int32_t want, int32_t* got) {
  const size_t n = std::min(size_t(want), g_source->bytes.size() - g_source->at);
  std::memcpy(to, g_source->bytes.data() + g_source->at, n);
  g_source->at += n;
  *got = int32_t(n);
  return 0;
}

struct Line {
  std::string text;  // empty for a line too long
  bool tooLong;
  bool operator==(const Line& o) const { return tooLong == o.tooLong && (tooLong || text == o.text); }
};

// The lines as the rules give them: CR, LF, CR LF, LF CR end a line; a
// final Ctrl-Z is dropped; the text after the last end is the last line.
void PrintTo(const Line& l, std::ostream* os) {
  *os << (l.tooLong ? "(too long)" : ::testing::PrintToString(l.text));
}

std::vector<Line> Expected(std::string bytes, int32_t size) {
  if (!bytes.empty() && bytes.back() == 26) bytes.pop_back();
  std::vector<Line> out;
  std::string line;
  auto end = [&] {
    const bool tooLong = int32_t(line.size()) >= size;
    out.push_back({tooLong ? std::string() : line, tooLong});
    line.clear();
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    end();
    if (i + 1 < bytes.size() && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n') && bytes[i + 1] != c) ++i;
  }
  end();
  return out;
}

std::vector<Line> Read(const std::string& bytes, int32_t size) {
  Source source{bytes, 0};
  g_source = &source;
  std::unique_ptr<char[]> buffer(new char[size_t(size) + 1]);
  ImportLineReader reader;
  ImportReaderInit(&reader, -1, buffer.get(), size);
  reader.refill = &MemoryRefill;
  std::vector<Line> out;
  for (int guard = 0; guard < 100000; ++guard) {
    char* line = nullptr;
    const int got = ImportReadLine(&reader, &line);
    EXPECT_NE(got, kImportReadError);
    if (got == kImportReadError) break;
    EXPECT_TRUE(line >= buffer.get() && line <= buffer.get() + size);
    const bool tooLong = got == kImportReadTooLong;
    out.push_back({tooLong ? std::string() : std::string(line), tooLong});
    if (got == kImportReadLast) break;
    // After a line too long the reader may already be at the end.
    if (tooLong && reader.eof && reader.position >= reader.count && !reader.pendingEnd) {
      char* rest = nullptr;
      EXPECT_EQ(ImportReadLine(&reader, &rest), kImportReadLast);
      out.push_back({rest, false});
      break;
    }
  }
  return out;
}

TEST(ImportReaderFuzz, RandomFilesGiveTheLinesOfThePlainSplitting) {
  std::mt19937 rng(kSeed);
  const char alphabet[] = {'a', 'b', ',', '"', '\r', '\n', ' ', 26, '1'};
  DictFieldDesc fields[3] = {};
  for (int i = 0; i < 3; ++i) {
    fields[i].fieldNumber = int16_t(i + 1);
    fields[i].offset = int16_t(i * 11);
    fields[i].type = 2;
    std::snprintf(fields[i].format, sizeof fields[i].format, "%%-10s");
  }
  for (int round = 0; round < kRounds; ++round) {
    const int32_t size = 2 + int32_t(rng() % 40);
    std::string bytes;
    const size_t length = rng() % 120;
    for (size_t i = 0; i < length; ++i) bytes += alphabet[rng() % sizeof alphabet];
    std::vector<Line> expected = Expected(bytes, size);
    std::vector<Line> got = Read(bytes, size);
    // A line too long at the very end leaves an empty last line behind it.
    if (!got.empty() && !expected.empty() && got.size() == expected.size() + 1 && got.back().text.empty() &&
        !got.back().tooLong && expected.back().tooLong)
      got.pop_back();
    ASSERT_EQ(got, expected) << "round " << round << " size " << size << " bytes "
                             << ::testing::PrintToString(bytes);
    // Every line through the parse into a record of exactly its size.
    for (const Line& l : got) {
      std::unique_ptr<uint8_t[]> record(new uint8_t[33]);
      std::memset(record.get(), ' ', 33);
      int32_t bad = 0;
      char badText[kImportBadTextSize];
      ImportLineFields(l.text.c_str(), ",", "\"", fields, 3, record.get(), 33, &bad, badText);
    }
  }
}

}  // namespace
