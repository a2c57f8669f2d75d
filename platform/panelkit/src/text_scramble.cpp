// Per-character routines of stored passwords and rights: an affine map of the
// bytes 1..255 onto themselves (modulo 255), NUL kept. Reversible by design,
// since the programs show and compare the clear form; it is an obfuscation,
// not encryption.
#include "panelkit/text.h"

namespace {

// c -> (c - 1) * mul + add (mod 255) + 1, and back with the inverse of mul.
constexpr unsigned char Forward(unsigned char c, unsigned mul, unsigned add) {
  return c ? static_cast<unsigned char>(((c - 1u) * mul + add) % 255u + 1u) : 0;
}
constexpr unsigned char Backward(unsigned char s, unsigned inverse, unsigned add) {
  return s ? static_cast<unsigned char>(((s - 1u + 255u - add % 255u) * inverse) % 255u + 1u) : 0;
}

constexpr unsigned kMul = 7, kInverse = 73, kAdd = 90;       // 7 * 73 = 511 = 2 * 255 + 1
constexpr unsigned kSysMul = 11, kSysInverse = 116, kSysAdd = 151;  // 11 * 116 = 1276 = 5 * 255 + 1
static_assert(kMul * kInverse % 255 == 1 && kSysMul * kSysInverse % 255 == 1);

char* Apply(char* text, size_t size, unsigned char (*fn)(unsigned char)) {
  if (!text) return text;
  for (size_t i = 0; i < size && text[i]; ++i) text[i] = static_cast<char>(fn(static_cast<unsigned char>(text[i])));
  return text;
}

}  // namespace

unsigned char PkCharToStored(unsigned char c) { return Forward(c, kMul, kAdd); }
unsigned char PkCharToClear(unsigned char c) { return Backward(c, kInverse, kAdd); }
unsigned char PkSysCharToStored(unsigned char c) { return Forward(c, kSysMul, kSysAdd); }
unsigned char PkSysCharToClear(unsigned char c) { return Backward(c, kSysInverse, kSysAdd); }

char* PkTextToStored(char* text, size_t size) { return Apply(text, size, PkCharToStored); }
char* PkTextToClear(char* text, size_t size) { return Apply(text, size, PkCharToClear); }
