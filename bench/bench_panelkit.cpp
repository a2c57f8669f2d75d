// Screen run-time, headless: composing full screens, and an input loop fed a
// 10,000-key script (keys per second in the "keys/s" column).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace {

// The format is copied into the entry but choices is kept as a pointer, so its text must outlive
// the table; the literals used here do.
FieldTableEntry Field(uint8_t n, uint8_t row, uint8_t col, const char* format, const char* choices = nullptr) {
  FieldTableEntry e{};
  e.number = n;
  e.row = row;
  e.column = col;
  std::snprintf(e.format, sizeof e.format, "%s", format);
  e.choices = choices;
  return e;
}

// Eight fields in the order the key script types into them, closed by a zeroed entry. A field
// added or moved here needs its pattern in BM_KeyScript10000 changed too.
std::vector<FieldTableEntry> Table() {
  return {Field(1, 1, 12, "%-10sC"),      Field(2, 2, 12, "%-40s"),     Field(3, 3, 12, "%12.2f"),
          Field(4, 4, 12, "nn/nn/nnnn"),  Field(5, 5, 12, "%-5sm", "\x01No,Yes"),
          Field(6, 6, 12, "(nnn) nnn-nnnn"), Field(7, 7, 12, "%6lu"), Field(8, 8, 12, "%-30s"),
          FieldTableEntry{}};
}

void BM_ComposeFullScreen(benchmark::State& state) {
  PkDesktopFill(0xB1, 0x17);
  PkWindowBlock back{}, mid{}, top{};
  PkWindowOpen(&back, 1, 0, 23, 79, kPkFrameDouble, 0, 32, " Back ");
  PkWindowOpen(&mid, 3, 5, 20, 74, kPkFrameSingle, 1, 32, " Middle ");
  PkWindowOpen(&top, 8, 20, 14, 60, kPkFrameDouble, 1, 32, " Top ");
  for (int r = 1; r < 22; ++r) PkWindowWrite(&back, r, 2, -1, "Account  Description               Amount");
  for (int r = 1; r < 17; ++r) PkWindowWrite(&mid, r, 2, -1, "Customer 1000  Main Street 12  Springfield");
  PkWindowWrite(&top, 2, 3, -1, "Save the changes?");
  size_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    // "No " is padded to three characters so that it covers the whole of "Yes" from the turn
    // before.
    PkWindowWrite(&top, 4, 3, -1, (i++ & 1) ? "Yes" : "No ");  // something changed: compose again
    std::string dump = PkScreenDump();
    bytes += dump.size();
    benchmark::DoNotOptimize(dump);
  }
  state.counters["screens/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  PkWindowClose(&top);
  PkWindowClose(&mid);
  PkWindowClose(&back);
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ComposeFullScreen);

// Bound to F10; its result ends PkFormRun, which then returns F10 as the last key.
int32_t Done(TagForm*) { return kPkEnd; }

void BM_KeyScript10000(benchmark::State& state) {
  // Typing, editing and moving through every kind of field, the last key F10.
  std::vector<int32_t> keys;
  // One pattern for each field of Table, in the same order, each ending in Tab to move to the next
  // field.
  const std::string pattern[] = {"\"acme\" Tab", "\"Main Street\" Home Del \"m\" End Tab", "\"1234.5\" Tab",
                                 "\"12312024\" Tab", "Space Tab", "\"5551234567\" Tab", "\"42\" Tab",
                                 "\"Springfield\" Backspace Left Tab"};
  std::string error;
  // Whole rounds are added until there are enough keys, so the list usually overshoots; it is then
  // cut to 9,999, perhaps in the middle of a pattern, and F10 makes it exactly 10,000.
  while (keys.size() < 9999) {
    for (const auto& p : pattern) {
      std::vector<int32_t> k;
      PkKeyScriptParse(p, &k, &error);
      keys.insert(keys.end(), k.begin(), k.end());
    }
  }
  keys.resize(9999);
  keys.push_back(kPkKeyF10);
  std::vector<FieldTableEntry> table = Table();
  for (auto _ : state) {
    // A new form each time, so every iteration starts with empty fields; setting it up and closing
    // it are part of the time.
    TagForm form{};
    PkSessionStart(&form);
    PkTemplateLoad(&form, table.data(), 1);
    PkWindowOpen(&form.window, 2, 2, 14, 70, kPkFrameSingle, 1, 32, " Bench ");
    PkKeyBind(&form.keys, kPkKeyF10, Done);
    PkHeadless script;
    script.FeedKeys(keys);
    int32_t last = PkFormRun(&form);
    // A script that ran dry or a form that ended on another key did not process all the keys, and
    // its rate would mean nothing.
    if (last != kPkKeyF10 || script.Dry()) state.SkipWithError("the script did not end on F10");
    PkWindowClose(&form.window);
    PkSessionEnd(&form);
  }
  // Keys of all iterations over the total time: 20 iterations in 0.1 seconds are 2,000,000 keys a
  // second. Without UseRealTime this is processor time.
  state.counters["keys/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * keys.size(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KeyScript10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
