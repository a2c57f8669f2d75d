// The type-ahead drop-down asks its lookup for the columns, heads the rows
// with them and scrolls past its visible rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "panelkit/autofill.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "screens.h"

namespace typeaheadtest {

class HeadedLookup : public AutoFill {
 public:
  HeadedLookup() {
    for (int i = 1; i <= 12; ++i) {
      char code[16], name[16];
      std::snprintf(code, sizeof code, "C%02d", i);
      std::snprintf(name, sizeof name, "Name %02d", i);
      codes_.push_back(code);
      names_.push_back(name);
    }
  }
  bool DefineColumns(Columns& c) override {
    ++defined;
    c = Columns{"Code", 6, "Name", 10};
    return true;
  }
  bool FindOpen(const char* const text) override {
    ++opens;
    typed_ = text;
    return defined > 0;  // rows only once the columns were asked for
  }
  bool FindClose() override { return true; }
  bool FindFirst(Item& item) override {
    at_ = 0;
    return Next(item);
  }
  bool FindNext(Item& item) override { return Next(item); }
  int defined = 0;
  int opens = 0;

 private:
  bool Next(Item& item) {
    for (; at_ < codes_.size(); ++at_) {
      if (codes_[at_].compare(0, typed_.size(), typed_) == 0) {
        item.text1 = codes_[at_].c_str();
        item.text2 = names_[at_].c_str();
        ++at_;
        return true;
      }
    }
    return false;
  }
  std::vector<std::string> codes_, names_;
  std::string typed_;
  size_t at_ = 0;
};

TEST(TypeAheadColumns, HeadingsRowsAndScrollingPastTheWindow) {
  HeadedLookup lookup;
  FieldTableEntry table[2] = {};
  table[0].number = 1;
  table[0].row = 1;
  table[0].column = 2;
  std::snprintf(table[0].format, sizeof table[0].format, "%%-10sC");
  table[0].lookup = &lookup;
  TagForm form{};
  PkSessionStart(&form);
  PkTemplateLoad(&form, table, 1);
  PkWindowOpen(&form.window, 1, 2, 4, 40, kPkFrameSingle, 0, 32, nullptr);
  PkKeyBind(&form.keys, kPkKeyF10, [](TagForm*) -> int32_t { return kPkEnd; });
  ScreenRecorder keys("\"c\" Down*10 Enter F10");
  PkFormRun(&form);
  EXPECT_GT(lookup.defined, 0);
  EXPECT_EQ(PkFieldText(table, 1), "C10");
  const std::string first = keys.Seen().at(1);
  EXPECT_NE(first.find("Code"), std::string::npos) << first;
  EXPECT_NE(first.find("Name 01"), std::string::npos) << first;
  EXPECT_EQ(first.find("Name 09"), std::string::npos) << "eight rows at a time\n" << first;
  const std::string scrolled = keys.Seen().at(11);
  EXPECT_NE(scrolled.find("Name 10"), std::string::npos) << scrolled;
  EXPECT_EQ(scrolled.find("Name 01"), std::string::npos) << scrolled;
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
}

// Keys typed ahead; the screen is looked at only before the key read
// lookAt (0 is the first), as a test or a person glancing at it.
class GlanceKeys : public PkHeadless {
 public:
  GlanceKeys(const std::string& script, size_t lookAt) : PkHeadless(script), lookAt_(lookAt) {}
  int32_t ReadKey() override {
    if (KeysRead() == lookAt_) seen = PkScreenDump();
    return PkHeadless::ReadKey();
  }
  std::string seen;

 private:
  size_t lookAt_;
};

// The list is read once typing stops, not at every character, yet it is
// there for whoever looks and for the keys that pick from it or close it.
TEST(TypeAheadColumns, TheListIsReadWhenTypingStopsAndServesTheKeysAfter) {
  struct Case {
    const char* script;
    size_t lookAt;
    const char* text;
    int32_t last;
    int opens;
  } cases[] = {
      // Esc closes the list, not the form; Down picks from a list read for it.
      {"\"c1\" Esc \"0\" Down Enter F10", 99, "C10", kPkKeyF10, 2},
      // A look between keys shows the list for all that was typed.
      {"\"c1\" Left F10", 3, "C1", kPkKeyF10, 1},
  };
  for (const Case& c : cases) {
    HeadedLookup lookup;
    FieldTableEntry table[2] = {};
    table[0].number = 1;
    table[0].row = 1;
    table[0].column = 2;
    std::snprintf(table[0].format, sizeof table[0].format, "%%-10sC");
    table[0].lookup = &lookup;
    TagForm form{};
    PkSessionStart(&form);
    PkTemplateLoad(&form, table, 1);
    PkWindowOpen(&form.window, 1, 2, 4, 40, kPkFrameSingle, 0, 32, nullptr);
    PkKeyBind(&form.keys, kPkKeyF10, [](TagForm*) -> int32_t { return kPkEnd; });
    GlanceKeys keys(c.script, c.lookAt);
    EXPECT_EQ(PkFormRun(&form), c.last) << c.script;
    EXPECT_FALSE(keys.Dry()) << c.script;
    EXPECT_EQ(PkFieldText(table, 1), c.text) << c.script;
    EXPECT_EQ(lookup.opens, c.opens) << c.script;
    if (c.lookAt < 99) {
      EXPECT_NE(keys.seen.find("Name 11"), std::string::npos) << keys.seen;
      EXPECT_EQ(keys.seen.find("Name 01"), std::string::npos) << keys.seen;
    }
    PkWindowClose(&form.window);
    PkSessionEnd(&form);
  }
}

}  // namespace typeaheadtest
