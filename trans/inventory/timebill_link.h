// The time-billing company links: the " Open Company " list over the link
// library's company-link file (one link per time-billing company folder,
// one of them active) and the screen that adds a link. The allocation opens
// the list when it starts without an active link, and on F3.
#pragma once
#include <cstdint>

#include "core/screenfields.h"

// A company link as the link library keeps it (60 bytes).
#pragma pack(push, 1)
struct CtCompanyLink {
  char status;      // 'A' active, 'N' not; the list shows an active link as 'Y'
  char name[19];
  char folder[40];  // trailing blanks cut
};
#pragma pack(pop)
static_assert(sizeof(CtCompanyLink) == 60);

inline constexpr int kMsgCtDetailsStored = 1641;
inline constexpr int kMsgCtNoDatabase = 1643;
inline constexpr int kMsgCtActiveLink = 1649;
inline constexpr int kMsgCtFolderTooLong = 1651;
inline constexpr int kMsgCtDeleteLink = 1225;
inline constexpr int kMsgCtFolderBlank = 23;
// The screen adding a link: its layout and window (screen rows and columns).
inline constexpr char kCtLinkLayout[] = "RSCTCreateCID";
inline constexpr int kCtLinkTop = 5, kCtLinkLeft = 4, kCtLinkBottom = 8, kCtLinkRight = 76;
// The widest folder field 2 of the link screen takes.
inline constexpr int kCtLinkFolderWidth = 35;

// The list. fromStart 1: an active link whose folder holds a time-billing
// database is taken without showing it; with no active link the list opens
// adding one (F8). 1 when a link was chosen and made active, else 0.
int CtCompanySelect(int fromStart);
// The screen adding a link (name and folder out, each with a NUL after
// their 19 and 41 bytes). 0 added, 27 left with Esc, -1 the screen could not
// be opened, else the insert's status.
int CtCompanyLinkCreate(int16_t links, char* name, char* folder);
// Adds the link as not active, or active when the file holds none yet; the
// folder's trailing blanks are cut. The status of the insert; a folder longer
// than a link holds is refused (1) rather than cut.
int CtCompanyLinkInsert(int16_t links, const char* name, const char* folder);
// The folder the folder choice gave, into field 2 of the link screen's
// fields: one longer than the field is refused with a message (false) and
// the field keeps what it held.
bool CtLinkFolderPut(FieldTableEntry* fields, const char* folder);

const FieldBindings& CtCompanyLinkFieldTable();
