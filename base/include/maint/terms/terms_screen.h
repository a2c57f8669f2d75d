// The payment-terms screen (ZORTERM, data file 57). Day entries are checked
// so that the due-date rule always gets a usable day; the last day of the
// month is kept as 99 and shown as "L".
#pragma once
#include <cstdint>
#include <string>

#include "core/export.h"
#include "core/screenfields.h"
#include "findery/findery.h"
#include "maint/maintframe.h"
#include "records/terms_record.h"

inline constexpr int kRightAddTerms = 28;
inline constexpr int kRightChangeTerms = 218;
inline constexpr int kRightDeleteTerms = 219;

inline constexpr int kMsgTermsCodeMissing = 41;
inline constexpr int kMsgTermsDayMissing = 63;
inline constexpr int kMsgTermsDayNotNumber = 233;
inline constexpr int kMsgTermsDeleteQuestion = 1087;

// Fields of the terms screen.
inline constexpr int kTermsFieldCode = 1;
inline constexpr int kTermsFieldDescription = 2;
inline constexpr int kTermsFieldKind = 3;         // choice 1 net days, 2 day of the month
inline constexpr int kTermsFieldPercent = 4;
inline constexpr int kTermsFieldDiscountDay = 5;
inline constexpr int kTermsFieldNetDay = 6;
inline constexpr int kTermsFieldCutOff = 7;
inline constexpr int kTermsFieldNextMonth = 8;    // choice 1 'Y', 2 'N'

class TermsScreen : public MaintFrame {
 public:
  TermsScreen();
  TermsRec& Rec() { return *reinterpret_cast<TermsRec*>(Record()); }

  void Defaults(uint8_t* record) override;
  void Show() override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  int32_t FieldLookup(int field) override;

  // Fields 7 and 8 are for days of the month only.
  int32_t FieldSwitch();
  int32_t DayCheck(int field);
  int32_t DayExit();
};

// The screen's fields and the record members they show.
const FieldBindings& TermsFieldTable();

// With a caller's block the final key cell (0x4400 saved, 0x4000 deleted,
// else 0), else the form's last key (27 after Esc); 0 when the screen cannot
// start or a right is refused.
ZORBASE_API int32_t EditTermsCode(TagLookUp* caller);
