/*
 * Writes and reads parameter texts of the form key='value', with a blank between pairs, in a
 * buffer the caller owns. Parse cuts out the pairs in turn and gives each to the virtual Handle,
 * where a derived class stores it or refuses the key. The ParseInto methods set the target just
 * for the length of one parse, and these Handle methods refuse everything while no target is set.
 */
#include "core/paramstring.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "panelkit/text.h"

namespace {

// Copies at most max characters of src and ends the copy.
void CopyCut(char* dst, const char* src, size_t max) {
  // The destination needs max + 1 bytes, as the end mark comes on top of max characters.
  size_t n = strnlen(src, max);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

ParamString::ParamString(char* buffer, int size) : buffer_(buffer), size_(size) {}

ParamString::~ParamString() = default;

bool ParamString::Add(const char* key, const char* value, bool clear) {
  if (!buffer_ || size_ < 1 || !key || !value) return false;
  // A quote would end the value early and let the rest read as pairs of its own.
  if (std::strchr(value, '\'')) return false;
  const size_t used = clear ? 0 : strnlen(buffer_, static_cast<size_t>(size_));
  if (!clear && used >= static_cast<size_t>(size_)) return false;  // not a text: nothing to append to
  const size_t gap = used > 0 ? 1 : 0;
  // Length of the text after adding. "tranno" with "12" in an empty buffer needs 6 + 2 + 2 + 1 =
  // 11 characters, plus the end mark checked below. Nothing is written before all checks pass, so
  // a refused pair leaves the buffer as it was, even with clear.
  const size_t need = used + gap + std::strlen(key) + 2 + std::strlen(value) + 1;
  if (need + 1 > static_cast<size_t>(size_)) return false;
  if (clear) std::memset(buffer_, 0, static_cast<size_t>(size_));
  std::snprintf(buffer_ + used, static_cast<size_t>(size_) - used, "%s%s='%s'", gap ? " " : "", key, value);
  return true;
}

bool ParamString::AddNumber(const char* key, int value, bool clear) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return Add(key, text, clear);
}

bool ParamString::Parse() {
  if (!buffer_ || size_ <= 0) return false;
  const char* p = buffer_;
  // The search stops at the buffer's size if no end mark is found. An empty buffer skips the loop
  // and counts as success.
  const char* end = buffer_ + strnlen(buffer_, static_cast<size_t>(size_));
  while (p < end) {
    while (p < end && *p == ' ') ++p;
    if (p == end) return false;  // blanks after the last pair
    const char* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(end - p)));
    if (!eq) return false;
    char key[kParamKeyMax + 1];
    CopyCut(key, p, std::min<size_t>(kParamKeyMax, static_cast<size_t>(eq - p)));
    PkTextNormalize(key, kPkTrimSpace);
    const char* open = static_cast<const char*>(std::memchr(eq, '\'', static_cast<size_t>(end - eq)));
    if (!open) return false;
    const char* close = static_cast<const char*>(std::memchr(open + 1, '\'', static_cast<size_t>(end - open - 1)));
    if (!close) return false;
    char value[kParamValueMax + 1];
    // A value that is too long is cut without an error, and p still moves past its closing quote,
    // so the next pair is read correctly.
    CopyCut(value, open + 1, std::min<size_t>(kParamValueMax, static_cast<size_t>(close - open - 1)));
    // The first refused key ends the parse. Pairs handled before it stay stored, so a false result
    // can leave the target partly filled.
    if (!Handle(key, value)) return false;
    p = close + 1;
  }
  return true;
}

bool ParamString::ParseInto(char* target, int size) {
  target_ = target;
  targetSize_ = size;
  bool ok = Parse();
  target_ = nullptr;
  targetSize_ = 0;
  return ok;
}

bool ParamString::Handle(const char* key, const char* value) {
  if (!target_ || targetSize_ <= 0) return false;
  if (std::strcmp(key, "cdno") != 0) return false;
  CopyCut(target_, value, static_cast<size_t>(targetSize_ - 1));
  // Pads to the full width, leaving the last byte for the end mark.
  PkTextPad(target_, targetSize_ - 1);
  return true;
}

ReportParams::ReportParams(char* buffer, int size) : ParamString(buffer, size) {}
ReportParams::~ReportParams() = default;

bool ReportParams::Handle(const char* key, const char* value) {
  if (!block_) return false;
  if (!std::strcmp(key, "input") || !std::strcmp(key, "output")) {
    char* field = key[0] == 'i' ? block_->input : block_->output;
    // The size of input limits both fields, so output must not be made smaller than input.
    CopyCut(field, value, sizeof block_->input - 1);
    PkTextLower(field);
    return true;
  }
  if (!std::strcmp(key, "sortby")) {
    block_->sortBy = static_cast<uint8_t>(std::atoi(value));
    return true;
  }
  if (!std::strcmp(key, "cpbeg") || !std::strcmp(key, "cpend")) {
    char* field = key[2] == 'b' ? block_->codeFirst : block_->codeLast;
    std::memset(field, 0, sizeof block_->codeFirst);
    // A value that fills the code field leaves no end mark, so readers must go by the field's
    // size. Shorter values are followed by zeros.
    std::memcpy(field, value, strnlen(value, sizeof block_->codeFirst));
    return true;
  }
  return false;
}

TranParams::TranParams(char* buffer, int size) : ParamString(buffer, size) {}
TranParams::~TranParams() = default;

bool TranParams::ParseInto(TranKeyBlock* block) {
  block_ = block;
  const bool ok = Parse();
  block_ = nullptr;
  return ok;
}

bool TranParams::Handle(const char* key, const char* value) {
  if (!block_) return false;
  if (!std::strcmp(key, "tranno")) {
    CopyCut(block_->tranNo, value, sizeof block_->tranNo - 1);
    return true;
  }
  if (!std::strcmp(key, "cvno")) {
    CopyCut(block_->cvNo, value, sizeof block_->cvNo - 1);
    return true;
  }
  if (!std::strcmp(key, "mrno")) {
    block_->mrNo = static_cast<int32_t>(std::atol(value));
    return true;
  }
  return false;
}

bool TranKeyBlockParse(const char* params, TranKeyBlock* block) {
  // Clearing first means that keys absent from the text stay zero; null or blank parameters
  // succeed with the whole block zero.
  std::memset(block, 0, sizeof *block);
  if (!params || PkTextIsBlank(params)) return true;
  char buffer[kParamStringSize + 1] = {};
  // The parser takes a writable buffer, so it works on a copy, cut to kParamStringSize characters.
  std::snprintf(buffer, sizeof buffer, "%s", params);
  TranParams parser(buffer, sizeof buffer);
  return parser.ParseInto(block);
}
