// The ledger folder's company made as File > New makes it on 15 March 2024
// (the periods of 2024), a supervisor signed on, and its accounts typed on
// the account screen and saved with F10, as a user adds them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/users.h"
#include "filenew.h"
#include "ledgerfolder.h"
#include "mastertyped.h"
#include "panelkit/util.h"

namespace ledgertest {

class TypedLedgerFolder : public LedgerFolder {
 protected:
  // typed false: the plain ledger folder, its accounts put on file as they
  // come, for fixtures that derive from this one and keep that.
  explicit TypedLedgerFolder(bool typed = true) : typed_(typed) {}

  void SetUp() override {
    if (!typed_) {
      LedgerFolder::SetUp();
      return;
    }
    company::CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    const int32_t today = PkProgramDate();
    PkProgramDateSet(20240315);
    filenew::Made(dir_, "Ledger Test Company");
    PkProgramDateSet(today);
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    OpenAll();
  }

  // The type as chosen on its field: its first letter, typed again for the
  // second of two choices that share it.
  static const char* TypeText(uint8_t type) {
    static const char* const letters[] = {"A", "L", "C", "R", "E", "O", "OO"};
    return type >= 1 && type <= 7 ? letters[type - 1] : "A";
  }

  // An account typed below parent (empty: level 1, of the type; else its
  // parent's type), of the class, retired (active 'I') once on file when
  // asked: the screen retires only an account it could remove.
  void Add(const char* number, const char* parent, char level, uint8_t type, char cls = 'D', char active = 'A') {
    if (!typed_) return LedgerFolder::Add(number, parent, level, type, cls, active);
    Typed({{number, parent, level, type, cls, active}});
  }
  // Level 1 "1000", level 2 "1100", level 3 detail "1110", all of one type,
  // typed in one run of the screen.
  void Chain(uint8_t type, const char* top = "1000", const char* mid = "1100", const char* leaf = "1110") {
    if (!typed_) return LedgerFolder::Chain(type, top, mid, leaf);
    Typed({{top, "", '1', type, 'G', 'A'}, {mid, top, '2', type, 'G', 'A'}, {leaf, mid, '3', type, 'D', 'A'}});
  }

  const bool typed_;

 private:
  static void Run(std::vector<mastertyped::CursorTypist::Record> records) {
    mastertyped::CursorTypist typed(AccountFieldTable(), std::move(records), "F10", "F10 Esc");
    AccountScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  }
  struct Row {
    std::string number, parent;
    char level;
    uint8_t type;
    char cls, active;
  };
  void Typed(const std::vector<Row>& rows) {
    std::vector<mastertyped::CursorTypist::Record> records;
    for (const Row& r : rows) {
      std::vector<mastertyped::Typed> fields = {{kAcctFieldDescription, "Account " + r.number},
                                                {kAcctFieldClass, r.cls == 'G' ? "G" : "D"},
                                                {kAcctFieldLevel, std::string(1, r.level)}};
      if (!r.parent.empty())
        fields.push_back({kAcctFieldParent, r.parent});
      else
        fields.push_back({kAcctFieldType, TypeText(r.type)});
      records.push_back({r.number, std::move(fields)});
    }
    Run(std::move(records));
    // Made inactive once on file, as a user retires an account.
    for (const Row& r : rows)
      if (r.active == 'I') Run({{r.number, {{kAcctFieldInactive, "Y"}}}});
    for (const Row& r : rows) {
      const TagAccount a = Get(r.number.c_str());
      EXPECT_EQ(a.accountType, r.type) << r.number;
      EXPECT_EQ(a.accountClass, r.cls) << r.number;
      EXPECT_EQ(a.activeFlag, r.active) << r.number;
    }
  }
};

}  // namespace ledgertest
