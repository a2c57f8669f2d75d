// What the main program shows about the session: the status-line block
// (company lines, date, station), the main window's texts (company, period
// and its dates), the company banner, and the help call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "panelkit/export.h"

// Change bits of the status-line block: a text counts as set while its bit is.
inline constexpr int32_t kPkStatusCompany1 = 1;
inline constexpr int32_t kPkStatusCompany2 = 2;
inline constexpr int32_t kPkStatusCompany3 = 4;
inline constexpr int32_t kPkStatusDate = 64;
inline constexpr int32_t kPkStatusStation = 128;

inline constexpr int kPkStatusTextSize = 65;  // 64 characters and NUL
inline constexpr int kPkStatusDateSize = 12;  // 11 characters and NUL
inline constexpr int kPkStatusStationSize = 15;

#pragma pack(push, 1)
struct PANELKIT_EXPORT PkStatusInfo {
  int32_t changed;
  char company[3][kPkStatusTextSize];
  char date[kPkStatusDateSize];
  char station[kPkStatusStationSize];

  // Copies at most 11 characters; bit 64 set for a text, cleared for an empty
  // one. Returns the bits as they were.
  int32_t SetDate(const char* text);
  // Sets (on) or clears one bit. Returns the bits as they were.
  int32_t SetChanged(int32_t bit, bool on);
  // Company text i (0..2), at most 64 characters, with its bit. Returns the
  // bits as they were.
  int32_t SetCompany(int i, const char* text);
  int32_t SetStation(const char* text);
};
#pragma pack(pop)
static_assert(sizeof(PkStatusInfo) == 4 + 3 * 65 + 12 + 15);
static_assert(offsetof(PkStatusInfo, company) == 4);

// The run-time's one block.
PANELKIT_EXPORT PkStatusInfo* PkStatusInfoGet();

// ---- Main-window texts -------------------------------------------------------
inline constexpr int kPkMainCompany = 0;
inline constexpr int kPkMainText1 = 1;  // padded or cut to 11 characters
inline constexpr int kPkMainText2 = 2;
inline constexpr int kPkMainText1Width = 11;
// Texts of other numbers are ignored.
PANELKIT_EXPORT void PkMainTextSet(int which, const char* text);
PANELKIT_EXPORT std::string PkMainText(int which);
// Counts every change of the main-window texts, so a caller can tell that
// nothing was shown.
PANELKIT_EXPORT uint32_t PkMainTextChanges();

// ---- Company banner ------------------------------------------------------------
// System colours of the banner (the desktop's own scheme).
inline constexpr int32_t kPkSysColorActiveCaption = 2;
inline constexpr int32_t kPkSysColorInfoBackground = 24;

struct PkBannerText {
  const char* text;  // lines joined by '\n'
  int32_t row, column, width;  // -1: the banner's own
  int32_t visible;             // 1
  int32_t textColor;
};

// Creates the banner window (once; a second call only recolours it).
PANELKIT_EXPORT void PkBannerCreate(int row, int column, int rows, int columns, int32_t background, int32_t text);
PANELKIT_EXPORT void PkBannerColors(int32_t background, int32_t text);
PANELKIT_EXPORT bool PkBannerExists();
// Shows the text in the banner (created first when missing).
PANELKIT_EXPORT void PkBannerShow(const PkBannerText* text);
// The banner's text ("" when none) and its place, for the program that draws it.
PANELKIT_EXPORT std::string PkBannerTextGet();
PANELKIT_EXPORT void PkBannerPlace(int* row, int* column, int* rows, int* columns);
// Counts the banner's showings.
PANELKIT_EXPORT uint32_t PkBannerShows();
// Back to no banner and empty texts (tests and a new session).
PANELKIT_EXPORT void PkStatusReset();

// ---- Help ----------------------------------------------------------------------
// Help files: the topic file holds "topic NUMBER NAME" lines, each followed
// by the topic's text lines written "> text"; the index file holds
// "NUMBER NAME" lines. Shows topic `topic` in a box titled with its name, or
// (topic 0) the index, a list of the topics by name where Enter shows the
// one chosen; says plainly when the topic or the files are missing.
// Returns 0 when the topic was shown, 1 when it has none, -1 without files.
PANELKIT_EXPORT int PkHelpShow(const char* topicFile, const char* indexFile, int topic);
// Whether the topic file holds topic `topic`.
PANELKIT_EXPORT bool PkHelpTopicExists(const char* topicFile, int topic);
// Who answers F1 in the run-time's own boxes (the program's help); the
// previous routine. Without one F1 does nothing there.
using PkHelpRoutine = void (*)(int topic);
PANELKIT_EXPORT PkHelpRoutine PkHelpRoutineSet(PkHelpRoutine routine);
PANELKIT_EXPORT void PkHelpCall(int topic);
