// Notes of master records and of ledger transactions: plain text files of
// their own. A record's note file lives in the company data folder, named
// from the record's key and an extension chosen by the data file, and is
// edited in the note window. A transaction's note lives in the NOTES folder
// of the company data folder as <name>.ext and is edited in the text editor.
#pragma once
#include <cstdint>

#include "core/export.h"

// Bytes of a record's note-name field (the records hold 16).
inline constexpr int kNoteNameSize = 16;
inline constexpr int kMsgNoteDelete = 1115;

// The extension of a data file's record notes (".CST", ...), null for a file
// without them.
ZORBASE_API const char* NoteFileExt(int dataFile);

// A blank name (kNoteNameSize bytes) is formed from the whole key: its
// letters, digits, '_' and '-', any other character as '_', cut to leave
// room for the extension, then the extension. When a file of that name is
// there already, the next free variant ("NAME-1", "NAME-2", ...) is taken,
// and the name is kept by an empty file made for it, so two records never
// share a note. A name that is set stays as it is. 0.
int NoteFileNameForm(char* name, const char* key, int dataFile);
// Asks message 1115 and deletes the note file of the company data folder on
// Yes; nothing for a blank name or a missing file. 0.
int NoteFileDeleteAsk(const char* name);
// Forms the name when blank and edits the file of the company data folder in
// the note window. 0.
int NoteFileEdit(char* name, const char* key, int dataFile);
// Deletes the note file without asking: 1 when deleted, 0 for a blank name
// or a missing file.
int NoteFileDelete(const char* name);

namespace ns_BASETRANCOMMENTS {

inline constexpr int kNotePathSize = 260;
inline constexpr int kNoteLineSize = 255;
inline constexpr int kNoteReadLength = 140;

class CBaseTranComments {
 public:
  CBaseTranComments();
  ~CBaseTranComments();
  // A copy names the same note; it never takes the other's open reader.
  CBaseTranComments(const CBaseTranComments& other);
  CBaseTranComments& operator=(const CBaseTranComments& other);

  void SetPath(char* folder);
  void SetName(char* name);
  char* NoteName();
  char* NoteLine();

  // The notes folder can be used (made when missing).
  bool VerifyNotesDir();
  // The note file's full path (kNotePathSize bytes).
  void FormNoteName(char* path);
  ZORBASE_API bool NoteExist();
  bool NoteOpen();
  bool NoteReadFirst();
  bool NoteReadNext();
  void NoteClose();
  ZORBASE_API bool NoteEdit();
  ZORBASE_API bool NoteDelete(bool ask);

 protected:
  // A name is used only when it stays inside the notes folder.
  bool NameUsable() const;
  bool NameSet(const char* first, const char* second);

  char notesFolder_[kNotePathSize];
  char noteName_[kNotePathSize];
  char line_[kNoteLineSize];
  int32_t reader_;
  uint8_t open_;
};

class CBaseGLTranComments : public CBaseTranComments {
 public:
  ZORBASE_API CBaseGLTranComments();
  ZORBASE_API ~CBaseGLTranComments();
  // The journal code and the transaction number; false (the name emptied)
  // when either is blank or holds a folder separator or "..".
  ZORBASE_API bool FormGLNoteName(char* journalCode, char* transactionNumber);
};

class CBaseRPTranComments : public CBaseTranComments {
 public:
  ZORBASE_API explicit CBaseRPTranComments(int ledger);
  ZORBASE_API ~CBaseRPTranComments();
  bool IsAr();
  // "AR" (ledger 6) or "AP" and the number.
  ZORBASE_API bool FormRPNoteName(char* transactionNumber);

 private:
  int32_t ledger_;
};

class CBaseCashTranComments : public CBaseTranComments {
 public:
  ZORBASE_API CBaseCashTranComments();
  ZORBASE_API ~CBaseCashTranComments();
  ZORBASE_API bool FormCashNoteName(char* transactionNumber);
};

}  // namespace ns_BASETRANCOMMENTS
