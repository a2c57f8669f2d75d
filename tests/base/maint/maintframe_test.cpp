// The maintenance-screen frame, run headless on a small payment-terms screen
// and a product screen for the purge.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "callerblock.h"
#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "lookups/flymaster.h"
#include "maint/maintframe.h"
#include "panelkit/resources.h"
#include "records/terms_record.h"
#include "screens.h"
#include "usersfolder.h"

namespace maintframetest {

// Runs MaintFrame through TermsScreen, a subclass that adds little more than default values,
// copying between record and fields, and lookups, so the saving, deleting, rights and conflict
// checks seen here are the frame's own. A test scripts its keys in a ScreenRecorder, which has to
// exist before the screen runs, and then reads the file back through h_. FrameTest types N30 and
// N60 on that same screen before each test. ProductScreen is a second small subclass that serves
// the purge alone.
constexpr int kRightAddTerms = 28;
constexpr int kRightChangeTerms = 218;
constexpr int kRightDeleteTerms = 219;

// Everything not set here stays zero, so a field has no exit routine until a screen's SetRoutines
// gives it one.
FieldTableEntry Field(uint8_t number, uint8_t row, const char* format) {
  FieldTableEntry f{};
  f.number = number;
  f.row = row;
  f.column = 16;
  std::snprintf(f.format, sizeof f.format, "%s", format);
  return f;
}

// The zeroed entry closes the table, since the settings carry only a pointer to it and no count.
const FieldTableEntry kTermsFields[] = {Field(1, 1, "%-5sC"), Field(2, 2, "%-17s"), Field(3, 3, "%3d"),
                                        FieldTableEntry{}};

MaintFrame::Settings TermsSettings() {
  MaintFrame::Settings s;
  s.file = kTermsFile;
  s.recordLength = sizeof(TermsRec);
  // Five characters, as in the field's %-5sC, and the NUL. The key buffers in Get and in the race
  // test have the same six bytes.
  s.codeLength = 6;
  s.menuCommand = 133;
  s.deleteRight = kRightDeleteTerms;
  s.addRight = kRightAddTerms;
  s.changeRight = kRightChangeTerms;
  s.deleteQuestion = 1091;
  s.emptyCodeMessage = 41;
  s.entity = 14;
  s.top = 3;
  s.left = 15;
  s.bottom = 13;
  s.right = 64;
  s.resource = "RSEditTermsCode";
  s.fields = kTermsFields;
  return s;
}

class TermsScreen : public MaintFrame {
 public:
  explicit TermsScreen(const Settings& settings = TermsSettings()) : MaintFrame(settings) {}
  // The cast holds because TermsSettings gives the frame a record length of sizeof(TermsRec).
  TermsRec& Rec() { return *reinterpret_cast<TermsRec*>(Record()); }
  // The base fills the record first and these values go on top; in the other order it could undo
  // them.
  void Defaults(uint8_t* record) override {
    MaintFrame::Defaults(record);
    auto* r = reinterpret_cast<TermsRec*>(record);
    r->kind = kTermsNetDays;
    r->nextMonth = 'N';
    r->netDays = 30;
  }
  // Show and Collect mirror each other by field number, so a field renumbered in kTermsFields must
  // change in both, or its text lands in another member.
  void Show() override {
    PkFieldSet(Fields(), 1, Rec().code);
    PkFieldSet(Fields(), 2, Rec().description);
    PkFieldSetNumber(Fields(), 3, Rec().netDays);
  }
  int32_t Collect() override {
    TermsRec& r = Rec();
    std::snprintf(r.code, sizeof r.code, "%s", PkFieldText(Fields(), 1).c_str());
    std::snprintf(r.description, sizeof r.description, "%s", PkFieldText(Fields(), 2).c_str());
    r.netDays = static_cast<int16_t>(PkFieldNumber(Fields(), 3));
    return 0;
  }
  bool PickList(const char* text) override {
    return FlyTerms(text, 0, FileHandle(), Record(), 5, 10, 10, 58, nullptr);
  }
  // A list on the screen's handle that leaves it on another record.
  int32_t FieldLookup(int) override {
    // The list gets a buffer of its own, so the record on the form keeps its bytes and only the
    // handle's position moves.
    uint8_t other[sizeof(TermsRec)];
    FlyTerms("N60", 0, FileHandle(), other, 5, 10, 10, 58, nullptr);
    return kPkStay;
  }
};

class FrameTest : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function only, so the failure has
    // to be looked for here before the file is opened.
    if (HasFatalFailure()) return;
    ASSERT_EQ(h_.Open(kTermsFile), 0);
    Put("N30", "Net 30 days", 30);
    Put("N60", "Net 60 days", 60);
  }
  void TearDown() override {
    h_.Close();
    Company::TearDown();
  }
  // Terms typed on this test's screen and saved with F10.
  void Put(const char* code, const char* desc, int16_t days) {
    // Put("N30", "Net 30 days", 30) becomes the script "N30" Enter "Net 30 days" Enter "30" F10
    // Esc. The Esc needs no Enter after it, because a saved form holds no text to ask about.
    ScreenRecorder typed(std::string("\"") + code + "\" Enter \"" + desc + "\" Enter \"" + std::to_string(days) +
                         "\" F10 Esc");
    TermsScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    TermsRec r{};
    // These ASSERTs leave Put only, but a fatal failure during SetUp also makes GoogleTest skip
    // the test's body.
    ASSERT_TRUE(Get(code, &r)) << typed.All();
    ASSERT_EQ(r.netDays, days);
  }
  bool Get(const char* code, TermsRec* out) {
    char key[6] = {};
    std::snprintf(key, sizeof key, "%s", code);
    int16_t path = 0, lock = 0;
    NxGetDefaults(h_.get(), &path, &lock);
    // The code is looked up under key path 0 whatever path the test has set, and that path is put
    // back afterwards. CallerBlockAddSaveDeleteAndEsc depends on this: it calls Get and then
    // expects to find path 1 still in place.
    NxSetDefaults(h_.get(), 0, -1);
    bool found = NxRead(nx::kOpGetEqual, h_.get(), key, out, sizeof *out) == 0;
    NxSetDefaults(h_.get(), path, -1);
    return found;
  }
  // Runs the screen with a caller's block holding the key and the record.
  int32_t RunWithCaller(const std::string& script, int32_t key, TermsRec* record) {
    recorder_ = std::make_unique<ScreenRecorder>(script);
    // The block lends the frame h_ itself, so a key path the frame failed to restore would show on
    // it. The result tells how the screen ended: F10 after a save, F6 after a delete, 0 when left
    // by Esc.
    TagLookUp* block = caller_.Set(kTermsFile, sizeof(TermsRec), h_.get(), record, key);
    TermsScreen screen;
    return screen.Run(block);
  }
  int32_t RunPlain(const std::string& script) {
    recorder_ = std::make_unique<ScreenRecorder>(script);
    TermsScreen screen;
    return screen.Run(nullptr);
  }
  std::vector<AuditEntry> Entries() {
    std::vector<AuditEntry> out;
    FileHandle h;
    // A file that does not open gives an empty list, just as one without entries does.
    if (h.Open(kAuditFile) != 0) return out;
    AuditEntry e;
    char key[64] = {};
    for (int st = NxRead(nx::kOpGetFirst, h.get(), key, &e, sizeof e); st == 0; st = NxRead(nx::kOpGetNext, h.get(), key, &e, sizeof e))
      out.push_back(e);
    h.Close();
    return out;
  }

  FileHandle h_;
  CallerBlock caller_;
  std::unique_ptr<ScreenRecorder> recorder_;
};

TEST_F(FrameTest, CallerBlockAddSaveDeleteAndEsc) {
  // A path other than 0 is set so that a restored path can be told from one the frame left at 0.
  NxSetDefaults(h_.get(), 1, -1);
  TermsRec rec{};
  std::snprintf(rec.code, sizeof rec.code, "JUNK");
  rec.netDays = 77;
  // F8 starts on the defaults: 30 net days, not the caller's 77.
  EXPECT_EQ(RunWithCaller("\"N10\" Enter \"Net ten\" Enter F10", kPkKeyF8, &rec), kPkKeyF10) << recorder_->All();
  EXPECT_STREQ(rec.code, "N10") << "the caller's buffer holds the record as written";
  EXPECT_EQ(rec.netDays, 30);
  TermsRec stored{};
  ASSERT_TRUE(Get("N10", &stored));
  // The whole record is compared, including the bytes after each NUL, so the caller must get
  // exactly what was written and not just equal texts.
  EXPECT_EQ(std::memcmp(&stored, &rec, sizeof rec), 0);
  int16_t path = -1, lock = -1;
  NxGetDefaults(h_.get(), &path, &lock);
  EXPECT_EQ(path, 1) << "the caller's key path is put back";

  // F9 opens on the record in the caller's block, here the N10 just saved, and Enter confirms the
  // delete.
  EXPECT_EQ(RunWithCaller("F6 Enter", kPkKeyF9, &rec), kPkKeyF6) << recorder_->All();
  EXPECT_FALSE(Get("N10", &stored));
  TermsRec n30{};
  ASSERT_TRUE(Get("N30", &n30));
  EXPECT_EQ(RunWithCaller("Esc Enter", 0, &n30), 0) << recorder_->All();
}

TEST_F(FrameTest, EscWithTextAsksAndNoKeepsTheForm) {
  // The first Esc asks, Right and Enter answer No, the second Esc asks again and Enter answers
  // Yes.
  RunPlain("\"ZZ\" Esc Right Enter Esc Enter");
  EXPECT_TRUE(recorder_->SawMessage(1053)) << recorder_->All();
  EXPECT_GE(recorder_->Count("Leave this screen"), 2) << "No kept the form, so Esc asked again";
}

TEST_F(FrameTest, SecondUnknownCodeKeepsWhatWasTyped) {
  // Up twice goes from the days back to the code, where four Backspaces clear NEW1. NEW2 is not on
  // file either, and loading the defaults again at that point would wipe the description.
  RunPlain("\"NEW1\" Enter \"Typed text\" Enter Up Up End Backspace*4 \"NEW2\" Enter F10");
  TermsRec stored{};
  ASSERT_TRUE(Get("NEW2", &stored)) << recorder_->All();
  EXPECT_STREQ(stored.description, "Typed text");
  EXPECT_FALSE(Get("NEW1", &stored));
}

TEST_F(FrameTest, RefusedChangeRightWritesNothingAndIsNoSave) {
  // Security goes on only after SetUp has saved its two records, so the audit file can be expected
  // empty at the end. CLERK may add terms but not change them.
  users::SecurityOn();
  AddUser("CLERK", "pw", {kRightAddTerms});
  SignedOnAs(0, "CLERK");
  TermsRec rec{};
  ASSERT_TRUE(Get("N30", &rec));
  const TermsRec before = rec;
  // F10 is refused, Enter dismisses the message, and Esc with Enter leaves. The result is 0 and
  // not F10, so a caller does not take the refusal for a save.
  EXPECT_EQ(RunWithCaller("Down \"Changed\" Enter F10 Enter Esc Enter", kPkKeyF9, &rec), 0) << recorder_->All();
  TermsRec stored{};
  ASSERT_TRUE(Get("N30", &stored));
  EXPECT_EQ(std::memcmp(&stored, &before, sizeof before), 0) << "nothing written";
  EXPECT_TRUE(Entries().empty());
}

TEST_F(FrameTest, SaveActsOnTheRecordTheCodeRead) {
  // F5 on the description runs a list on the screen's handle that ends on
  // N60; F10 still updates N30, the record on the form.
  RunPlain("\"N30\" Enter F5 Enter \"Changed\" Enter F10 Esc");
  TermsRec n30{}, n60{};
  ASSERT_TRUE(Get("N30", &n30));
  ASSERT_TRUE(Get("N60", &n60));
  // An update of whatever record the handle stood on would have put "Changed" into N60 instead.
  EXPECT_STREQ(n30.description, "Changed") << recorder_->All();
  EXPECT_STREQ(n60.description, "Net 60 days");
}

TEST_F(FrameTest, ChangedElsewhereSinceReadIsStatus80) {
  // The first Enter reads N30, the second leaves the description and sets off the other station's
  // write, and F10 then tries to save a record that is out of date.
  recorder_ = std::make_unique<ScreenRecorder>("\"N30\" Enter \"Mine\" Enter F10 Enter Esc Enter");
  // Another station changes N30 after the screen read it: from the exit of
  // the description field.
  TermsScreen screen;
  FieldTableEntry fields[4];
  std::memcpy(fields, kTermsFields, sizeof fields);
  // Static because Hook::Exit is a plain function pointer without captures, and a local class
  // cannot use the automatic variables of the function around it.
  static int16_t handle;
  handle = h_.get();
  struct Hook {
    static int32_t Exit(TagForm*) {
      TermsRec r{};
      char key[6] = "N30";
      // The read makes N30 the current record of h_, which the update then acts on.
      if (NxRead(nx::kOpGetEqual, handle, key, &r, sizeof r) == 0) {
        r.netDays = 45;
        NxWrite(nx::kOpUpdate, handle, nullptr, &r, sizeof r);  // raw: the other station's
      }
      return kPkGoOn;
    }
  };
  class Racing : public TermsScreen {
    void SetRoutines(std::vector<FieldTableEntry>& f) override {
      // The frame hands over a table that may be altered, so the hook goes in without touching the
      // constant kTermsFields.
      for (auto& e : f)
        if (e.number == 2) e.exitRoutine = &Hook::Exit;
    }
  } racing;
  racing.Run(nullptr);
  TermsRec n30{};
  ASSERT_TRUE(Get("N30", &n30));
  EXPECT_EQ(n30.netDays, 45) << "the other station's change stands";
  EXPECT_STRNE(n30.description, "Mine");
  bool reported = false;
  for (const auto& r : corefiles::Reports()) reported = reported || r.status == 80;
  EXPECT_TRUE(reported);
}

// A screen whose fields come from a numbered definition: its room counts
// entries (eight fit in eight).
constexpr int kOwnDefinition = 9034;
// Fields 1 to 3 keep the numbers that Show and Collect use; 4 to 8 only fill the room up to its
// limit of eight.
constexpr char kOwnDefinitionSource[] = R"(fields 9034
  field 1 1 18 "%-5sC" help=1 options=128
  field 2 2 18 "%-17s" help=1 options=0
  field 3 3 18 "%-14sm" help=1 options=0 choices="Net Days,Day of Month"
  field 4 4 18 "%6.3fu" help=1 options=0
  field 5 5 18 "%-3sC" help=1 options=0
  field 6 6 18 "%-3sC" help=1 options=0
  field 7 7 18 "%-3sC" help=1 options=0
  field 8 8 18 "%-3sm" help=1 options=0 choices="Yes,No"
end
)";

class DefinedTermsScreen : public TermsScreen {
 public:
  static Settings Make() {
    Settings s = TermsSettings();
    // With no table given, the fields come from the numbered definition.
    s.fields = nullptr;
    s.fieldDefinition = kOwnDefinition;
    s.fieldRoom = 8;
    return s;
  }
  DefinedTermsScreen() : TermsScreen(Make()) {}
};

TEST_F(FrameTest, FieldDefinitionRoomCountsEntries) {
  PkScreenResources own;
  std::string error;
  ASSERT_TRUE(PkScreenSourceParse(kOwnDefinitionSource, "own", &own, &error)) << error;
  // The definition has to be registered before the screen runs, because the settings name it only
  // by number.
  PkScreenResourcesAdd(own);
  recorder_ = std::make_unique<ScreenRecorder>("\"N30\" Enter \"From definition\" Enter F10 Esc");
  DefinedTermsScreen screen;
  screen.Run(nullptr);
  TermsRec n30{};
  ASSERT_TRUE(Get("N30", &n30));
  EXPECT_STREQ(n30.description, "From definition") << recorder_->All();
}

TEST_F(FrameTest, LaunchStringOpensTheNamedRecord) {
  // The launch string supplies the code, so the first Enter merely accepts it and moves on to the
  // description.
  recorder_ = std::make_unique<ScreenRecorder>("Enter \"Launched\" Enter F10");
  TermsScreen screen;
  EXPECT_EQ(screen.RunLaunch("cdno='N60'"), 0);
  TermsRec n60{};
  ASSERT_TRUE(Get("N60", &n60));
  EXPECT_STREQ(n60.description, "Launched") << recorder_->All();

  // Cleared so that only a report from the second launch can meet the check below.
  corefiles::Reports().clear();
  recorder_ = std::make_unique<ScreenRecorder>("Enter");
  EXPECT_EQ(screen.RunLaunch("cdno='NONE'"), 0);
  bool notFound = false;
  for (const auto& r : corefiles::Reports()) notFound = notFound || r.status == nx::kKeyNotFound;
  EXPECT_TRUE(notFound) << "a code not on file is reported";
}

// Products carry a status byte: the purge deletes the inactive ones, each
// with its audit entry.
class ProductScreen : public MaintFrame {
 public:
  static Settings Make() {
    // The code where the product layout places it.
    static const FieldTableEntry fields[] = {[] {
                                               FieldTableEntry f = Field(1, 1, "%-14sC");
                                               f.column = 7;
                                               return f;
                                             }(),
                                             FieldTableEntry{}};
    Settings s;
    s.file = kProductFile;
    s.recordLength = 668;
    s.codeLength = 15;
    s.purgeRight = 1;
    s.purgeKey = kPkKeyAltU;
    // The last byte of the 668-byte record, where the test writes 'A' or 'I'.
    s.statusOffset = 667;
    s.purgeQuestion = 1089;
    s.resource = "RSEditProduct";
    // The product screen's own window, which its layout fills.
    s.top = 1;
    s.left = 1;
    s.bottom = kPkLastWindowRow;
    s.right = 78;
    s.entity = 3;
    // The table is static because the settings keep a pointer to it, which is used after Make has
    // returned.
    s.fields = fields;
    return s;
  }
  ProductScreen() : MaintFrame(Make()) {}
  void Show() override { PkFieldSet(Fields(), 1, reinterpret_cast<char*>(Record())); }
  int32_t Collect() override { return 0; }
};

TEST_F(FrameTest, PurgeLeavesNoInactiveRecordAndAuditsEachDeletion) {
  users::SecurityOn();
  SignedOnAs(kAccessSupervisor, nullptr);
  FileHandle p;
  ASSERT_EQ(p.Open(kProductFile), 0);
  // B and C are neighbours in key order: a purge that lost its place after a delete and skipped
  // the next record would leave C behind.
  const std::pair<const char*, char> products[] = {{"A", 'A'}, {"B", 'I'}, {"C", 'I'}, {"D", 'A'}, {"E", 'I'}};
  // This test's product screen has no status field: the bytes as the frame
  // reads them.
  for (auto [code, status] : products) {
    uint8_t rec[668] = {};
    std::memcpy(rec, code, 1);
    rec[667] = static_cast<uint8_t>(status);
    // Written straight to the file, without an audit entry, so the three entries counted later are
    // the purge's own.
    ASSERT_EQ(NxWrite(nx::kOpInsert, p.get(), nullptr, rec, sizeof rec), 0);
  }
  // The number of keys before the purge, copied from bytes 4 and 5 of the file's statistics. An
  // index added for the purge and not dropped would make the later count differ.
  const int keys = [&] {
    uint8_t stat[4096];
    uint16_t got = 0;
    NxStat(p.get(), stat, sizeof stat, &got);
    int16_t k = 0;
    std::memcpy(&k, stat + 4, 2);
    return int(k);
  }();
  // Left moves to the answer that purges, since Enter alone would take the one offered.
  recorder_ = std::make_unique<ScreenRecorder>("Alt+U Left Enter Esc");
  ProductScreen screen;
  screen.Run(nullptr);
  EXPECT_EQ(NxRecordCount(p.get()), 2) << recorder_->All();
  uint8_t rec[668];
  char key[32] = {};
  for (int st = NxRead(nx::kOpGetFirst, p.get(), key, rec, sizeof rec); st == 0; st = NxRead(nx::kOpGetNext, p.get(), key, rec, sizeof rec))
    EXPECT_NE(rec[667], 'I');
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  for (const AuditEntry& e : entries) EXPECT_EQ(e.changeType, 4);
  uint8_t stat[4096];
  uint16_t got = 0;
  NxStat(p.get(), stat, sizeof stat, &got);
  int16_t k = 0;
  std::memcpy(&k, stat + 4, 2);
  EXPECT_EQ(k, keys) << "no index left on the file";
}

}  // namespace maintframetest
