// Command 227, the automatic purchase orders: the suggested-order list
// "RSPoAuto", its selection screen "RSPoAutoSel" and the order-number review
// "RSPoAutoNoEntry", over the AutoPo engine of ZorBase.
#pragma once
#include <vector>

#include "panelkit/panelkit.h"
#include "posting/documents/autopo.h"

inline constexpr char kPoAutoLayout[] = "RSPoAuto";
inline constexpr char kPoAutoSelLayout[] = "RSPoAutoSel";
inline constexpr char kPoAutoReviewLayout[] = "RSPoAutoNoEntry";
// Windows (screen rows and columns, inclusive).
inline constexpr int kPoAutoWindow[4] = {1, 0, kPkLastWindowRow, 79};
inline constexpr int kPoAutoSelWindow[4] = {3, 1, 17, 78};
inline constexpr int kPoAutoReviewWindow[4] = {4, 0, 20, 79};

inline constexpr int kMsgPoAutoNoMemory = 1;
inline constexpr int kMsgPoAutoRange = 205;
inline constexpr int kMsgPoAutoBadQty = 345;
inline constexpr int kMsgPoAutoNegative = 487;
inline constexpr int kMsgPoAutoReselect = 1821;      // the selection changed: Continue or Cancel
inline constexpr int kMsgPoAutoNoneSelected = 1823;  // no product fits: change the selection?
inline constexpr int kMsgPoAutoLeave = 1825;         // leaving the list with orders chosen

// The entry of command 227: the settings text (null or blank shows the
// selection screen first). Always 0.
int PoAutoRun(const char* settings);
// The list over a started session; 1 unless left with Esc.
int PoAutoScreen(AutoPoSession* session, bool selectionFirst);

// The screens' main field tables (positions from the layouts).
std::vector<FieldTableEntry> PoAutoHeaderFields();
std::vector<FieldTableEntry> PoAutoSelFields();
std::vector<FieldTableEntry> PoAutoReviewFields();
