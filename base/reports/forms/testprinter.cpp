// The test-printer screen: before a continuous form prints, lines of one
// letter across the paper show whether the form sits where it should.
#include <cstring>
#include <string>
#include <vector>

#include "core/entryform.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "panelkit/panelkit.h"
#include "reports/forms/labels.h"
#include "reports/writer/writer.h"
#include "reptor/reptor.h"

namespace {

// While this is null, F3 reports that the set-up is not available.
TestPrinterFormSetup g_formSetup = nullptr;

constexpr int kHelp = 8944;
constexpr int kChoicePrint = 1;
constexpr int kChoiceSkip = 2;
constexpr int kAnswerPrint = 1;
constexpr int kAnswerCancel = 3;
// The order of the two texts must agree with kChoicePrint and kChoiceSkip.
constexpr const char* kChoices = "\x01" "Print the Alignment,Skip the Alignment";

// The report and setup are borrowed and may be null; they must stay valid until RunScreen returns.
struct TestPrinterScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields{FieldMake(1, 0, 0, "%-50sm", kHelp, 0, kPkModeInput, kChoices), FieldTableEntry{}};
  TagRepInfo* report = nullptr;
  const rp::TagRepSetup* setup = nullptr;
};

// Prints a line of one letter across the paper until the user says the form
// is aligned (false) or cancels (true).
bool AlignmentLines(const TestPrinterScreen& s) {
  TagRepInfo model;
  std::memset(static_cast<void*>(&model), 0, sizeof model);
  if (s.report) {
    // Only the settings that shape the output are copied; the real report's counters and engine
    // state stay out of the test.
    model.direct = s.report->direct;
    model.wide = s.report->wide;
    model.quiet = s.report->quiet;
    std::memcpy(model.setup, s.report->setup, sizeof model.setup);
    model.lineSpacing = s.report->lineSpacing;
    model.layoutFonts = s.report->layoutFonts;
  }
  // A setup given by the caller replaces the one copied from the report.
  if (s.setup) std::memcpy(model.setup, s.setup, sizeof model.setup);
  model.direct = 1;
  // Set after the copying, so the test goes to the printer whatever output the report itself uses.
  model.outputKind = kRepPrinter;
  const int width = model.wide ? 136 : 80;
  // Runs A to Z and then starts again at A, with no limit of its own. An answer other than 1, 3 or
  // 0 brings the next letter.
  for (char letter = 'A';; letter = letter == 'Z' ? 'A' : char(letter + 1)) {
    // A fresh copy each time, because starting, writing and ending a report change its fields.
    TagRepInfo report = model;
    if (ReportOutputStart(&report, "Alignment Test") != 1) return false;
    const std::string line(size_t(width), letter);
    report.crOnly = 1;
    ReportWriteText(&report, line.c_str(), 0, 1);
    ReportEnd(&report);
    int answer = 1;
    if (MsgAsk(kMsgTestPrinterAligned, kMsgOwnHelp, &answer) != 0) return false;
    if (answer == kAnswerPrint) return false;
    // Esc on the question cancels like its last button: nothing else ends the loop.
    if (answer == kAnswerCancel || answer == 0) return true;
  }
}

// F10 prints even when the choice stands on Skip; Enter follows the choice. In both cases the
// screen ends afterwards.
int32_t TestRun(TagForm* form, bool f10) {
  TestPrinterScreen* s = PkController<TestPrinterScreen>(form);
  if (!s) return kPkEnd;
  if (PkChoiceGet(s->fields.data(), 1) == kChoiceSkip && !f10) return kPkEnd;
  // Leaves Esc as the form's last key, so a cancel at the question looks like Esc on the screen
  // itself.
  if (AlignmentLines(*s)) form->lastKey = kPkKeyEsc;
  return kPkEnd;
}

int32_t TestKey(TagForm* form) { return TestRun(form, true); }

// Enter on the choice accepts it; the exit check F10 asks for first is no
// accept of its own.
int32_t TestAccept(TagForm* form) {
  // Without this test F10 could print the lines here and then again in TestKey.
  if (form->lastKey == kPkKeyF10) return kPkGoOn;
  return TestRun(form, false);
}

// Prints and ends nothing itself; it only moves the choice to Skip, which TestRun then reads.
int32_t SkipKey(TagForm* form) {
  TestPrinterScreen* s = PkController<TestPrinterScreen>(form);
  if (s) PkChoiceSet(s->fields.data(), 1, kChoiceSkip);
  return kPkFilled;
}

// A report with none of direct, wide, options or quiet set gets a message instead of the set-up.
// With no report at all the set-up is still offered, and each path stays on the screen.
int32_t FormSetupKey(TagForm* form) {
  TestPrinterScreen* s = PkController<TestPrinterScreen>(form);
  if (s && s->report && !s->report->direct && !s->report->wide && !s->report->options && !s->report->quiet) {
    MsgShow(kMsgTestPrinterNoSetup, kMsgOwnHelp);
    return kPkStay;
  }
  if (g_formSetup) g_formSetup();
  else ScreenNotAvailableShow("Form Set-up");
  return kPkStay;
}

// Puts the choice on Print at the start, so Enter alone prints the test.
int32_t StartPrint(TagForm* form) {
  TestPrinterScreen* s = PkController<TestPrinterScreen>(form);
  if (s) PkChoiceSet(s->fields.data(), 1, kChoicePrint);
  return kPkGoOn;
}

int32_t AlwaysLeave(TagForm*) { return kPkEnd; }

// Returns true only when the user escaped. If the template or window cannot be opened the result
// is false, so the caller carries on as after a normal end.
bool RunScreen(TagRepInfo* report, const rp::TagRepSetup* setup) {
  TestPrinterScreen screen;
  screen.form.controller = &screen;
  screen.report = report;
  screen.setup = setup;
  screen.fields[0].exitRoutine = TestAccept;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  bool escaped = false;
  if (PkTemplateLoad(&form, screen.fields.data(), 1) &&
      EntryWindowOpen(&form, {"RSTestPrinter", 9, 12, 14, 66, kKeysF10Continue, kColorsSubEntry})) {
    ScreenKeysInit(&form.keys, kKeysF10Continue, 0);
    // The unbinding follows ScreenKeysInit, which sets up the standard keys; F3, F7 and F10 are
    // then given this screen's routines.
    for (int32_t key : {kPkKeyShiftF2, kPkKeyF4, kPkKeyF5, kPkKeyF6, kPkKeyF8, kPkKeyF9}) PkKeyUnbind(&form.keys, key);
    ScreenKeyBind(&form.keys, kPkKeyF3, FormSetupKey);
    PkKeyCaption(&form.keys, kPkKeyF3, "Form Set-up");
    PkKeyMenuText(&form.keys, kPkKeyF3, "Form Set-up");
    ScreenKeyBind(&form.keys, kPkKeyF7, SkipKey);
    PkKeyCaption(&form.keys, kPkKeyF7, "Skip");
    PkKeyMenuText(&form.keys, kPkKeyF7, "Skip the Alignment");
    ScreenKeyBind(&form.keys, kPkKeyF10, TestKey);
    PkKeyCaption(&form.keys, kPkKeyF10, "Test");
    PkKeyMenuText(&form.keys, kPkKeyF10, "Print the Alignment");
    PkKeyFinish(&form.keys);
    form.startRoutine = StartPrint;
    form.leaveRoutine = AlwaysLeave;
    escaped = EntryFormRunClose(&form);
  }
  // Closes the session on the failure path too, since it was started before the template was
  // loaded.
  PkSessionEnd(&form);
  return escaped;
}

}  // namespace

// Hands back the previous routine so that a caller can put it back later.
TestPrinterFormSetup TestPrinterFormSetupSet(TestPrinterFormSetup routine) {
  const TestPrinterFormSetup previous = g_formSetup;
  g_formSetup = routine;
  return previous;
}

bool TestPrinterRun(TagRepInfo* report) { return RunScreen(report, nullptr); }

// Unlike TestPrinterRun it refuses a null report; `setup` is used for the test lines only and the
// report's own setup is not changed.
bool TestPrinterRunWith(TagRepInfo* report, const rp::TagRepSetup* setup) {
  if (!report) return false;
  return RunScreen(report, setup);
}
