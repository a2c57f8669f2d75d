// The file utilities (command 116): one data file or a group of files, and
// one of four functions run on it with F10. The library keeps its own copy
// of the file-status table, loaded when it is attached.
#pragma once
#include <cstdint>

#include "core/filestatus.h"
#include "core/screenfields.h"

struct TagForm;
struct RecoverNotes;

enum UtilityFunction : int {
  kUtilityDropIndexes = 1,
  kUtilityRecover = 2,
  kUtilityVerify = 3,
  kUtilityViewing = 4,
};

// Field 1's group letters, in the order of the group ids -100 to -105.
inline constexpr char kUtilityGroupLetters[] = "ABPCLI";

// Always 0.
int UtilityScreen();
// Field 1 the file code, field 2 its description, field 3 the function.
const FieldBindings& UtilityFieldTable();
// Opens the status window of the function (screens 506 to 508) with its
// fields; false when it could not be opened.
bool UtilityStatusOpen(int function, bool show);

void FileStatusCopyLoad();
void FileStatusCopyFree();
// The private copy (null while there is none).
const FileStatusEntry* FileStatusCopyEntries();

// The file id field 1's text selects: 1..97 an entry of the table, a group
// letter a group id, else 0.
int UtilityFileCodeParse(const char* text);
// Field 1's exit check, F5's pick list and F10's run.
int32_t UtilityFileCodeCheck(TagForm* form);
int32_t UtilityFilePick(TagForm* form);
int32_t UtilityProcess(TagForm* form);

// Runs the function (1 drop indexes, 2 recover) on every file of the group,
// the current file's id in *current. Stops after the file during which the
// run was cancelled. The last result; a missing file (12) or one without
// supplemental indexes (4) counts as 0. notes (may be null) gathers what the
// recoveries tell.
int UtilityGroupRun(TagForm* form, int groupId, int function, int16_t* current, int* cancel, int noPoll,
                    RecoverNotes* notes = nullptr);

// 1 when the run must stop (the user answered Yes to stopping after a key),
// else 0. Never call it inside a write transaction: it may ask.
int UtilityCancelPoll(TagForm* form, int* cancel);

// A file's description, or null when the id is not in the table.
const char* UtilityFileDescription(int fileId);
// Reports the status on the file's path.
void UtilityFileError(int status, int flag, int operation, int fileId, int openMode);
// The message with the one button " Continue".
void UtilityContinueBox(int message);
