// The record converters of the in-place upgrades: by release and file, the
// old and new record lengths and how each new record is filled.
#include <algorithm>
#include <cstring>

#include "convert/convert_frame.h"
#include "convert/convert_prefs.h"
#include "convert/upgrade.h"
#include "core/datafiletable.h"
#include "panelkit/text.h"
#include "posting/openitems/oihelpers.h"
#include "records/user_record.h"

namespace {

// Turns the records of one data file from an older release's layout into the current one. The
// version code picks a column and the file number a row of a table, and the kind found there sets
// both the record lengths and the branch of Fill that builds the new record. UpgradeFileConvert
// makes that choice once per file and hands Fill to ConvertFrame as the callback for the records;
// the general file goes through its preference chain instead. User records of 8.0 and 9.0 also add
// their ids to a list shared by the whole run, which has to be cleared before a run and read after
// it.
enum class Kind {
  kNone,
  kAccount,
  // Three or four digits at the end of a kind are the older record's length and tell apart the
  // layouts one file had in different releases.
  kOpenItem106,
  kOpenItem122,
  kLedgerDetail,
  kLedgerHeader104,
  kLedgerHeader115,
  kAssetDetail,
  kAssetHeader,
  kCheckRegister,
  kCashDetail,
  kCashHeader475,
  kCashHeader476,
  kHistory140,
  kHistory156,
  kCustVend707,
  kCustVend718,
  kCustVend734,
  kCustVend770,
  kCustomer795,
  kRecurJournalHeader,
  kJournalHeader,
  kDocLine244,
  kDocLine260,
  kDocHeader1257,
  kDocHeader1292,
  kProduct626,
  kProduct652,
  kProduct667,
  kService,
  kSalesPerson,
  kTaxTable,
  kPrinterDetail,
  kUser8,
  kUser,
};

// Record lengths in bytes, before and after the conversion.
struct Lengths {
  int older;
  int newer;
};

// The older length also serves Fill as the byte count of its plain copies, so a wrong value here
// would cut a record short or read past it. The newer one is a lower bound that NewLength may
// raise.
Lengths LengthsOf(Kind k) {
  switch (k) {
    case Kind::kAccount: return {568, 569};
    case Kind::kOpenItem106: return {106, 123};
    case Kind::kOpenItem122: return {122, 123};
    case Kind::kLedgerDetail: return {64, 84};
    case Kind::kLedgerHeader104: return {104, 135};
    case Kind::kLedgerHeader115: return {115, 135};
    case Kind::kAssetDetail: return {67, 70};
    case Kind::kAssetHeader: return {65, 70};
    case Kind::kCheckRegister: return {116, 120};
    case Kind::kCashDetail: return {103, 112};
    case Kind::kCashHeader475: return {475, 525};
    case Kind::kCashHeader476: return {476, 525};
    case Kind::kHistory140: return {140, 157};
    case Kind::kHistory156: return {156, 157};
    case Kind::kCustVend707: return {707, 795};
    case Kind::kCustVend718: return {718, 795};
    case Kind::kCustVend734: return {734, 795};
    case Kind::kCustVend770: return {770, 795};
    case Kind::kCustomer795: return {795, 795};
    case Kind::kRecurJournalHeader: return {69, 74};
    case Kind::kJournalHeader: return {60, 79};
    case Kind::kDocLine244: return {244, 261};
    case Kind::kDocLine260: return {260, 261};
    case Kind::kDocHeader1257: return {1257, 1311};
    case Kind::kDocHeader1292: return {1292, 1311};
    case Kind::kProduct626: return {626, 668};
    case Kind::kProduct652: return {652, 668};
    case Kind::kProduct667: return {667, 668};
    case Kind::kService: return {195, 196};
    case Kind::kSalesPerson: return {531, 572};
    case Kind::kTaxTable: return {994, 995};
    case Kind::kPrinterDetail: return {106, 175};
    case Kind::kUser8: return {531, 531};
    case Kind::kUser: return {231, 531};
    case Kind::kNone: break;
  }
  return {0, 0};
}

// Releases by their place in the table below.
enum Release { k80, k100, k110, k120, k130, kReleases };

// 8.0 and 9.0 share a column. The result indexes FileKinds::kinds, so a caller must turn away -1
// first.
int ReleaseOf(int code) {
  switch (code) {
    case kUpgradeCode80:
    case kUpgradeCode90: return k80;
    case kUpgradeCode100: return k100;
    case kUpgradeCode110: return k110;
    case kUpgradeCode120: return k120;
    case kUpgradeCode130: return k130;
    default: return -1;
  }
}

// The kinds stand in the order of Release. kNone is the enum's zero value, so a cell left out at
// the end of a row would read as kNone.
struct FileKinds {
  int file;
  Kind kinds[kReleases];
};

constexpr Kind N = Kind::kNone;
// Columns are 8.0 and 9.0, 10.0, 11.0, 12.0, 13.0. A file named in a release's upgrade list needs
// a kind in that column: an N makes UpgradeFileConvert return -1, which ends the run and rolls it
// back. The general file is the exception and has no row.
const FileKinds kTable[] = {
    {kAcctFile, {Kind::kAccount, Kind::kAccount, Kind::kAccount, Kind::kAccount, Kind::kAccount}},
    {kOIFilePayables, {Kind::kOpenItem106, Kind::kOpenItem106, Kind::kOpenItem122, N, N}},
    {kOIFileReceivables, {Kind::kOpenItem106, Kind::kOpenItem106, Kind::kOpenItem122, N, N}},
    {kPayLineFile, {Kind::kLedgerDetail, Kind::kLedgerDetail, Kind::kLedgerDetail, Kind::kLedgerDetail, N}},
    {kRecLineFile, {Kind::kLedgerDetail, Kind::kLedgerDetail, Kind::kLedgerDetail, Kind::kLedgerDetail, N}},
    {kRecurGLLineFile, {Kind::kLedgerDetail, Kind::kLedgerDetail, Kind::kLedgerDetail, Kind::kLedgerDetail, N}},
    {kGLLineFile, {Kind::kLedgerDetail, Kind::kLedgerDetail, Kind::kLedgerDetail, Kind::kLedgerDetail, N}},
    {kPayHeaderFile,
     {Kind::kLedgerHeader104, Kind::kLedgerHeader104, Kind::kLedgerHeader104, Kind::kLedgerHeader115, N}},
    {kRecHeaderFile,
     {Kind::kLedgerHeader104, Kind::kLedgerHeader104, Kind::kLedgerHeader104, Kind::kLedgerHeader115, N}},
    {kAssemblyLineFile, {Kind::kAssetDetail, Kind::kAssetDetail, Kind::kAssetDetail, Kind::kAssetDetail, N}},
    {kAssemblyHeaderFile, {Kind::kAssetHeader, Kind::kAssetHeader, Kind::kAssetHeader, Kind::kAssetHeader, N}},
    {kCheckRegFile,
     {Kind::kCheckRegister, Kind::kCheckRegister, Kind::kCheckRegister, Kind::kCheckRegister, N}},
    {kRecurCashLineFile, {Kind::kCashDetail, Kind::kCashDetail, Kind::kCashDetail, Kind::kCashDetail, N}},
    {kCashLineFile, {Kind::kCashDetail, Kind::kCashDetail, Kind::kCashDetail, Kind::kCashDetail, N}},
    {kRecurCashHeaderFile, {N, Kind::kCashHeader475, Kind::kCashHeader476, Kind::kCashHeader476, N}},
    {kCashHeaderFile,
     {Kind::kCashHeader475, Kind::kCashHeader475, Kind::kCashHeader476, Kind::kCashHeader476, N}},
    {kCustHistoryFile, {Kind::kHistory140, Kind::kHistory140, Kind::kHistory156, N, N}},
    {kVendHistoryFile, {Kind::kHistory140, Kind::kHistory140, Kind::kHistory156, N, N}},
    {kCustomerFile,
     {Kind::kCustVend707, Kind::kCustVend718, Kind::kCustVend734, Kind::kCustVend770, Kind::kCustomer795}},
    {kVendorFile, {Kind::kCustVend707, Kind::kCustVend718, Kind::kCustVend734, Kind::kCustVend770, N}},
    {kRecurGLHeaderFile,
     {Kind::kRecurJournalHeader, Kind::kRecurJournalHeader, Kind::kRecurJournalHeader, Kind::kRecurJournalHeader, N}},
    {kGLHeaderFile,
     {Kind::kJournalHeader, Kind::kJournalHeader, Kind::kJournalHeader, Kind::kJournalHeader, N}},
    {kDocInvoiceLineFile, {Kind::kDocLine244, Kind::kDocLine244, Kind::kDocLine244, Kind::kDocLine260, N}},
    {kDocRecurringLineFile, {Kind::kDocLine244, Kind::kDocLine244, Kind::kDocLine244, Kind::kDocLine260, N}},
    {kDocOrderLineFile, {Kind::kDocLine244, Kind::kDocLine244, Kind::kDocLine244, Kind::kDocLine260, N}},
    {kDocReceivingLineFile, {Kind::kDocLine244, Kind::kDocLine244, Kind::kDocLine244, Kind::kDocLine260, N}},
    {kDocInvoiceHeaderFile,
     {Kind::kDocHeader1257, Kind::kDocHeader1257, Kind::kDocHeader1257, Kind::kDocHeader1292, N}},
    {kDocRecurringHeaderFile,
     {Kind::kDocHeader1257, Kind::kDocHeader1257, Kind::kDocHeader1257, Kind::kDocHeader1292, N}},
    {kDocOrderHeaderFile,
     {Kind::kDocHeader1257, Kind::kDocHeader1257, Kind::kDocHeader1257, Kind::kDocHeader1292, N}},
    {kDocReceivingHeaderFile,
     {Kind::kDocHeader1257, Kind::kDocHeader1257, Kind::kDocHeader1257, Kind::kDocHeader1292, N}},
    {kProductFile, {Kind::kProduct626, Kind::kProduct652, Kind::kProduct652, Kind::kProduct667, Kind::kProduct667}},
    {kServiceFile, {Kind::kService, Kind::kService, Kind::kService, Kind::kService, Kind::kService}},
    {kSalesPersonFile, {Kind::kSalesPerson, Kind::kSalesPerson, Kind::kSalesPerson, N, N}},
    {kTaxFile, {Kind::kTaxTable, Kind::kTaxTable, Kind::kTaxTable, N, N}},
    {kProductHistoryFile, {Kind::kPrinterDetail, N, N, N, N}},
    {kUserFile, {Kind::kUser8, Kind::kUser, Kind::kUser, Kind::kUser, Kind::kUser}},
};

// The release must be a valid column; it is not checked here. A file without a row gives kNone,
// the same as an N cell.
Kind KindOf(int release, int file) {
  for (const FileKinds& f : kTable)
    if (f.file == file) return f.kinds[release];
  return Kind::kNone;
}

// ---- Moves between the old record (o) and the new one (r) ----------------------

char* At(uint8_t* r, int at) { return reinterpret_cast<char*>(r + at); }
const char* At(const uint8_t* o, int at) { return reinterpret_cast<const char*>(o + at); }

// A raw copy at fixed offsets with no bounds check; the two ranges must not overlap.
void Bytes(uint8_t* r, int to, const uint8_t* o, int from, int count) {
  std::memcpy(r + to, o + from, static_cast<size_t>(count));
}
void Text(uint8_t* r, int to, int toWidth, const uint8_t* o, int from, int fromWidth) {
  ConvertText(At(r, to), static_cast<size_t>(toWidth), At(o, from), static_cast<size_t>(fromWidth));
}
// A text blank-padded to the field's width less its NUL.
void Padded(uint8_t* r, int to, int toWidth, const uint8_t* o, int from, int fromWidth) {
  // The detour through a local copy lets source and target be the same field, as CustVendCopy
  // needs.
  char copy[64] = {};
  ConvertText(copy, sizeof copy, At(o, from), static_cast<size_t>(fromWidth));
  ConvertCode(At(r, to), static_cast<size_t>(toWidth), copy, sizeof copy);
}
// A transaction number of up to 6 bytes right-justified in 10 characters:
// the field grows from 6 to 11 bytes.
void Widened(uint8_t* r, int to, const uint8_t* o, int from) {
  // All 11 bytes are written, the closing NUL included: "1234" becomes six blanks and 1234. The
  // five bytes gained are why later fields sit five further on in the layouts that use this.
  char text[11] = {};
  ConvertText(text, sizeof text, At(o, from), 6);
  PkTextRightJustify(text, 10);
  std::memcpy(r + to, text, sizeof text);
}

// The open item of the first 106 bytes of an older one (history records
// carry the same).
void OpenItem106(uint8_t* r, const uint8_t* o, int detailFile) {
  // Bytes 106 to 121 are new to this layout and are made up from byte 40: 'O' gives the mark 'P'
  // and repeats the text at 11, anything else gives 'N' and four zero bytes. The 122-byte layout
  // has them already, so OpenItem122 copies them.
  Bytes(r, 0, o, 0, 106);
  if (o[40] == 'O') {
    r[117] = 'P';
    Text(r, 106, 11, o, 11, 11);
  } else {
    r[117] = 'N';
    std::memset(r + 118, 0, 4);
  }
  // Byte 122 is in neither older layout; it is worked out from the detail file and the item's byte
  // 41.
  r[122] = static_cast<uint8_t>(OpenItemPrecedence(detailFile, static_cast<char>(o[41])));
}
void OpenItem122(uint8_t* r, const uint8_t* o, int detailFile) {
  Bytes(r, 0, o, 0, 122);
  r[122] = static_cast<uint8_t>(OpenItemPrecedence(detailFile, static_cast<char>(o[41])));
}

// Fills the part common to both cash headers. The transaction number grows by 5 bytes and the text
// at 55 by 17, so what follows moves by 22: old 118 lands at 140, and old 475 would land at 497,
// the byte each caller sets itself.
void CashHeader(uint8_t* r, const uint8_t* o) {
  Text(r, 0, 7, o, 0, 7);
  Widened(r, 7, o, 7);
  Text(r, 18, 11, o, 13, 11);
  Padded(r, 29, 9, o, 24, 9);
  Text(r, 38, 11, o, 33, 11);
  Text(r, 49, 11, o, 44, 11);
  Padded(r, 60, 41, o, 55, 24);
  Bytes(r, 101, o, 79, 7);
  Bytes(r, 108, o, 86, 32);
  Bytes(r, 140, o, 118, 357);
}

// The length differs by release but the offsets don't, so one prefix copy serves four layouts.
// Byte 734 and the text at 746 must be set after it, since the 770-byte layout reaches both and
// would overwrite them.
void CustVendCopy(uint8_t* r, const uint8_t* o, int olderLength) {
  Bytes(r, 0, o, 0, olderLength);
  r[734] = 'A';
  Padded(r, 746, 41, r, 746, 41);
}

// Rights are kept in their stored form: 'N' as the per-character routine
// stores it.
uint8_t StoredNo() { return PkCharToStored('N'); }

// Which older right each new right of the 10.0 to 13.0 records takes.
struct Derived {
  // An index into the older record's rights, which start at its byte 30.
  int from;
  // A 0 marks an unused place and is skipped, so right 0 can't be a target.
  int to[3];
};
const Derived kDerivedRights[] = {
    {15, {203, 204, 225}}, {16, {205, 206, 226}}, {17, {207, 208, 227}}, {158, {209, 210, 0}},
    {18, {211, 212, 228}}, {19, {213, 214, 229}}, {20, {215, 216, 0}},   {27, {217, 218, 0}},
    {28, {219, 220, 0}},   {22, {221, 222, 0}},   {21, {223, 224, 0}},
};

// The older 231 bytes are the id, 15 bytes kept as they are, 200 rights from byte 30 and the
// warehouse limit at 230. The rights are copied whole first and then corrected in place.
void User(uint8_t* r, const uint8_t* o) {
  auto& u = ConvertNew<UserRec>(r);
  Text(r, 0, kUserIdSize, o, 0, kUserIdSize);
  Bytes(r, 15, o, 15, 15);
  Bytes(r, 30, o, 30, 200);
  u.warehouseLimit = static_cast<char>(o[230]);
  // Rights the older record did not hold, and those whose meaning changed,
  // start refused.
  for (int i = 187; i <= 202; ++i) u.rights[i] = static_cast<char>(StoredNo());
  for (int i = 200; i < kUserRightCount; ++i) u.rights[i] = static_cast<char>(StoredNo());
  // Must come after the refusals, which cover these targets too. The value is taken from the older
  // record: its right 15, at byte 45, sets new rights 203, 204 and 225.
  for (const Derived& d : kDerivedRights)
    for (int to : d.to)
      if (to) u.rights[to] = static_cast<char>(o[30 + d.from]);
}

// 8.0 and 9.0 records carry no rights that can be trusted: every one is
// refused, and the user is named to the supervisor.
void User8(uint8_t* r, const uint8_t* o) {
  auto& u = ConvertNew<UserRec>(r);
  Text(r, 0, kUserIdSize, o, 0, kUserIdSize);
  Bytes(r, 15, o, 15, 15);
  // The stored form of 'N' is put in each byte, the same form User writes for a refused right.
  std::memset(u.rights, StoredNo(), sizeof u.rights);
  u.warehouseLimit = 'N';
}

// Ids of the users reset so far, each followed by a newline, on which the notice splits them.
std::string gRightsReset;

// Builds one new record from one older one, both given as raw bytes. Bytes that a branch doesn't
// name stay as ConvertFrame handed them over. The account is used by the 707-byte customers and
// vendors alone.
int Fill(Kind k, int file, const uint8_t* o, uint8_t* r, const char* account) {
  // History records hold open items but have file numbers of their own, so the precedence is
  // looked up under the matching open-item file: payables for vendors, receivables otherwise.
  const int customers = file == kVendorFile || file == kVendHistoryFile ? kOIFilePayables : kOIFileReceivables;
  switch (k) {
    case Kind::kAccount: Bytes(r, 0, o, 0, 568); r[568] = 'A'; break;
    case Kind::kOpenItem106: OpenItem106(r, o, file); break;
    case Kind::kOpenItem122: OpenItem122(r, o, file); break;
    // What follows the transaction number moves up five bytes, old 13 to 18 and old 60 to 65. The
    // older data ends at byte 69 of the new 84.
    case Kind::kLedgerDetail:
      Text(r, 0, 7, o, 0, 7);
      Widened(r, 7, o, 7);
      Bytes(r, 18, o, 13, 2);
      Text(r, 20, 11, o, 15, 11);
      Text(r, 31, 25, o, 26, 25);
      r[56] = o[51];
      Bytes(r, 57, o, 52, 8);
      Bytes(r, 65, o, 60, 4);
      break;
    // One branch does for both lengths, as the copy takes whatever follows the 6-byte number: 98
    // bytes of the 104, 109 of the 115.
    case Kind::kLedgerHeader104:
    case Kind::kLedgerHeader115:
      Widened(r, 0, o, 0);
      Bytes(r, 11, o, 6, LengthsOf(k).older - 6);
      break;
    case Kind::kAssetDetail:
      Widened(r, 0, o, 0);
      Bytes(r, 11, o, 6, 2);
      Text(r, 13, 15, o, 8, 15);
      r[28] = o[23];
      r[29] = o[24];
      Bytes(r, 30, o, 25, 40);
      break;
    // The same shift by five runs to the end, and 65 older bytes fill 70.
    case Kind::kAssetHeader:
      Widened(r, 0, o, 0);
      Text(r, 11, 15, o, 6, 15);
      Text(r, 26, 11, o, 21, 11);
      Bytes(r, 37, o, 32, 12);
      r[49] = o[44];
      r[50] = o[45];
      Bytes(r, 51, o, 46, 16);
      Bytes(r, 67, o, 62, 3);
      break;
    // No field moves here: the reference at 20 had room enough, so it is realigned in place. Bytes
    // 118 and 119 lie past the older 116 and get fixed starting values.
    case Kind::kCheckRegister: {
      Text(r, 0, 11, o, 0, 11);
      Text(r, 35, 11, o, 35, 11);
      Text(r, 46, 41, o, 46, 41);
      Text(r, 87, 11, o, 87, 11);
      Padded(r, 11, 9, o, 11, 9);
      char reference[16] = {};
      ConvertText(reference, sizeof reference, At(o, 20), 15);
      // Only a reference shorter than 10 characters is moved right, to line up with the widened
      // transaction numbers; a longer one keeps its form.
      if (std::strlen(reference) < 10) PkTextRightJustify(reference, 10);
      std::memcpy(r + 20, reference, 15);
      Bytes(r, 98, o, 98, 5);
      Bytes(r, 106, o, 106, 8);
      r[118] = 'N';
      r[119] = 'Y';
      break;
    }
    // Again five bytes further on from old 13; the last 28 bytes end at 108 of 112.
    case Kind::kCashDetail:
      Text(r, 0, 7, o, 0, 7);
      Widened(r, 7, o, 7);
      Bytes(r, 18, o, 13, 2);
      Text(r, 20, 25, o, 15, 25);
      Text(r, 45, 11, o, 40, 11);
      Text(r, 56, 11, o, 51, 11);
      Text(r, 67, 11, o, 62, 11);
      r[78] = o[73];
      r[79] = o[74];
      Bytes(r, 80, o, 75, 28);
      break;
    // The 475-byte header ends just before this byte and gets 'K'; the 476-byte one brings its own
    // value in its last byte.
    case Kind::kCashHeader475: CashHeader(r, o); r[497] = 'K'; break;
    case Kind::kCashHeader476: CashHeader(r, o); r[497] = o[475]; break;
    // An open item followed by 34 bytes of history. The item grows from 106 to 123 bytes, so the
    // rest moves by 17 and ends at 157.
    case Kind::kHistory140:
      OpenItem106(r, o, customers);
      Text(r, 123, 7, o, 106, 7);
      Text(r, 130, 11, o, 113, 11);
      Bytes(r, 141, o, 124, 16);
      break;
    // Here the item grows by one byte only, so the history part moves from 122 to 123.
    case Kind::kHistory156:
      OpenItem122(r, o, customers);
      Text(r, 123, 7, o, 122, 7);
      Text(r, 130, 11, o, 129, 11);
      Bytes(r, 141, o, 140, 16);
      break;
    case Kind::kCustVend707:
      CustVendCopy(r, o, 707);
      // Bytes 707 to 717 are the 11 by which the 718-byte layout is longer; that layout brings its
      // own account with the copy.
      std::memcpy(r + 707, account, 11);
      break;
    case Kind::kCustVend718:
    case Kind::kCustVend734:
    case Kind::kCustVend770: CustVendCopy(r, o, LengthsOf(k).older); break;
    // Length and offsets are already current; only byte 734 is set anew.
    case Kind::kCustomer795: Bytes(r, 0, o, 0, 795); r[734] = 'A'; break;
    case Kind::kRecurJournalHeader:
      Text(r, 0, 7, o, 0, 7);
      Widened(r, 7, o, 7);
      Text(r, 18, 7, o, 13, 7);
      Text(r, 25, 11, o, 20, 11);
      Text(r, 36, 11, o, 31, 11);
      Bytes(r, 47, o, 42, 3);
      Bytes(r, 50, o, 45, 24);
      break;
    case Kind::kJournalHeader:
      Text(r, 0, 7, o, 0, 7);
      Widened(r, 7, o, 7);
      Bytes(r, 18, o, 13, 4);
      Text(r, 22, 27, o, 17, 27);
      Bytes(r, 49, o, 44, 3);
      Bytes(r, 52, o, 47, 12);
      break;
    // Byte 1273 lies past this layout but inside the 1292-byte one, which therefore needs no more
    // than the plain copy further down.
    case Kind::kDocHeader1257:
      Bytes(r, 0, o, 0, 1257);
      Padded(r, 159, 9, o, 159, 9);
      r[1273] = 'Y';
      break;
    // Byte 667 is the last of the new record and lies past even the longest older layout, so the
    // copy never touches it.
    case Kind::kProduct626:
    case Kind::kProduct652:
    case Kind::kProduct667: Bytes(r, 0, o, 0, LengthsOf(k).older); r[667] = 'A'; break;
    case Kind::kService: Bytes(r, 0, o, 0, 195); r[195] = 'A'; break;
    case Kind::kTaxTable: Bytes(r, 0, o, 0, 994); r[994] = 'N'; break;
    case Kind::kUser8: {
      User8(r, o);
      const auto& u = ConvertNew<UserRec>(r);
      // strnlen stops at the field's width, so an id that fills it without a NUL is still read
      // correctly.
      gRightsReset += std::string(u.userId, strnlen(u.userId, kUserIdSize));
      gRightsReset += '\n';
      break;
    }
    case Kind::kUser: User(r, o); break;
    // These layouts only grew at the end: the older record becomes the start of the new one.
    case Kind::kDocLine244:
    case Kind::kDocLine260:
    case Kind::kDocHeader1292:
    case Kind::kSalesPerson:
    case Kind::kPrinterDetail: Bytes(r, 0, o, 0, LengthsOf(k).older); break;
    case Kind::kNone: return -1;
  }
  return 0;
}

// The new record is as long as the file's current records; the assembly
// lines carry two bytes more than their older conversion wrote.
int NewLength(Kind kind, int file) {
  // The larger of the two, so a record is never shorter than its data file expects, nor too short
  // for what Fill writes.
  return std::max(LengthsOf(kind).newer, static_cast<int>(kDataFiles[file].recordLength));
}

}  // namespace

// Every refusal comes before the first record is touched: -1 for an unknown release or a file
// without a kind, or the failing status of the account lookup.
int UpgradeFileConvert(int versionCode, int fileNumber, int16_t newHandle, int16_t oldHandle) {
  const int release = ReleaseOf(versionCode);
  if (release < 0) return -1;
  // Has to come before the kind lookup, which would find no row for the general file and give -1.
  // Only the new handle is passed, as the work copy already holds all the old records.
  if (fileNumber == kFileGnrl) return ConvertPrefsChain(newHandle, UpgradePrefRelease(versionCode));
  const Kind kind = KindOf(release, fileNumber);
  if (kind == Kind::kNone) return -1;
  // The control account of customers and vendors that had none: the
  // interface account of the already upgraded general file.
  char account[11] = {};
  // Looked up once per file, and only for 8.0 and 9.0; the callback then puts the same account in
  // each record.
  if (kind == Kind::kCustVend707)
    if (int status = ConvertControlAccount(fileNumber, account)) return status;
  return ConvertFrame(newHandle, oldHandle, NewLength(kind, fileNumber),
                      [&](const uint8_t* older, uint8_t* record, ConvertRecord*) {
                        return Fill(kind, fileNumber, older, record, account);
                      });
}

// Opens no file. For a 10.0 ledger detail file it gives 64 and at least 84. The general file has
// no kind, so it gets zeros and -1 like an unlisted one.
int UpgradeRecordLengths(int versionCode, int fileNumber, int* older, int* newer) {
  const int release = ReleaseOf(versionCode);
  const Kind kind = release < 0 ? Kind::kNone : KindOf(release, fileNumber);
  *older = LengthsOf(kind).older;
  *newer = kind == Kind::kNone ? 0 : NewLength(kind, fileNumber);
  return *newer > 0 ? 0 : -1;
}

std::string UpgradeRightsResetUsers() { return gRightsReset; }
// UpgradeRun calls this before it starts and after a failure; without it, users of an earlier run
// would be named again.
void UpgradeRightsResetClear() { gRightsReset.clear(); }
