// Screens that show a message and wait for a button: the two error screens
// (" Error Message " and " Database Error Message "), the posting summary and
// the purge warning, and the help entries they offer.
#pragma once
#include <cstdint>

#include "core/export.h"

struct TagForm;

// Results.
inline constexpr int kMsgHeaderMissing = -8;
inline constexpr int kMsgWalkFailed = -9;

// Button flags of the error screens and log flags.
inline constexpr unsigned kButtonContinue = 1;
inline constexpr unsigned kButtonCancel = 2;
inline constexpr unsigned kButtonHelp = 4;
inline constexpr unsigned kLogCopy = 1;

// Error screens and summary. MsgErrorScreen's values: texts, or pointers to
// the numbers of number fields, ended by a null pointer. Both return 2 when
// the user chose "Continue", otherwise 1.
int MsgErrorScreen(int messageNo, int fieldTable, unsigned buttons, unsigned logFlags, ...);
int MsgDbErrorScreen(unsigned buttons, unsigned logFlags, int status, int operation, int fileNumber,
                                 const char* fileName);
int PostSummaryShow(int statusId, unsigned logFlags, int count, double amount1, double amount2);
// list: 128 bytes; the first byte is the default button (1).
int ButtonListBuild(char* list, unsigned flags);
int MsgHeaderRead(int messageNo, int16_t handle, void* record);
using MsgLineCallback = int (*)(const void* record);
int MsgLinesWalk(int messageNo, int16_t handle, MsgLineCallback callback);
// The screen of an error message; null when it has none.
const char* ErrorScreenName(int messageNo);

// Help and warning.
ZORBASE_API int HelpShowContext(int topic);
ZORBASE_API int HelpIndex();
// The topic F1 opens on a form asking for `topic`: that topic when the help
// file holds it, else the topic of the form's screen layout, else `topic`.
int HelpTopicOnForm(const TagForm* form, int topic);
int HelpShowOnForm(const TagForm* form, int topic);
// Who shows help (null: the built-in box naming the topic); the previous one.
using HelpHook = void (*)(int command, int topic);
HelpHook HelpHookSet(HelpHook hook);
inline constexpr int kHelpContext = 1;
inline constexpr int kHelpFinder = 11;
bool WarningPurgingPurchTran(int helpTopic, int* doNotShowAgain);
