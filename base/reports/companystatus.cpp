/*
 * Shows the company and its current period on the screen. The banner and status lines are filled
 * from the company record, the main window texts from the company and periods records.
 * CompanyPeriodShow and the hold functions share one flag, which suspends the period display while
 * it is set.
 */
#include "reports/companystatus.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/gnrl.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "panelkit/status.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/companypref_record.h"
#include "records/periodspref_record.h"
#include "settings/systemdate.h"

namespace {

// Any nonzero value makes CompanyPeriodShow return before it opens a file.
int32_t g_periodHeld = 0;

// A blank-padded text field, trimmed.
std::string Trimmed(const char* field, size_t size) {
  // A field filled to its full width may have no terminator, so the length is bounded by its size.
  std::string t(field, strnlen(field, size));
  // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
  // is erased.
  t.erase(t.find_last_not_of(' ') + 1);
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

}  // namespace

bool CommandAllowed(int, int) { return true; }

int CompanyBannerShow(int skip) {
  if (skip) return 0;
  CompanyRec company;
  if (GnrlRecordGet(0, 0, sizeof company, kPrefKeyCompany, &company) != 0) return 0;
  // A banner already on the screen is recoloured and reused, not created a second time.
  if (PkBannerExists())
    PkBannerColors(kPkSysColorInfoBackground, kPkSysColorActiveCaption);
  else
    PkBannerCreate(0, 0, 8, 48, kPkSysColorInfoBackground, kPkSysColorActiveCaption);
  std::string text = Trimmed(company.address.name, sizeof company.address.name);
  const char* lines[3] = {company.address.addressLine1, company.address.addressLine2,
                          company.address.addressLine3};
  PkStatusInfo* status = PkStatusInfoGet();
  for (int i = 0; i < 3; ++i) {
    // The size of the first address line serves for all three, so the three fields must keep the
    // same width.
    std::string line = Trimmed(lines[i], sizeof company.address.addressLine1);
    // Another company's lines must not stay on the status line.
    status->SetCompany(i, line.c_str());
    // A blank line clears its status slot above but adds no empty row to the banner.
    if (line.empty()) continue;
    text = text.empty() ? line : text + "\n" + line;
  }
  if (!text.empty()) {
    PkBannerText banner{text.c_str(), -1, -1, -1, 1, kPkSysColorActiveCaption};
    PkBannerShow(&banner);
  }
  return 0;
}

int CompanyPeriodShow() {
  if (g_periodHeld) return 0;
  FileHandle gnrl;
  if (int st = gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAllButMissing)) return st;
  CompanyRec company{};
  PrefReadMode quiet;
  quiet.reportMissingRecord = false;
  PrefRead(gnrl.get(), &company, quiet);
  PkMainTextSet(kPkMainCompany, Trimmed(company.address.name, sizeof company.address.name).c_str());

  PeriodsRec periods{};
  // The record is cleared again after a failed read, so the period bounds are not worked out from
  // a partly filled buffer.
  if (PrefRead(gnrl.get(), &periods, quiet) != 0) periods = PeriodsRec{};
  int32_t start = 0, end = 0;
  int number = 0, index = 0, nextYear = 0;
  PeriodBoundsOfDate(SessionWorkingDate(), &start, &end, &number, &index, &nextYear,
                     &periods);
  char text[32] = "Period ";
  // One-digit numbers get an extra blank to keep the width: 3 gives "Period  3" and 12 gives
  // "Period 12". Without a period number the bare word stays.
  if (number > 0) std::snprintf(text, sizeof text, "Period %s%d", number < 10 ? " " : "", number);
  PkMainTextSet(kPkMainText1, text);
  char from[16], to[16];
  PkDateText(start, from, true);
  PkDateText(end, to, true);
  PkMainTextSet(kPkMainText2, (std::string(from) + " to " + to).c_str());
  gnrl.Close();
  return 0;
}

int DesktopFillChar() {
  uint8_t colors[kColorSetSize];
  ScreenColorsGet(colors, kColorsReport);
  // A colour screen fills with the shaded block, a monochrome one with blanks.
  const bool colour = (colors[0] & 0x70) != 0 && (colors[0] & 0x70) != 0x70;
  const char fill = colour ? static_cast<char>(0xB0) : ' ';
  (void)fill;
  return 0;
}

// Returns the value just set, not the previous one, so a caller cannot use the result to restore
// an earlier hold.
int CompanyPeriodHold(int hold) { return g_periodHeld = hold; }

int CompanyPeriodHeld() { return g_periodHeld; }
