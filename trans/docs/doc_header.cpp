// The header page's field layouts: one shared by six kinds, one for the
// recurring invoice. Routines are attached by the page.
#include <cstdio>
#include <cstring>

#include "docs/doc_header.h"

namespace {

// The letter after \x01 must not be a hex digit (A to F), or the compiler would take it into the
// escape.
constexpr char kShipToChoices[] = "\x01Ship To,Remarks,None";
constexpr char kYesNo[] = "\x01Yes,No";

// One row of a layout in compact form; Entry expands it into the panel's field entry. choices is
// null except for fields with a fixed list.
struct Def {
  uint8_t number, row, column;
  const char* format;
  const char* choices;
};

// Row i must hold field i + 1, because DocHeaderLayout picks rows by index and derives help, flags
// and mode from that number. The recurring invoice takes the first 13 rows, and kinds 1 to 3 the
// first 25.
constexpr Def kShared[kDocHeaderFields] = {
    {1, 1, 17, "%-10sC", nullptr},  {2, 1, 33, "nnn", nullptr},      {3, 1, 49, "nn/nn/nn", nullptr},
    {4, 1, 64, "%-12s", nullptr},   {5, 2, 16, "%-10sC", nullptr},   {6, 3, 2, "%-40s", nullptr},
    {7, 4, 2, "%-40s", nullptr},    {8, 5, 2, "%-40s", nullptr},     {9, 6, 2, "%-40s", nullptr},
    {10, 7, 2, "%-15s", nullptr},   {11, 7, 18, "%-3sC", nullptr},   {12, 7, 22, "ccccc-cccc", nullptr},
    {13, 8, 2, "%-13s", nullptr},   {14, 8, 20, "%22sm", kShipToChoices}, {15, 1, 1, "%-10sm", kYesNo},
    {16, 2, 49, "%-5sC", nullptr},  {17, 2, 55, "%6.3f", nullptr},   {18, 3, 49, "%-5sC", nullptr},
    {19, 3, 55, "%-17s", nullptr},  {20, 4, 54, "nn/nn/nn", nullptr}, {21, 5, 54, "nn/nn/nn", nullptr},
    {22, 6, 47, "%-10sC", nullptr}, {23, 6, 64, "%-15s", nullptr},   {24, 7, 47, "%-10sC", nullptr},
    {25, 7, 64, "%-15s", nullptr},  {26, 8, 56, "%-5sC", nullptr},
};
// The same positions and formats as shared fields 22 to 25, renumbered to follow field 13. A
// change to one set usually belongs in the other.
constexpr Def kRecurringTail[4] = {
    {14, 6, 47, "%-10sC", nullptr}, {15, 6, 64, "%-15s", nullptr},
    {16, 7, 47, "%-10sC", nullptr}, {17, 7, 64, "%-15s", nullptr},
};

// Help ids of the shared layout by field group, per kind in the order
// order, receiving, purchase return, invoice, sales return, quote.
enum Group { kGNumber, kGDate, kGParty, kGAddress, kGShipTo, kGTax, kGTerms, kGDiscount, kGDue, kGYourRef,
             // The order of the names is the column order of kHelp, and kGroups, being last, gives
             // the column count.
             kGShipVia, kGOurRef, kGFob, kGSales, kGroups };
// The zeros stand under the salesperson group, which receivings and purchase returns never look up
// because their layouts end at field 25.
constexpr int16_t kHelp[6][kGroups] = {
    {796, 797, 798, 799, 800, 801, 802, 803, 804, 805, 806, 807, 808, 809},
    {810, 811, 812, 813, 814, 815, 816, 817, 818, 819, 820, 821, 822, 0},
    {824, 825, 826, 827, 828, 829, 830, 831, 832, 833, 834, 835, 836, 0},
    {768, 769, 770, 771, 772, 773, 774, 775, 776, 777, 778, 779, 780, 781},
    {782, 783, 784, 785, 786, 787, 788, 789, 790, 791, 792, 793, 794, 795},
    {1307, 1308, 1309, 1310, 1311, 1313, 1314, 1315, 1316, 1319, 1317, 1320, 1318, 781},
};

// Rows run one below the kind. The recurring invoice does not come here, as it has its own help
// ids.
int KindRow(int kind) {
  switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return 5;
  }
}

// Number and receipt share one id, and fields 6 to 13 fall through to the address id. For an
// invoice (kind 4), field 14 takes row 3, column 4, which is 772.
int16_t SharedHelp(int kind, int field) {
  const int16_t* h = kHelp[KindRow(kind)];
  switch (field) {
    case 1: case 2: return h[kGNumber];
    case 3: return h[kGDate];
    case 4: return 1;
    case 5: return h[kGParty];
    case 14: return h[kGShipTo];
    case 15: return kind == 2 ? 1219 : 1220;
    case 16: case 17: return h[kGTax];
    case 18: case 19: return h[kGTerms];
    case 20: return h[kGDiscount];
    case 21: return h[kGDue];
    case 22: return h[kGYourRef];
    case 23: return h[kGShipVia];
    case 24: return h[kGOurRef];
    case 25: return h[kGFob];
    case 26: return h[kGSales];
    default: return h[kGAddress];
  }
}

// The default serves fields 6 to 10, the name down to the city.
int16_t RecurringHelp(int field) {
  switch (field) {
    case 1: return 281;
    case 2: return 223;
    case 3: return 224;
    case 4: return 1;
    case 5: return 853;
    case 11: case 12: case 13: return 226;
    case 14: case 16: return 283;
    case 15: case 17: return 282;
    default: return 984;
  }
}

// 0x90 is 0x80 with 0x10 added, so the fields given 0x80 differ from the rest only in lacking
// 0x10. Field 24 joins them for kind 5 alone.
int16_t SharedFlags(int kind, int field) {
  if (field == 5 || field == 16 || field == 18 || field == 26) return 0;
  if (field == 1 || field == 2 || field == 23 || (field == 24 && kind == 5)) return 0x80;
  return 0x90;
}

// Field 15 is ship-via here, numbered 23 in the shared layout, and gets the same 0x80.
int16_t RecurringFlags(int field) {
  if (field == 5 || field == 18) return 0;
  if (field == 1 || field == 2 || field == 15) return 0x80;
  return 0x90;
}

FieldTableEntry Entry(const Def& d, int16_t help, int16_t flags, uint8_t mode) {
  FieldTableEntry e{};
  e.number = d.number;
  e.row = d.row;
  e.column = d.column;
  // Copied through "%s" so that the format's own percent signs are taken as plain text.
  std::snprintf(e.format, sizeof e.format, "%s", d.format);
  // Only the pointer is kept, so the choice text must outlive the entry, as the constants above
  // do.
  e.choices = d.choices;
  e.help = help;
  e.options = flags;
  e.mode = mode;
  return e;
}

}  // namespace

// The last field is not always the last one laid out: a quote's table runs to 26, yet Enter
// completes its header on 25.
int DocHeaderLastField(int kind) {
  if (kind == 7) return kRfFob;
  return kind == 4 || kind == 5 ? kHfSalesPerson : kHfFob;
}

// out needs room for the fields and the closing entry, up to 27 in all. The returned count leaves
// the closing entry out.
int DocHeaderLayout(int kind, FieldTableEntry* out) {
  int n = 0;
  if (kind == 7) {
    for (int i = 0; i < 13; ++i) {
      const int f = i + 1;
      out[n++] = Entry(kShared[i], RecurringHelp(f), RecurringFlags(f), f == 2 ? 1 : f == 3 || f == 4 ? 2 : 0);
    }
    for (const Def& d : kRecurringTail) out[n++] = Entry(d, RecurringHelp(d.number), RecurringFlags(d.number), 0);
  } else {
    // Purchase orders, receivings and purchase returns end after 25.
    const int last = kind >= 4 ? kDocHeaderFields : 25;
    for (int i = 0; i < last; ++i) {
      const int f = i + 1;
      uint8_t mode = f == 2 || f == 4 || f == 17 ? 1 : 0;
      // Field 15 keeps mode 0 for kinds 2 and 3 and gets mode 2 for the other kinds of this
      // layout.
      if (f == 15 && kind != 2 && kind != 3) mode = 2;
      out[n++] = Entry(kShared[i], SharedHelp(kind, f), SharedFlags(kind, f), mode);
    }
  }
  out[n] = FieldTableEntry{};
  return n;
}
