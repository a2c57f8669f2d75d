// Parameter strings of menu commands: blank-separated pairs key='value'
// built and parsed over a caller's buffer. ReportParams and TranParams read
// the pairs of report runs and document keys into caller-owned blocks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"

inline constexpr int kParamKeyMax = 14;     // characters of a key
inline constexpr int kParamValueMax = 254;  // characters of a value
inline constexpr int kParamStringSize = 254;  // what callers give as buffer

#pragma pack(push, 1)
// Filled by ReportParams.
struct ReportRunBlock {
  uint8_t sortBy;     // "sortby", the value's integer
  char codeFirst[15]; // "cpbeg", not terminated when full
  char codeLast[15];  // "cpend", likewise
  char input[255];    // "input", lower-cased
  char output[255];   // "output", lower-cased
};
// Filled by TranParams.
struct TranKeyBlock {
  char tranNo[11];    // "tranno", at most 10 characters
  int32_t mrNo;       // "mrno"
  char cvNo[11];      // "cvno", at most 10 characters
};
#pragma pack(pop)
static_assert(sizeof(ReportRunBlock) == 541);
static_assert(offsetof(ReportRunBlock, codeFirst) == 1 && offsetof(ReportRunBlock, codeLast) == 16 &&
              offsetof(ReportRunBlock, input) == 31 && offsetof(ReportRunBlock, output) == 286);
static_assert(offsetof(TranKeyBlock, mrNo) == 11 && offsetof(TranKeyBlock, cvNo) == 15);

class ParamString {
 public:
  ParamString(char* buffer, int size);
  virtual ~ParamString();

  // Appends key='value' (after a blank when the buffer holds text); clear
  // empties the buffer first. False, with the buffer unchanged, when there is
  // no buffer, the value holds a quote (it could not be read back as one
  // value) or the pair does not fit.
  bool Add(const char* key, const char* value, bool clear);
  bool AddNumber(const char* key, int value, bool clear);

  // Hands every pair to Handle in order; false at the first malformed pair or
  // the first pair Handle refuses (the pairs before it were handled). An
  // empty text is true.
  bool Parse();
  // Parse with the base reader: the value of "cdno" into target, blank-padded
  // to size - 1 characters.
  bool ParseInto(char* target, int size);

  virtual bool Handle(const char* key, const char* value);

 protected:
  char* buffer_;
  int size_;
  char* target_ = nullptr;
  int targetSize_ = 0;
};

class ReportParams : public ParamString {
 public:
  ReportParams(char* buffer, int size);
  ~ReportParams() override;
  void BlockSet(ReportRunBlock* block) { block_ = block; }
  bool Handle(const char* key, const char* value) override;

 private:
  ReportRunBlock* block_ = nullptr;
};

class TranParams : public ParamString {
 public:
  TranParams(char* buffer, int size);
  ~TranParams() override;
  void BlockSet(TranKeyBlock* block) { block_ = block; }
  // Parses the pairs into the block (filled in place; a failure leaves what
  // the pairs before it filled) and forgets it again.
  bool ParseInto(TranKeyBlock* block);
  bool Handle(const char* key, const char* value) override;

 private:
  TranKeyBlock* block_ = nullptr;
};

// A command's launch string read into a document key block through
// TranParams: the block is cleared first; a null or blank string is not
// read. false when a pair was malformed or unknown (the pairs before it were
// read).
ZORBASE_API bool TranKeyBlockParse(const char* params, TranKeyBlock* block);
