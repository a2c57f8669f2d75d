// Random and mutated import lines and layout texts through the tokenizer,
// every converter, the line parse, the merge and the layout reader. Built
// with the address and undefined-behaviour sanitizers: every buffer is
// allocated at its exact size, so a read or write past it stops the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "import/import_parse.h"
#include "panelkit/text.h"

namespace {

constexpr uint32_t kSeed = 20061215;
constexpr int kRounds = 40000;

// Text held in a block of exactly its length and the terminator.
struct Exact {
  explicit Exact(const std::string& s) : size(s.size() + 1), bytes(new char[size]) {
    std::memcpy(bytes.get(), s.c_str(), size);
  }
  const char* get() const { return bytes.get(); }
  // Must stay declared before bytes: members are initialised in declaration order, and the
  // constructor sizes the block from this one.
  size_t size;
  std::unique_ptr<char[]> bytes;
};

class Inputs {
 public:
  explicit Inputs(uint32_t seed) : rng_(seed) {}
  int Below(int n) { return int(rng_() % uint32_t(n)); }

  // No zero byte is ever drawn, so a text's strlen equals its size, which Tokens relies on for its
  // end of line.
  std::string Random(int maxLength) {
    static const std::string alphabet = "0123456789,,,\"\"\"..--++  ::/;\tabcxyzEe\x01\x7f\xff\xe9";
    std::string s;
    const int n = Below(maxLength + 1);
    for (int i = 0; i < n; ++i) {
      // Now and then any byte but the terminator.
      const char c = Below(10) == 0 ? char(1 + Below(255)) : alphabet[size_t(Below(int(alphabet.size())))];
      s += c;
    }
    return s;
  }

  std::string Mutated(std::string s) {
    const int edits = 1 + Below(4);
    for (int i = 0; i < edits; ++i) {
      // One edit in eight may bring up to 300 bytes, enough to pass the 254 limit used on tokens;
      // the others bring at most 3.
      const std::string bit = Random(Below(8) == 0 ? 300 : 3);
      // The position may equal the size, where an insert appends; the erase and the overwrite skip
      // that case.
      const size_t at = s.empty() ? 0 : size_t(Below(int(s.size()) + 1));
      switch (Below(3)) {
        case 0: s.insert(at, bit); break;
        case 1: if (at < s.size()) s.erase(at, size_t(1 + Below(4))); break;
        default: if (at < s.size()) s[at] = bit.empty() ? '"' : bit[0]; break;
      }
    }
    return s;
  }

  std::string Line() {
    static const char* seeds[] = {"a,b", "\"x,y\",b", "\"6\"\" pipe\",b,12", "-5,32767,1.5,01/15/2006",
                                  "\"unclosed,1,2", "3.11,12,,,", "+3,-.5,1e3,.,1.2.3"};
    return Below(3) == 0 ? Random(400) : Mutated(seeds[Below(7)]);
  }

  std::string Layout() {
    static const char* seeds[] = {"22:1,53,54.", "22:.", "22:-2.", " 022:1.", "22:12345678901."};
    return Below(3) == 0 ? Random(40) : Mutated(seeds[Below(5)]);
  }

  // Descriptors of any type, their fields inside, across and outside the
  // record, with and without a companion.
  std::vector<DictFieldDesc> Fields(int recordLength) {
    static const char* formats[] = {"%-10s", "%-1s", "%-254s", "%12.2f", "", "%-40sC"};
    std::vector<DictFieldDesc> out(size_t(1 + Below(6)));
    for (DictFieldDesc& d : out) {
      d.fieldNumber = int16_t(Below(80));
      d.type = int16_t(Below(15));
      // Offsets run from -10 to recordLength + 9: a record of 100 bytes gets -10 to 109, so fields
      // start before it, in it and after it.
      d.offset = int16_t(Below(recordLength + 20) - 10);
      // Half the fields have -1 here; the others draw from -4 to recordLength + 3, which can also
      // give -1.
      d.assocOffset = int16_t(Below(2) ? -1 : Below(recordLength + 8) - 4);
      d.flags = int16_t(Below(2));
      std::snprintf(d.format, sizeof d.format, "%s", formats[Below(6)]);
    }
    return out;
  }

 private:
  std::mt19937 rng_;
};

// Gives the text the converters' results are compared with: the first 60 bytes, cut before the
// trimming, copied into a writable, terminated block for the normalizing call.
std::string Trimmed(const char* text) {
  std::string t(text, std::min(std::strlen(text), size_t(60)));
  std::vector<char> b(t.begin(), t.end());
  b.push_back(0);
  return PkTextNormalize(b.data(), kPkTrimSpace);
}

// Walks a whole line token by token. Each call must move pos forward without passing the end, or
// the loop would never finish; an empty line makes no call.
void Tokens(const Exact& line, const char* delimiters, const char* quotes, int maximum) {
  const size_t length = line.size - 1;
  // A maximum of 0 means no limit, so the block must hold the whole line; otherwise it holds
  // exactly maximum characters and the terminator.
  std::unique_ptr<char[]> out(new char[size_t(maximum > 0 ? maximum : int(length)) + 1]);
  int pos = 0;
  while (size_t(pos) < length) {
    const int before = pos;
    char delimiter = 0, quote = 0;
    const int n = ImportTokenize(out.get(), line.get(), delimiters, quotes, maximum, &delimiter, &quote, &pos);
    ASSERT_GT(pos, before) << "the tokenizer went nowhere";
    ASSERT_LE(size_t(pos), length);
    // A negative n turns into a huge size_t here and fails as well.
    ASSERT_EQ(size_t(n), std::strlen(out.get()));
    if (maximum > 0) {
      ASSERT_LE(n, maximum);
    }
  }
}

void Converters(const Exact& text) {
  const std::string trimmed = Trimmed(text.get());
  int16_t s = 0;
  // A number taken must print back as the text it came from: "-5" does, while "007" would print as
  // 7 and a wrapped 32768 as -32768, so taking either fails. Refusals are not checked.
  if (ImportParseShort(&s, text.get())) {
    ASSERT_EQ(std::to_string(s), trimmed);
  }
  int32_t l = 0;
  if (ImportParseLong(&l, text.get())) {
    ASSERT_EQ(std::to_string(l), trimmed);
  }
  if (ImportParseInt(&l, text.get())) {
    ASSERT_EQ(std::to_string(l), trimmed);
  }
  float f = 0;
  // Rounding keeps a float from printing back as typed, so only the form of an accepted text is
  // checked.
  if (ImportParseFloat(&f, text.get())) {
    ASSERT_TRUE(ImportIsNumber(trimmed.c_str())) << trimmed;
  }
  double d = 0;
  if (ImportParseDouble(&d, text.get())) {
    ASSERT_TRUE(ImportIsNumber(trimmed.c_str())) << trimmed;
  }
  int32_t date = 0;
  // Ten characters is the length of a date such as 01/15/2006.
  if (ImportParseDate(&date, text.get())) {
    ASSERT_LE(trimmed.size(), 10u);
  }
}

}  // namespace

TEST(ImportFuzz, RandomAndMutatedInputStayInsideTheirBuffers) {
  Inputs in(kSeed);
  for (int round = 0; round < kRounds; ++round) {
    // A failed ASSERT in Tokens or Converters leaves only that helper and the rounds go on; the
    // trace tells which round it was.
    SCOPED_TRACE(round);
    const Exact line(in.Line());
    Tokens(line, ",", "\"", 254);
    Tokens(line, ",.:", "\"'", 1 + in.Below(12));
    // With no delimiters, quotes or limit, a single token may take up the whole line.
    Tokens(line, "", "", 0);
    Converters(line);

    const int length = 1 + in.Below(300);
    const std::vector<DictFieldDesc> fields = in.Fields(length);
    std::unique_ptr<uint8_t[]> fresh(new uint8_t[size_t(length)]), stored(new uint8_t[size_t(length)]);
    // Both records start with the same random bytes, so before the merge they differ only where
    // the line parse wrote.
    for (int i = 0; i < length; ++i) fresh[size_t(i)] = stored[size_t(i)] = uint8_t(in.Below(256));
    int32_t bad = 0;
    std::unique_ptr<char[]> badText(new char[kImportBadTextSize]);
    // One round in eight has no delimiter, and one in four no quote character.
    const Exact delimiter(in.Below(8) ? "," : "");
    const Exact quote(in.Below(4) ? "\"" : "");
    const int message = ImportLineFields(line.get(), delimiter.get(), quote.get(), fields.data(), int(fields.size()),
                                         fresh.get(), length, &bad, badText.get());
    ASSERT_TRUE(message == 0 || message == kMsgImportTooFewFields || message == kMsgImportTooManyFields ||
                message == kMsgImportFieldTooLong)
        << message;
    // The bad field is an index into the descriptors, not a fieldNumber: with 3 of them it is 0 to
    // 2, or kImportNoBadField.
    ASSERT_TRUE(bad == kImportNoBadField || (bad >= 0 && bad < int(fields.size())));
    ASSERT_LT(std::strlen(badText.get()), size_t(kImportBadTextSize));
    // Runs even after a refused line; its outcome is not compared, only its reads and writes are
    // watched.
    ImportFieldsMerge(stored.get(), fresh.get(), fields.data(), int(fields.size()), length);

    const Exact layout(in.Layout());
    std::vector<int32_t> numbers;
    const int refused = ImportLayoutParse(22, layout.get(), &numbers);
    ASSERT_TRUE(refused == 0 || refused == kMsgLayoutBadNumber || refused == kMsgLayoutOtherType) << refused;
    if (refused) {
      // A refused layout must leave no numbers behind, not even those read before the fault.
      ASSERT_TRUE(numbers.empty());
    } else {
      // Numbers taken must survive being written out and read again; null is passed because only
      // the verdict matters here.
      ASSERT_EQ(ImportLayoutParse(22, ImportLayoutText(22, numbers).c_str(), nullptr), 0);
    }
  }
}
