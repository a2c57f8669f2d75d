// Random and mutated older layout texts and report formulas through the
// layout reader and the formula rewriting, built with the address and
// undefined-behaviour sanitizers: each text sits in a block of exactly its
// length (layouts without a terminator), so a read or write past it stops
// the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "convert/remap.h"
#include "import/import_parse.h"

namespace {

constexpr uint32_t kSeed = 20061216;
constexpr int kRounds = 40000;

std::string RandomText(std::mt19937& rng, int maxLength) {
  static const std::string alphabet = "0123456789FFFf,,..::--+*/() \t\x01\x7f\xff";
  std::string s;
  const int n = int(rng() % uint32_t(maxLength + 1));
  for (int i = 0; i < n; ++i)
    s += rng() % 10 == 0 ? char(1 + rng() % 255) : alphabet[rng() % alphabet.size()];
  return s;
}

TEST(ConvertRemapFuzz, OlderLayoutsAndFormulasStayInsideTheirBuffers) {
  std::mt19937 rng(kSeed);
  static const char* layouts[] = {"22:2,3.", "54:.", "0:5,7.", "42:99999999999999,-3.", ":,,.", "10:1"};
  static const char* formulas[] = {"F12+F3", "F", "F+F", "  F0  ", "F99999999999999999999*F1"};
  for (int round = 0; round < kRounds; ++round) {
    std::string text = rng() % 3 == 0 ? RandomText(rng, 300) : layouts[rng() % 6] + RandomText(rng, 8);
    std::unique_ptr<char[]> exact(new char[text.size() ? text.size() : 1]);
    std::memcpy(exact.get(), text.data(), text.size());
    int type = 0, count = 0;
    int16_t fields[kLayoutFieldsMax];
    ASSERT_EQ(ImportLayoutTextParse(&type, int(text.size()), fields, &count, exact.get()), 0);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kLayoutFieldsMax);
    // What it writes is a layout the current reader takes.
    const std::string converted = ImportLayoutTextConvert(type, fields, count);
    const int mapped = ImportLayoutTypeMap(type);
    ASSERT_EQ(ImportLayoutParse(mapped, converted.c_str(), nullptr), 0) << converted;

    const size_t size = 1 + rng() % 61;
    std::string formula = rng() % 3 == 0 ? RandomText(rng, 80) : formulas[rng() % 5] + RandomText(rng, 10);
    formula.resize(std::min(formula.size(), size - 1));
    std::unique_ptr<char[]> buffer(new char[size]);
    std::memset(buffer.get(), 0, size);
    std::memcpy(buffer.get(), formula.data(), formula.size());
    ASSERT_EQ(FormulaFieldRemap(buffer.get(), size, -int(1 + rng() % 14)), 0);
    ASSERT_LT(strnlen(buffer.get(), size), size);
  }
}

}  // namespace
