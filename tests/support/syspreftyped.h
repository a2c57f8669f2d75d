// System Preferences (Edit menu) changed as a user changes them: each field
// typed where the cursor reaches it, saved with F10, and every question of a
// switch (costing, the on-line register and ledger) answered Continue.
// Only programs that link ZorBase include it.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/syspref.h"
#include "gnrlfile.h"
#include "panelkit/panelkit.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "fieldtypist.h"
#include "settings/syspref_screen.h"

namespace syspreftyped {

// An option byte of "0System" and the letter it takes.
struct Option {
  int option;
  char value;
};
// A flag of the Cash journal's group (its index in the group) and its letter.
struct CashFlag {
  int flag;
  char value;
};

inline constexpr int kFieldJournal = 28;
inline constexpr int kFieldCounter = 34;
inline constexpr int kCashJournal = 3;
inline constexpr int kFieldFirstJournalFlag = 29;
// Field 29 + i shows flag kFlagOfField[i] of the journal chosen.
inline constexpr int kFlagOfField[5] = {1, 0, 6, 2, 3};

// The screen field bound to the option byte; 0 none.
inline int OptionField(int option) {
  const size_t at = offsetof(TagSystemPref, options) + size_t(option);
  for (const FieldBinding& b : SysPrefFieldTable())
    if (b.member.offset == at && b.member.size == 1 && b.mode != kPkModeHidden) return b.number;
  return 0;
}
inline int CashFlagField(int flag) {
  for (int i = 0; i < 5; ++i)
    if (kFlagOfField[i] == flag) return kFieldFirstJournalFlag + i;
  return 0;
}

inline TagSystemPref Stored() {
  TagSystemPref s{};
  EXPECT_TRUE(gnrlfile::Stored(kPrefKeySystem, &s));
  return s;
}

inline bool IsYes(char c) { return c == 'Y' || c == 'y' || c == 1; }

// The options and the Cash journal's flags typed on the screen and saved.
// The Cash journal's summary flag (0) is shown only with the ledger off.
inline void Change(const std::vector<Option>& options, const std::vector<CashFlag>& cash = {}) {
  const TagSystemPref before = Stored();
  std::vector<std::pair<int, std::string>> fields;
  char gl = before.options[kSysOptGLOnLine], reg = before.options[kSysOptCheckRegisterOnLine],
       costing = before.options[kSysOptCostingMethod];
  for (const Option& o : options) {
    const int field = OptionField(o.option);
    ASSERT_NE(field, 0) << "no field shows option " << o.option;
    fields.push_back({field, std::string("\"") + o.value + "\" Enter"});
    if (o.option == kSysOptGLOnLine) gl = o.value;
    if (o.option == kSysOptCheckRegisterOnLine) reg = o.value;
    if (o.option == kSysOptCostingMethod) costing = o.value;
  }
  if (!cash.empty()) fields.push_back({kFieldJournal, "\"C\" Enter"});
  for (const CashFlag& f : cash) fields.push_back({CashFlagField(f.flag), std::string("\"") + f.value + "\" Enter"});
  std::string tail = "F10";
  if (costing != before.options[kSysOptCostingMethod]) tail += " Enter";
  if (IsYes(reg) != IsYes(before.options[kSysOptCheckRegisterOnLine])) tail += " Enter";
  if (IsYes(gl) != IsYes(before.options[kSysOptGLOnLine])) tail += " Enter";
  fieldtypist::Typist keys(fields, tail);
  EXPECT_EQ(EditSystemPref(), 0);
  EXPECT_EQ(keys.Missed(), "") << keys.All();
  EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  const TagSystemPref after = Stored();
  for (const Option& o : options)
    EXPECT_EQ(after.options[o.option], o.value) << "option " << o.option << "\n" << keys.All();
  for (const CashFlag& f : cash)
    EXPECT_EQ(after.journalFlags[kCashJournal][f.flag], f.value) << "cash flag " << f.flag << "\n" << keys.All();
}

// The Cash journal's last number typed on the screen (the journal area's
// counter) and saved.
inline void CashCounter(uint32_t last) {
  fieldtypist::Typist keys({{kFieldJournal, "\"C\" Enter"}, {kFieldCounter, "\"" + std::to_string(last) + "\" Enter"}},
                           "F10");
  EXPECT_EQ(EditSystemPref(), 0);
  EXPECT_EQ(keys.Missed(), "") << keys.All();
  EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  TransInfoPref info{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
  EXPECT_EQ(info.lastNumbers[JournalCounterOf(kCashJournal)], last) << keys.All();
}

}  // namespace syspreftyped
