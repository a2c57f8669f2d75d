// The pop-up calculator: its state and keys, apart from the window
// "RSCALCULATOR" that shows it (CalculatorRun).
#pragma once
#include <cstdint>
#include <string>

#include "panelkit/panelkit.h"

// Shift+F2 of every screen. With a form whose current field is a number
// field, Paste writes the result into that field. Returns 32 (the caller
// stays in its field).
int32_t CalculatorRun(TagForm* form);

inline constexpr int kCalcEntryMax = 16;
// Messages of Paste.
inline constexpr int kCalcMsgNoField = 483;
inline constexpr int kCalcMsgTooLarge = 485;
inline constexpr int kCalcMsgNegative = 487;
// Result of Paste: the shown text goes into the field and the window closes.
inline constexpr int kCalcPasted = 80;

class CalcState {
 public:
  CalcState();
  // Paste goes into a field of this width and these decimals; noNegative
  // refuses negative values.
  void SetTarget(int width, int decimals, bool noNegative);
  // Takes the target from a number picture ("%12.2f", "%6lu"); false, and no
  // target, for any other picture.
  bool SetTargetPicture(const char* picture);

  // One key: '0'..'9', '.', '+', '-', '*', '/', '=', '\\', the button letters
  // B P F S E M C (either case), Enter, Backspace, Del and the blank. Returns
  // 0, kCalcPasted after Paste (Display() holds the text to paste), or the
  // number of the message to show.
  int Key(int32_t key);

  const char* Display() const { return display_; }        // sign prefix and value
  // The display for a window of width columns: a value too long for it in
  // the general form with the digits that fit (never cut).
  std::string DisplayFitting(int width) const;
  const char* OperatorLabel() const;                       // of the pending operator
  bool CanPaste() const { return canPaste_; }
  bool GeneralFormat() const { return general_; }
  double Memory() const { return memory_; }
  double Accumulator() const { return accumulator_; }

 private:
  void Digit(char c);
  void OperatorStep(char op);
  void ShowValue(double value);
  void ShowEntry();
  double EntryValue() const;
  int Paste();
  void Clear();

  bool canPaste_ = false;
  int16_t decimals_ = -2, width_ = 0, integerDigits_ = 12, noNegative_ = 0;
  bool general_ = false;
  char sign_ = 0;  // '-' or none
  double memory_ = 0, accumulator_ = 0, operand_ = 0;
  char pending_ = 0, last_ = 0;  // operators: + - * / E =, or 0
  char key_ = 0, previous_ = 0;
  char entry_[kCalcEntryMax + 1] = {};
  int entryLength_ = 0;
  char display_[128] = "0";
  double shown_ = 0;  // the value shown, when the display holds no entry
};
