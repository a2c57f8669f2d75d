// The promotional price report: the lines of every promotion in an order and
// range the user picks, filtered by a second key, one row per line and
// customer ("All" for a promotion for every customer), 136 columns.
#pragma once
#include <cstdint>

#include "reports/writer/repinfo.h"

inline constexpr char kPromoReportTitle[] = "Promotional Prices";
inline constexpr int kMsgPromoReportNothing = 19702;  // nothing in the range printed

// Key kinds, and the choice list of the selection screen in its order.
inline constexpr int kPromoKeyNumber = 0;
inline constexpr int kPromoKeyProduct = 1;
inline constexpr int kPromoKeyBegin = 2;
inline constexpr int kPromoKeyEnd = 3;
inline constexpr char kPromoKeyChoices[] = "Transaction Number,Begin Date,End Date,Product Code";
int PromoKeyKindOfChoice(int choice);  // 0-based position in kPromoKeyChoices

// One key of the report as accepted: from and to as typed (transaction
// numbers right-aligned to 10), empty meaning FIRST and LAST.
struct PromoReportSelection {
  int kind = kPromoKeyNumber;
  char choice[24] = {};
  char from[41] = {};
  char to[41] = {};
  bool first = true;
  bool last = true;
  int32_t fromDay = 0;  // date kinds
  int32_t toDay = 0;
};
// Fills a selection of the kind from the texts typed. False when a date
// kind has a text that is not a date.
bool PromoSelectionSet(PromoReportSelection* selection, int kind, const char* from, const char* to);

struct PromoReportRun {
  PromoReportSelection sort;
  PromoReportSelection rank;
  // Starts the report (1 started); null: ReportOutputStart.
  int (*starter)(TagRepInfo* report, void* argument) = nullptr;
  void* starterArgument = nullptr;
  // Whether the user broke off; null polls the keyboard.
  int (*breakPoll)(void* argument) = nullptr;
  void* breakArgument = nullptr;
  // Told by the run: whether a supplementary index was made for the order.
  bool indexed = false;
};

// The handles, in the order the report opens them.
enum PromoReportFile { kPromoRepLines, kPromoRepHeaders, kPromoRepProducts, kPromoRepCustomerList,
                       kPromoRepCustomers, kPromoRepFiles };

// Prints the report. 0 only when a record-manager error ended the walk, a
// declined start or a failed index; 1 otherwise. The lines' key path is 0
// again afterwards and no index of the run is left on it.
int PromoReportPrint(PromoReportRun* run, const int16_t files[kPromoRepFiles]);
