// Record notes and transaction notes: names, where the files go, reading,
// editing and deleting with and without the question.
#include <filesystem>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "maint/notes/notes.h"
#include "editorfolder.h"
#include "screens.h"

namespace notestest {

using namespace ns_BASETRANCOMMENTS;

// Checks two kinds of notes. Transaction notes are objects: a Form call builds the name from a
// number, and the object then finds, edits, reads or deletes its file in the NOTES subfolder.
// Record notes are plain functions on a name buffer, with files directly in the company folder. A
// transaction note is read by NoteOpen, NoteReadFirst and then NoteReadNext until it gives false.
// Typed makes such notes through the real editor, so the reading tests see the bytes it saves.
class NotesTest : public EditorFolder {
 protected:
  std::string NotesPath(const char* name) const { return folder_ + "/NOTES/" + name; }
  // The note typed in the note editor and saved with F10.
  static void Typed(CBaseTranComments& note, const std::string& keys) {
    ScreenRecorder typed(keys + " F10");
    EXPECT_TRUE(note.NoteEdit()) << typed.All();
    // No key may be left over: a window that closed too early would leave some.
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  }
};

// The Form calls take a writable char pointer. It points into the string, which must outlive the
// call.
char* NoteText(std::string& s) { return s.data(); }

TEST_F(NotesTest, TransactionNoteNames) {
  struct Case {
    const char* kind;
    std::string first, second;  // journal code and number, or the number alone
    int ledger;
    bool formed;
    const char* name;
  };
  // Blanks around a number are dropped, so "  77 " gives CH77. Ledger 6 gives AR and ledger 5 AP.
  // A blank part, a path separator or dots refuse the name and leave it empty.
  const Case cases[] = {
      {"cash", "", "123", 0, true, "CH123"},
      {"cash", "", "  77 ", 0, true, "CH77"},
      {"cash", "", "   ", 0, false, ""},
      {"rp", "", "500", 6, true, "AR500"},
      {"rp", "", "500", 5, true, "AP500"},
      {"rp", "", "", 6, false, ""},
      {"gl", "GJ", "0001", 0, true, "GJ0001"},
      {"gl", " ", "0001", 0, false, ""},
      {"gl", "GJ", "", 0, false, ""},
      {"cash", "", "../x", 0, false, ""},
      {"cash", "", "a/b", 0, false, ""},
      {"cash", "", "a\\b", 0, false, ""},
      {"gl", "..", "1", 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " '" + c.first + "' '" + c.second + "'");
    // Copies, because the table is const and the Form calls want writable text.
    std::string first = c.first, second = c.second;
    bool formed = false;
    std::string name;
    if (std::string(c.kind) == "cash") {
      // Each case uses a new object, so a refused name cannot be covered up by one formed earlier.
      CBaseCashTranComments note;
      formed = note.FormCashNoteName(NoteText(second));
      name = note.NoteName();
    } else if (std::string(c.kind) == "rp") {
      CBaseRPTranComments note(c.ledger);
      EXPECT_EQ(note.IsAr(), c.ledger == 6);
      formed = note.FormRPNoteName(NoteText(second));
      name = note.NoteName();
    } else {
      CBaseGLTranComments note;
      formed = note.FormGLNoteName(NoteText(first), NoteText(second));
      name = note.NoteName();
    }
    EXPECT_EQ(formed, c.formed);
    EXPECT_EQ(name, c.name);
  }
}

TEST_F(NotesTest, TheNoteFileIsInTheNotesFolderOfTheCompany) {
  CBaseCashTranComments note;
  std::string number = "123";
  ASSERT_TRUE(note.FormCashNoteName(number.data()));
  char path[kNotePathSize] = {};
  // Builds the path alone; nothing is made on disk, as the check on the folder shows.
  note.FormNoteName(path);
  EXPECT_EQ(std::string(path), folder_ + "/NOTES/CH123.ext");
  EXPECT_FALSE(Exists(folder_ + "/NOTES"));
  // This call creates the folder as a side effect, so it must stand after the check that the
  // folder is missing and before the Write below, which needs it.
  EXPECT_FALSE(note.NoteExist());
  EXPECT_TRUE(Exists(folder_ + "/NOTES")) << "the folder check makes the notes folder";
  Write(path, "x\r\n");
  EXPECT_TRUE(note.NoteExist());
}

TEST_F(NotesTest, NoteDeleteAsksOnlyWhenTold) {
  CBaseCashTranComments note;
  std::string number = "9";
  note.FormCashNoteName(number.data());
  {
    Typed(note, "\"a\"");
    ASSERT_TRUE(Exists(NotesPath("CH9.ext")));
    // An Enter is ready in case a question comes; zero waits prove that nobody read it.
    ScreenRecorder keys("Enter");
    EXPECT_TRUE(note.NoteDelete(false));
    EXPECT_EQ(keys.Waits(), 0u) << "no question";
    EXPECT_FALSE(Exists(NotesPath("CH9.ext")));
  }
  {
    Typed(note, "\"a\"");
    ScreenRecorder keys("\"N\"");
    // The result is true after a No as well, so a caller cannot tell from it whether the file is
    // gone.
    EXPECT_TRUE(note.NoteDelete(true));
    EXPECT_TRUE(keys.SawMessage(1115)) << keys.All();
    EXPECT_TRUE(Exists(NotesPath("CH9.ext"))) << "No keeps it";
  }
  {
    ScreenRecorder keys("Enter");
    // Works on the note the block above kept, so these two blocks must stay in this order.
    EXPECT_TRUE(note.NoteDelete(true));
    EXPECT_TRUE(keys.SawMessage(1115));
    EXPECT_FALSE(Exists(NotesPath("CH9.ext"))) << "Yes is the default";
  }
  ScreenRecorder none("Enter");
  EXPECT_TRUE(note.NoteDelete(true)) << "no note: nothing to do";
  EXPECT_EQ(none.Waits(), 0u);
}

TEST_F(NotesTest, ANoteIsReadLineByLineAndACopyDoesNotTakeTheReader) {
  CBaseRPTranComments note(6);
  std::string number = "7";
  ASSERT_TRUE(note.FormRPNoteName(number.data()));
  Typed(note, "\"first line\" Enter \"second line\"");
  // The editor saves a blank typed after text as 183, and ends the text with
  // a Ctrl+Z byte, which ends the reading (no line of its own to print).
  const std::string first = "first\xB7line", second = "second\xB7line";
  ASSERT_TRUE(note.NoteOpen());
  ASSERT_TRUE(note.NoteReadFirst());
  EXPECT_EQ(note.NoteLine(), first);
  {
    // Made for ledger 5 on purpose: after the assignment it must report AR and the name AR7, which
    // shows that both kind and name were taken over.
    CBaseRPTranComments copy(5);
    copy = note;
    EXPECT_TRUE(copy.IsAr());
    EXPECT_STREQ(copy.NoteName(), "AR7");
    EXPECT_FALSE(copy.NoteReadNext()) << "the copy has no reader of its own";
  }
  // The copy has been destroyed by now, so this also shows that its end does not close the
  // original's reader.
  ASSERT_TRUE(note.NoteReadNext()) << "the copy's end left the reader open";
  EXPECT_EQ(note.NoteLine(), second);
  EXPECT_FALSE(note.NoteReadNext());
  // After the end of the text, NoteReadFirst starts again at the top without a new NoteOpen.
  ASSERT_TRUE(note.NoteReadFirst());
  EXPECT_EQ(note.NoteLine(), first);
  note.NoteClose();
  // Once closed, the note must be opened again before it can be read.
  EXPECT_FALSE(note.NoteReadFirst());
}

TEST_F(NotesTest, AMissingNoteCannotBeOpened) {
  CBaseCashTranComments note;
  std::string number = "404";
  note.FormCashNoteName(number.data());
  ScreenRecorder keys("Enter");
  EXPECT_FALSE(note.NoteOpen());
  EXPECT_TRUE(keys.SawMessage(827));
}

TEST_F(NotesTest, NoteEditRunsTheEditorOnTheNoteFile) {
  CBaseGLTranComments note;
  std::string journal = "GJ", number = "12";
  ASSERT_TRUE(note.FormGLNoteName(journal.data(), number.data()));
  ScreenRecorder keys("\"paid-in-full\" F10");
  EXPECT_TRUE(note.NoteEdit());
  // Transaction notes end with a line end and Ctrl+Z, unlike record notes, which end with a zero
  // byte. The dashes avoid typed blanks, which would be saved as 183.
  EXPECT_EQ(Read(NotesPath("GJ12.ext")), std::string("paid-in-full\r\n\x1a"));
  CBaseGLTranComments unnamed;
  // No name was formed for this object, so there is no file to edit.
  EXPECT_FALSE(unnamed.NoteEdit());
}

TEST_F(NotesTest, ANotesFolderThatCannotBeUsedMakesTheCallsFalse) {
  // A plain file holds the name NOTES, so the folder can neither be found nor made.
  Write(folder_ + "/NOTES", "a file, not a folder");
  CBaseCashTranComments note;
  std::string number = "1";
  note.FormCashNoteName(number.data());
  EXPECT_FALSE(note.VerifyNotesDir());
  EXPECT_FALSE(note.NoteExist());
  EXPECT_FALSE(note.NoteEdit());
  // False here means that the folder failed. A missing note in a usable folder counts as success.
  EXPECT_FALSE(note.NoteDelete(false));
}

// ---- Record notes --------------------------------------------------------------------

TEST_F(NotesTest, ExtensionsByDataFile) {
  const std::pair<int, const char*> cases[] = {
      {kFixedAssetFile, ".FAS"}, {kCustomerFile, ".CST"},     {kProductFile, ".PRD"},    {kServiceFile, ".SRV"},
      {kSerialNumberFile, ".SNM"}, {kSalesPersonFile, ".SPR"}, {kVendorFile, ".VND"},
  };
  for (const auto& [file, ext] : cases) EXPECT_STREQ(NoteFileExt(file), ext) << file;
  // A data file without notes gives a null pointer and not an empty text, so it has to be tested
  // before use.
  EXPECT_EQ(NoteFileExt(kAcctFile), nullptr);
}

TEST_F(NotesTest, RecordNoteNamesComeFromTheWholeKeyAndNeverShareAFile) {
  struct Case {
    const char* key;
    int file;
    const char* name;
  };
  // The order matters, because each formed name leaves a file that later cases run into. The part
  // before the extension holds 11 characters: VERYLONGPRODUCTCODE1 is cut to VERYLONGPRO, and the
  // next key, cut to the same text, gives up two more characters for "-1". Unusable characters
  // become underscores here, where transaction notes refuse them.
  const Case cases[] = {
      {"ACMECORP1", kCustomerFile, "ACMECORP1.CST"},
      {"ACMECORP2", kCustomerFile, "ACMECORP2.CST"},
      {"ACMECORP1", kCustomerFile, "ACMECORP1-1.CST"},  // a second record with that key's file taken
      {"  SUPPLIER  ", kVendorFile, "SUPPLIER.VND"},
      {"../x", kProductFile, "___x.PRD"},
      {"A B/C", kServiceFile, "A_B_C.SRV"},
      {"VERYLONGPRODUCTCODE1", kProductFile, "VERYLONGPRO.PRD"},
      {"VERYLONGPRODUCTCODE2", kProductFile, "VERYLONGP-1.PRD"},
      {"   ", kCustomerFile, ""},
      {"ACME", kAcctFile, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    char name[kNoteNameSize] = {};
    // A blank key or a file without notes also returns 0, so the caller has to look at the name
    // itself.
    EXPECT_EQ(NoteFileNameForm(name, c.key, c.file), 0);
    EXPECT_STREQ(name, c.name);
    if (*c.name) {
      EXPECT_TRUE(Exists(Path(c.name))) << "the name is kept by its file";
    }
  }
  char set[kNoteNameSize] = "KEEP.CST";
  // A name already set is kept, and no file is made for it.
  NoteFileNameForm(set, "OTHER", kCustomerFile);
  EXPECT_STREQ(set, "KEEP.CST");
  // Ten cases less the two empty names leave eight files; KEEP.CST and OTHER.CST must not be among
  // them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 8)
      << "every file in the company folder";
}

TEST_F(NotesTest, NoteFileEditKeepsANameThatIsSet) {
  char name[kNoteNameSize] = "KEEP.CST";
  ScreenRecorder keys("\"remember\" F10");
  // The note goes to the stored name, and the key is not used.
  EXPECT_EQ(NoteFileEdit(name, "OTHER", kCustomerFile), 0);
  EXPECT_STREQ(name, "KEEP.CST");
  EXPECT_EQ(Read(Path("KEEP.CST")), std::string("remember\0", 9));
  EXPECT_FALSE(Exists(Path("OTHER.CST")));
}

TEST_F(NotesTest, NoteFileEditFormsABlankName) {
  char name[kNoteNameSize] = {};
  ScreenRecorder keys("\"hello\" F10");
  EXPECT_EQ(NoteFileEdit(name, "C100", kCustomerFile), 0);
  // The formed name comes back in the caller's buffer, ready to be stored with the record.
  EXPECT_STREQ(name, "C100.CST");
  EXPECT_EQ(Read(Path("C100.CST")), std::string("hello\0", 6));
}

TEST_F(NotesTest, RecordNotesAreDeletedWithOrWithoutTheQuestion) {
  Write(Path("ACME.CST"), "note");
  EXPECT_EQ(NoteFileDelete("ACME.CST"), 1);
  EXPECT_FALSE(Exists(Path("ACME.CST")));
  // 1 means a file was deleted. A missing file, a blank name and a name that leads out of the
  // folder all give 0.
  EXPECT_EQ(NoteFileDelete("ACME.CST"), 0);
  EXPECT_EQ(NoteFileDelete("   "), 0);
  Write(folder_ + "/../outside.CST", "not ours");
  EXPECT_EQ(NoteFileDelete("../outside.CST"), 0);
  EXPECT_TRUE(Exists(folder_ + "/../outside.CST"));
  // This file lies outside the test's own folder, so the test removes it by hand.
  std::filesystem::remove(folder_ + "/../outside.CST");

  Write(Path("ACME.CST"), "note");
  {
    ScreenRecorder keys("\"N\"");
    // The result is 0 after No, after Yes and when nothing was asked, so the file alone shows the
    // outcome.
    EXPECT_EQ(NoteFileDeleteAsk("ACME.CST"), 0);
    EXPECT_TRUE(keys.SawMessage(1115));
    EXPECT_TRUE(Exists(Path("ACME.CST")));
  }
  {
    ScreenRecorder keys("Enter");
    EXPECT_EQ(NoteFileDeleteAsk("ACME.CST"), 0);
    EXPECT_FALSE(Exists(Path("ACME.CST")));
  }
  ScreenRecorder none("Enter");
  EXPECT_EQ(NoteFileDeleteAsk("ACME.CST"), 0);
  EXPECT_EQ(NoteFileDeleteAsk(""), 0);
  EXPECT_EQ(none.Waits(), 0u) << "nothing asked for a missing or blank note";
}

}  // namespace notestest
