// Random and mutated ledger transfer files through the header, record and
// field readers of both forms: every record read moves on, stays inside the
// file and keeps within its form's length.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "import/gltransfer_parse.h"

namespace {

// The fixed seed makes every run build the same files in the same order, so a failing round comes
// back on the next run.
constexpr uint32_t kSeed = 20061217;
constexpr int kRounds = 20000;

class Files {
 public:
  explicit Files(uint32_t seed) : rng_(seed) {}
  int Below(int n) { return int(rng_() % uint32_t(n)); }

  std::string Random(int maxLength) {
    // Commas, quotes, dots and line ends are repeated to be drawn more often than a single digit.
    static const std::string alphabet = "0123456789,,,\"\"\"..--  \r\n\n\tDCxGLXFER/\x01\x7f\xff";
    std::string s;
    const int n = Below(maxLength + 1);
    for (int i = 0; i < n; ++i)
      s += Below(10) == 0 ? char(Below(256)) : alphabet[size_t(Below(int(alphabet.size())))];
    return s;
  }

  std::string File() {
    static const char* seeds[] = {
        "GJ,REF1,20240115\n6100,Hours,D,100\n1100,\"Bank, main\",C,\"1,500.00\"\n",
        "GLXFER      01/15/24     2\n",
        "\"GJ\".\"R\"\"1\",20240115,\n6100,,D,\n,,,\n",
    };
    std::string s = Below(4) == 0 ? Random(600) : seeds[Below(3)];
    // Only a file that starts with GLXFER gets 0 to 299 spaces and up to 200 random bytes, so its
    // records end at varying distances from a full record's length.
    if (s.compare(0, 6, "GLXFER") == 0) s += std::string(size_t(Below(300)), ' ') + Random(200);
    const int edits = Below(5);
    // The two Random(1) calls draw separately: about half the edits write a quote, and when only
    // the second comes back empty its [0] is a zero byte.
    for (int i = 0; i < edits && !s.empty(); ++i) s[size_t(Below(int(s.size())))] = Random(1).empty() ? '"' : Random(1)[0];
    return s;
  }

 private:
  std::mt19937 rng_;
};

TEST(GLTransferParsers, RandomFilesStayInsideTheirBytes) {
  Files files(kSeed);
  for (int round = 0; round < kRounds; ++round) {
    const std::string bytes = files.File();
    GLXferHeader header;
    GLTransferHeaderRead(bytes, &header);
    ASSERT_EQ(header.source[6], 0);
    ASSERT_EQ(header.reference[10], 0);
    // Half the rounds choose the form by a draw instead of the header, so files are also read in
    // the form they were not written in.
    const GLXferForm form = files.Below(2) ? header.form : GLXferForm(files.Below(2));
    size_t pos = 0;
    std::string record;
    // Each read must move on and a file is far shorter than 10000 bytes, so passing reads end by
    // themselves before the guard does.
    for (int guard = 0; guard < 10000; ++guard) {
      const size_t before = pos;
      const int read = GLTransferLineRead(bytes, form, &pos, &record);
      if (read != 0) break;
      ASSERT_GT(pos, before);
      ASSERT_LE(pos, bytes.size());
      ASSERT_LE(record.size(), size_t(form == GLXferForm::kChronotab ? kGLXferRecordBytes : kGLXferLineMax));
      GLXferLine line;
      int field = 0;
      // The result is ignored on purpose: the field number and the terminators must hold for a
      // refused record too.
      GLTransferDetailParse(record, form, &line, &field);
      ASSERT_LE(field, 4);
      ASSERT_EQ(line.account[10], 0);
      ASSERT_EQ(line.description[24], 0);
      size_t at = 0;
      std::string text;
      while (at < record.size() && GLTransferFieldGet(record, &at, ".", &text)) ASSERT_LE(at, record.size());
    }
  }
}

}  // namespace
