// The preference records of ZORGNRL from older releases.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "convert/aftercommit.h"
#include "convert/convert.h"
#include "convert/convert_frame.h"
#include "convert/convert_layoutrecs.h"
#include "convert/convert_prefs.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filesversion.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/statuswin.h"
#include "core/syspref.h"
#include "lookups/lookupprefs.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "records/company_record.h"
#include "records/companypref_record.h"
#include "records/defaultspref_record.h"
#include "records/dialerpref_record.h"
#include "records/formatpref_record.h"
#include "records/interfacepref_record.h"
#include "records/lookuppref_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/schedulepref_record.h"
#include "records/setuppref_record.h"
#include "records/statementspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the record of key into length bytes: the first bytes of a longer
// record, zeros past the end of a shorter one. The stored length into
// *stored.
int Read(int16_t handle, const char* key, uint8_t* record, int length, int32_t* stored = nullptr) {
  // The buffer is cleared before the read, so a record shorter than length leaves zeros behind its
  // last byte and a failed read does not hand back old contents of the buffer.
  std::memset(record, 0, static_cast<size_t>(length));
  uint8_t keyBuffer[nx::kMaxKeyLength + 1] = {};
  std::memcpy(keyBuffer, key, kPrefKeySize);
  NxSetDefaults(handle, 0, -1);
  int status = NxRead(nx::kOpGetEqual, handle, keyBuffer, record, length);
  // A record longer than the buffer counts as found: its first length bytes are in the buffer, and
  // NxLastLength below gives its length to callers that pass stored.
  if (status == nx::kDataBufferLength) status = 0;
  if (stored) *stored = status == 0 ? NxLastLength(handle) : 0;
  return status;
}

// Hands the status back after showing a failure, so a caller can report and return in one
// expression. A status of 0 shows nothing.
int Reported(int status, int operation) {
  if (status != 0) MsgDbError(status, 0, operation, kFileGnrl, 0);
  return status;
}

// Both ends are filled: from 429 to 468 is 40 bytes.
void Set(uint8_t* record, int from, int to, char c) { std::memset(record + from, c, static_cast<size_t>(to - from + 1)); }
// The 16 bytes are cleared first so that nothing of a longer earlier name stays behind the new
// one. A name may have at most 15 characters if a closing zero is to remain.
void Name(uint8_t* record, int at, const char* name) {
  std::memset(record + at, 0, 16);
  std::memcpy(record + at, name, std::strlen(name));
}

using Rule = std::function<void(const uint8_t* older, uint8_t* record)>;
// Runs after the rule, or on a record kept as it was, with the record as
// it now stands.
using After = std::function<void(const uint8_t* record)>;

// Different lengths mean a change of layout, equal ones an edit in place. Convert relies on this
// difference to tell whether a record has been converted already.
struct Step {
  int16_t handle;
  const char* key;
  int readLength;
  int writtenLength;
  bool report = false;  // failures reported on file 29
};

// One in-place converter: the older record read with its length, the new
// one built by the rule (from a copy of the older one when the lengths are
// the same, else from its key and zeros) and updated with the new length.
int Convert(const Step& s, const Rule& rule, const After& after = nullptr) {
  // The read asks for the larger of the two lengths, so that a record already in the new layout
  // arrives whole and can be passed to after.
  const int size = std::max(s.readLength, s.writtenLength);
  Bytes older(static_cast<size_t>(size)), record(static_cast<size_t>(s.writtenLength), 0);
  int32_t stored = 0;
  int status = Read(s.handle, s.key, older.data(), size, &stored);
  if (status != 0) return s.report ? Reported(status, nx::kOpGetEqual) : status;
  // A record at least as long as the new layout is taken as converted and left alone, which makes
  // a second run harmless to it. With equal lengths there is no such sign: the rule runs again
  // each time and must give the same result when repeated.
  if (s.readLength != s.writtenLength && stored >= s.writtenLength) {
    if (after) after(older.data());
    return 0;
  }
  // A stored record may be longer than readLength and still shorter than the new one. Its extra
  // bytes are cleared so the rule sees zeros past the older layout.
  std::fill(older.begin() + s.readLength, older.end(), 0);
  if (s.readLength == s.writtenLength)
    std::memcpy(record.data(), older.data(), record.size());
  else
    std::memcpy(record.data(), s.key, kPrefKeySize);
  // When the lengths differ, the rule finds just the key and zeros in its target, so a byte it
  // does not set is stored as 0.
  rule(older.data(), record.data());
  // The update has no key of its own and works on the record that Read found. Nothing may move the
  // position of this handle between the two calls.
  status = NxWrite(nx::kOpUpdate, s.handle, nullptr, record.data(), s.writtenLength);
  if (status != 0) return s.report ? Reported(status, nx::kOpUpdate) : status;
  if (after) after(record.data());
  return 0;
}

// ---- Form files ----------------------------------------------------------------

// Copies the form files of the slots from the base folder into the company
// folder once the records are committed; each that cannot be copied is shown
// and the rest go on. A form the company has already is its own: kept.
void FormFilesCopy(const uint8_t* format, std::initializer_list<int> slots) {
  // The file names come from the format record passed in, so it must already hold the names of
  // these slots. A slot without a usable name or path gets its notice queued and the loop goes on
  // with the next.
  for (int slot : slots) {
    char name[kFormPathSize] = {};
    char target[kFormPathSize] = {};
    if (FormFileName(slot, name, format) != 0 || !FormFilePathOf(name, target, sizeof target)) {
      AfterTransaction([] { MsgShow(kMsgFormFileNotCopied, -1); });
      continue;
    }
    const std::string source = (std::filesystem::path(BasePath()) / name).string();
    // The lambda runs after this function has returned, so it takes both paths as strings of its
    // own and not as pointers into name and target.
    AfterCommit([source, form = std::string(target)] {
      // PkFileExists gives 0 for a file that is there. The test waits until the commit so that it
      // sees the folder as it is at the moment of copying.
      if (PkFileExists(form.c_str()) == 0) return;
      // The copy is written aside and renamed in whole: a failed one leaves no file.
      if (PkFileCopy(form.c_str(), source.c_str()) != 0) MsgShow(kMsgFormFileNotCopied, -1);
    });
  }
}

inline constexpr int kFormSlotReceipt = 16;
inline constexpr int kFormSlotCheck = 17;
inline constexpr int kFormSlotQuote = 18;
// A name takes 16 bytes and the first one follows the 16-byte key, so slot n lies at 16 + 16 * n:
// slot 17 is at 16 + 272 = 288.
inline constexpr int kFormNameAt[] = {272, 288, 304};  // slots 16, 17, 18

// ---- Defaults --------------------------------------------------------------------

inline constexpr int kDefaultsCustomer = offsetof(DefaultsPref, customer);
inline constexpr int kDefaultsVendor = offsetof(DefaultsPref, vendor);
inline constexpr int kDefaultsProduct = offsetof(DefaultsPref, product);
inline constexpr int kCheckNameWidth = 41;

// Has to run after the blocks are copied in, as the copies would overwrite the flags.
void DefaultsActive(uint8_t* r) {
  r[kDefaultsCustomer + offsetof(TagCustVend, activeFlag)] = kItemActive;
  r[kDefaultsVendor + offsetof(TagCustVend, activeFlag)] = kItemActive;
  r[kDefaultsProduct + offsetof(TagProduct, activeFlag)] = kItemActive;
}

// The check name blank-padded to its 41 characters, as the screens key it.
void CheckNamePad(uint8_t* custVend) {
  uint8_t* name = custVend + offsetof(TagCustVend, checkName);
  // Filling starts at the closing zero and runs to the end of the field: a name of 5 characters
  // gets blanks at 5 to 40 and no zero remains. A name that fills the field is left unchanged.
  for (size_t i = strnlen(reinterpret_cast<const char*>(name), kCheckNameWidth); i < kCheckNameWidth; ++i)
    name[i] = ' ';
}

// The lengths of the three blocks in an older record, where they follow the key without gaps. pad
// asks for blank-padded check names.
struct DefaultsBlocks {
  int customer, vendor, product;
  bool pad;
};

// Moves the three blocks from their packed places to the offsets of DefaultsPref. With lengths
// 707, 707 and 626, the vendor is read at 16 + 707 = 723 and the product at 16 + 1414 = 1430. What
// a block has gained since stays zero, except for the active flags and the padding set afterwards.
// The lengths are captured by value because the rule outlives the argument.
Rule DefaultsRule(const DefaultsBlocks& b) {
  return [b](const uint8_t* o, uint8_t* r) {
    std::memcpy(r + kDefaultsCustomer, o + kPrefKeySize, static_cast<size_t>(b.customer));
    std::memcpy(r + kDefaultsVendor, o + kPrefKeySize + b.customer, static_cast<size_t>(b.vendor));
    std::memcpy(r + kDefaultsProduct, o + kPrefKeySize + b.customer + b.vendor, static_cast<size_t>(b.product));
    DefaultsActive(r);
    if (b.pad) {
      CheckNamePad(r + kDefaultsCustomer);
      CheckNamePad(r + kDefaultsVendor);
    }
  };
}

// The product defaults of the second older layout: fractions of 0 count as
// 1, and the stock levels and dates start over.
void ProductDefaultsSecond(uint8_t* r) {
  // Works on the product block already copied into the new record, so it has to follow that copy.
  auto* p = reinterpret_cast<TagProduct*>(r + kDefaultsProduct);
  if (p->buyFraction == 0) p->buyFraction = 1;
  if (p->sellFraction == 0) p->sellFraction = 1;
  p->minimumStock = p->reorderLevel = p->lastSaleDate = p->lastPurchaseDate = 0;
}

// Deletes the older record the last read found and inserts the new one.
int Replace(int16_t handle, const char* key, Bytes& older, Bytes& record, bool olderThere) {
  // The delete works on the record found by the last read, so no other read may come between. It
  // goes first because the new record carries the same key.
  if (olderThere) {
    if (int status = NxWrite(nx::kOpDelete, handle, nullptr, older.data(), 0)) return Reported(status, nx::kOpDelete);
  }
  // The key is written here for both cases, over whatever a rule may have left there, so the rules
  // used with Rebuild need not set it.
  std::memcpy(record.data(), key, kPrefKeySize);
  return Reported(NxWrite(nx::kOpInsert, handle, nullptr, record.data(), static_cast<int32_t>(record.size())),
                  nx::kOpInsert);
}

// A second-layout record rebuilt under its key: read with readLength
// (missing: allowed when missingGivesEmpty), kept when already at the new
// length, else the older one deleted and the new one inserted.
int Rebuild(int16_t handle, const char* key, int readLength, int writtenLength, bool missingGivesEmpty,
            const Rule& rule) {
  const int size = std::max(readLength, writtenLength);
  Bytes older(static_cast<size_t>(size)), record(static_cast<size_t>(writtenLength), 0);
  int32_t stored = 0;
  int status = Read(handle, key, older.data(), size, &stored);
  // Just kKeyNotFound can count as missing, and just where the caller allows it. Other failures
  // are reported and end the rebuild with nothing deleted.
  const bool missing = status == nx::kKeyNotFound && missingGivesEmpty;
  if (status != 0 && !missing) return Reported(status, nx::kOpGetEqual);
  if (!missing) {
    if (stored >= writtenLength) return 0;
    std::fill(older.begin() + readLength, older.end(), 0);
    rule(older.data(), record.data());
  }
  // For a missing record the rule has not run, so what is inserted is the key followed by zeros.
  return Replace(handle, key, older, record, !missing);
}

// Call it after the older bytes are in place: the copies in ConvertSystemOf fill 16 to 328, and
// 326 to 328 are set anew here.
void SystemTail(uint8_t* r) {
  r[326] = r[327] = r[328] = 'N';
  r[329] = 'Y';
  r[330] = r[331] = 'N';
  Set(r, 429, 468, 'N');
}

}  // namespace

// ---- Chain converters --------------------------------------------------------------

int ConvertLookUps8(int16_t handle) {
  // The older record is the key and three groups of 14 bytes: 16 + 3 * 14 = 58. The groups move to
  // places 20 bytes apart, at 16, 36 and 56, and the bytes between them, such as 30 to 35, keep
  // the values of LookupPrefsInit, apart from byte 32. The initial values must therefore go in
  // first.
  return Convert({handle, kPrefKeyLookUps, 58, kLookupPrefsSize}, [](const uint8_t* o, uint8_t* r) {
    LookupPrefsInit(reinterpret_cast<char*>(r));
    std::memcpy(r + 16, o + 16, 14);
    std::memcpy(r + 36, o + 30, 14);
    std::memcpy(r + 56, o + 44, 14);
    r[32] = 'C';
  });
}

// The lengths are equal, so the record is kept apart from byte 32. ConvertLookUps8 sets the same
// byte itself.
int ConvertLookUpsFlag(int16_t handle) {
  return Convert({handle, kPrefKeyLookUps, kLookupPrefsSize, kLookupPrefsSize},
                 [](const uint8_t*, uint8_t* r) { r[32] = 'C'; });
}

// An unknown release gives -1 before a record is read. For the others the block lengths also fix
// the read length: kPrefRelease8 gives 16 + 707 + 707 + 626 = 2056.
int ConvertDefaultsOf(int16_t handle, int release) {
  DefaultsBlocks b{};
  switch (release) {
    case kPrefRelease8:
    case kPrefRelease9: b = {707, 707, 626, true}; break;
    case kPrefRelease10: b = {718, 718, 652, true}; break;
    case kPrefRelease11: b = {734, 734, 652, true}; break;
    case kPrefRelease12: b = {770, 770, 668, true}; break;
    case kPrefRelease13: b = {795, 795, 667, false}; break;
    default: return -1;
  }
  return Convert({handle, kPrefKeyDefaults, kPrefKeySize + b.customer + b.vendor + b.product, kDefaultsPrefSize},
                 DefaultsRule(b));
}

int ConvertSystemOf(int16_t handle, int release) {
  switch (release) {
    case kPrefRelease8:
    case kPrefRelease9:
      // The bytes from 329 on move up by 15 to 344, which opens a gap that SystemTail fills in
      // part. The older record ends at 329 + 56 = 385. That is eight groups of 7 bytes, so the
      // last two of the ten groups in the new record, 400 to 413, stay zero.
      return Convert({handle, kPrefKeySystem, 385, kSystemPrefSize}, [](const uint8_t* o, uint8_t* r) {
        std::memcpy(r + 16, o + 16, 313);
        std::memcpy(r + 344, o + 329, 56);
        r[325] = 'K';
        SystemTail(r);
      });
    case kPrefRelease10:
    case kPrefRelease11:
      // Here the older record has all ten groups of 7 bytes, 329 + 70 = 399, and byte 325 is kept
      // as copied.
      return Convert({handle, kPrefKeySystem, 399, kSystemPrefSize}, [](const uint8_t* o, uint8_t* r) {
        std::memcpy(r + 16, o + 16, 313);
        std::memcpy(r + 344, o + 329, 70);
        SystemTail(r);
      });
    case kPrefRelease12:
      // From here on the layout has its present length, so options are set in place and the rest
      // of the record is kept.
      return Convert({handle, kPrefKeySystem, kSystemPrefSize, kSystemPrefSize}, [](const uint8_t*, uint8_t* r) {
        r[330] = r[331] = r[332] = 'N';
        Set(r, 429, 468, 'N');
      });
    case kPrefRelease13:
      return Convert({handle, kPrefKeySystem, kSystemPrefSize, kSystemPrefSize}, [](const uint8_t*, uint8_t* r) {
        r[332] = 'N';
        Set(r, 429, 468, 'N');
      });
    default: return -1;
  }
}

namespace {
// The form names the older "0Format" read with readLength lacks, and their
// form files: the receipt's too when the older record ends before it.
int FormatAdd(int16_t handle, int readLength, bool receipt) {
  // The names go in after the copy, because 336 older bytes reach past slots 17 and 18 and would
  // otherwise overwrite them. With 272 bytes the copy ends exactly where the name of slot 16
  // begins, so that name is needed too.
  return Convert(
      {handle, kPrefKeyFormat, readLength, kFormatPrefSize},
      [readLength, receipt](const uint8_t* o, uint8_t* r) {
        std::memcpy(r, o, static_cast<size_t>(readLength));
        if (receipt) Name(r, kFormNameAt[0], "PLAINRCT");
        Name(r, kFormNameAt[1], "DEFCHECK");
        Name(r, kFormNameAt[2], "QUOTES");
      },
      [receipt](const uint8_t* r) {
        // Convert also calls this for a record that was converted earlier, so the files are queued
        // again then. That does no harm, as FormFilesCopy keeps a form that exists.
        if (receipt) FormFilesCopy(r, {kFormSlotReceipt});
        FormFilesCopy(r, {kFormSlotCheck, kFormSlotQuote});
      });
}
}  // namespace

int ConvertFormatFirst(int16_t handle) { return FormatAdd(handle, 272, true); }
int ConvertFormatSecond(int16_t handle) { return FormatAdd(handle, 336, false); }

int ConvertTransInfo(int16_t handle) {
  // The 20 older entries of 11 bytes start at 96 and end at 96 + 220 = 316. Each grows to 13
  // bytes, with 'N' in the two new ones. Entry 3 is read at 96 + 33 = 129, while entry 18 is read
  // at 96 + 44 = 140 in place of its own 294.
  return Convert({handle, kPrefKeyTransInfo, 316, kTransInfoPrefSize}, [](const uint8_t* o, uint8_t* r) {
    std::memcpy(r + 16, o + 16, 80);
    constexpr int kEntries = 20, kOldNumber = 11, kEntry = 13;
    for (int i = 0; i < kEntries; ++i) {
      // Entry 18 (quotes) starts from the invoices' number.
      const int from = i == 18 ? 4 : i;
      uint8_t* e = r + offsetof(TransInfoPref, entries) + kEntry * i;
      std::memcpy(e, o + 96 + kOldNumber * from, kOldNumber);
      e[11] = e[12] = 'N';
    }
  });
}

int ConvertCompany(int16_t handle) {
  // The first 557 bytes, key included, keep their places, and byte 557 is the first one the older
  // layout does not have.
  return Convert({handle, kPrefKeyCompany, 557, kCompanyPrefSize}, [](const uint8_t* o, uint8_t* r) {
    std::memcpy(r, o, 557);
    r[557] = 'N';
  });
}

// Builds the list of steps for one release and runs them in order. kPrefRelease10 needs just the
// flag byte in the pick-list record, where the two before it have the whole record laid out anew
// and the later ones leave it alone. An unknown release gives -1 with nothing changed.
int ConvertPrefsChain(int16_t h, int release) {
  std::vector<std::function<int()>> steps;
  auto defaults = [h, release] { return ConvertDefaultsOf(h, release); };
  auto system = [h, release] { return ConvertSystemOf(h, release); };
  auto lookups8 = [h] { return ConvertLookUps8(h); };
  auto flag = [h] { return ConvertLookUpsFlag(h); };
  auto format1 = [h] { return ConvertFormatFirst(h); };
  auto format2 = [h] { return ConvertFormatSecond(h); };
  auto trans = [h] { return ConvertTransInfo(h); };
  auto company = [h] { return ConvertCompany(h); };
  switch (release) {
    case kPrefRelease8:
    case kPrefRelease9: steps = {lookups8, defaults, system, format1, trans, company, format2}; break;
    case kPrefRelease10: steps = {flag, system, defaults, format1, trans, company}; break;
    case kPrefRelease11:
    case kPrefRelease12: steps = {defaults, system, format1, trans, company}; break;
    case kPrefRelease13: steps = {system, trans, company, format2, defaults}; break;
    default: return -1;
  }
  // The first status other than 0 ends the chain and goes to the caller without a message, since
  // these steps do not set report. Records changed by earlier steps are not put back here.
  for (const auto& step : steps)
    if (int status = step()) return status;
  return 0;
}

// ---- The second older layout -------------------------------------------------------

int ConvertCompanySecond(int16_t handle) {
  // A missing company record is an error here, not an empty one. Behind the rebuilt address the
  // fields all move up by 57 bytes: 316 to 373, 327 to 384, and the five texts of 31 bytes from
  // 336 to 393.
  return Rebuild(handle, kPrefKeyCompany, 484, kCompanyPrefSize, false, [](const uint8_t* o, uint8_t* r) {
    ConvertAddressBuild(r + 16, o + 16, kConvertVariantSecond);
    ConvertText(reinterpret_cast<char*>(r + 373), 11, reinterpret_cast<const char*>(o + 316), 11);
    ConvertText(reinterpret_cast<char*>(r + 384), 9, reinterpret_cast<const char*>(o + 327), 9);
    for (int i = 0; i < 5; ++i)
      ConvertText(reinterpret_cast<char*>(r + 393 + 31 * i), 31, reinterpret_cast<const char*>(o + 336 + 31 * i), 31);
  });
}

int ConvertDefaultsSecond(int16_t handle) {
  constexpr int kBlock = 666;  // each customer and vendor block of the older record
  // The older length is the key, two blocks and the product: 16 + 2 * 666 + 610 = 1958. The
  // customer and vendor blocks are rebuilt field by field, while the product is copied as the
  // start of the new block.
  return Rebuild(handle, kPrefKeyDefaults, 1958, kDefaultsPrefSize, true, [](const uint8_t* o, uint8_t* r) {
    ConvertCustVendBuildSecond(r + kDefaultsCustomer, o + kPrefKeySize);
    ConvertCustVendBuildSecond(r + kDefaultsVendor, o + kPrefKeySize + kBlock);
    std::memcpy(r + kDefaultsProduct, o + kPrefKeySize + 2 * kBlock, 610);
    ProductDefaultsSecond(r);
  });
}

int ConvertDefaultsSecondWide(int16_t handle) {
  return Rebuild(handle, kPrefKeyDefaults, 2216, kDefaultsPrefSize, false, [](const uint8_t* o, uint8_t* r) {
    // The blocks already have their present width of 795 here, so a plain copy does: 16 + 2 * 795
    // + 610 = 2216. DefaultsRule also sets the three active flags, so the lines that put back the
    // older ones must follow it.
    DefaultsRule({795, 795, 610, false})(o, r);
    // Only the copies: the wide layout's records carry their own flags.
    r[kDefaultsCustomer + offsetof(TagCustVend, activeFlag)] = o[kPrefKeySize + offsetof(TagCustVend, activeFlag)];
    r[kDefaultsVendor + offsetof(TagCustVend, activeFlag)] =
        o[kPrefKeySize + 795 + offsetof(TagCustVend, activeFlag)];
    r[kDefaultsProduct + offsetof(TagProduct, activeFlag)] = 0;
    ProductDefaultsSecond(r);
  });
}

int ConvertTransInfoBom(int16_t handle) {
  // Has to follow ConvertTransInfoSecond. Run first, it would store the record at its full length,
  // and the other converter would then take it as converted and leave the entries where they were.
  return Convert({handle, kPrefKeyTransInfo, kTransInfoPrefSize, kTransInfoPrefSize, true},
                 [](const uint8_t*, uint8_t* r) {
                   auto& e = reinterpret_cast<TransInfoPref*>(r)->entries[kDocumentTypeBillOfMaterials];
                   e.quantityMode = 'D';
                   e.linesPerItem = 1;
                 });
}

int ConvertFormatBom(int16_t handle) {
  // Slot 15 lies at 16 + 16 * 15 = 256. No form file is queued with it.
  return Convert({handle, kPrefKeyFormat, kFormatPrefSize, kFormatPrefSize, true},
                 [](const uint8_t*, uint8_t* r) { Name(r, 256, "BOM"); });
}

int ConvertSystemSecond(int16_t handle) {
  // Eight blocks of 36 bytes keep their places from 16 to 303, as do the 15 bytes from 304 to 318.
  // The ten groups of 7 bytes move from 320 to 344 and end the older record at 390. Byte 318 is
  // cleared after the copy that brings it in.
  return Convert({handle, kPrefKeySystem, 390, kSystemPrefSize, true}, [](const uint8_t* o, uint8_t* r) {
    std::memcpy(r + 16, o + 16, 8 * 36);
    std::memcpy(r + 304, o + 304, 15);
    r[319] = r[320] = 'N';
    for (int i = 0; i < 10; ++i) std::memcpy(r + 344 + 7 * i, o + 320 + 7 * i, 7);
    r[318] = 0;
  });
}

int ConvertTransInfoSecond(int16_t handle) {
  // The entries already have 13 bytes here, so the 15 of them move in one piece from 76: 76 + 195
  // = 271. Places for later entries stay zero.
  return Convert({handle, kPrefKeyTransInfo, 271, kTransInfoPrefSize, true}, [](const uint8_t* o, uint8_t* r) {
    std::memcpy(r + 16, o + 16, 60);
    std::memcpy(r + offsetof(TransInfoPref, entries), o + 76, 15 * 13);
  });
}

// Converts an older general file in place. periods must have room for kPeriodsPrefSize bytes; it
// is filled first, so a file without that record fails before anything in it is changed. The
// version is stamped before the records are converted, and the first failure ends the work with
// its status.
int ConvertGeneralFileSecond(const char* gnrlPath, void* periods) {
  FileHandle gnrl;
  if (int status = gnrl.OpenPath(gnrlPath, nx::kModeNormal)) {
    MsgDbErrorPath(status, 0, 0, gnrlPath, nx::kModeNormal);
    return status;
  }
  const int16_t h = gnrl.get();
  if (int status = Read(h, kPrefKeyPeriods, static_cast<uint8_t*>(periods), kPeriodsPrefSize))
    return Reported(status, nx::kOpGetEqual);
  StatusWindowSetText(0, -1, std::filesystem::path(gnrlPath).filename().string().c_str());
  if (int status = FilesVersionStamp(nullptr, h)) return Reported(status, nx::kOpInsert);
  if (int status = ConvertTransInfoSecond(h)) return status;
  if (int status = ConvertSystemSecond(h)) return status;
  if (int status = ConvertDefaultsSecondWide(h)) return status;
  // Unlike in ConvertLookUps8, the 58 older bytes keep their places, key included. Just the bytes
  // behind them come from LookupPrefsInit.
  return Convert({h, kPrefKeyLookUps, 58, kLookupPrefsSize, true}, [](const uint8_t* o, uint8_t* r) {
    LookupPrefsInit(reinterpret_cast<char*>(r));
    std::memcpy(r, o, 58);
  });
}

// ---- The pre-8.0 general file ---------------------------------------------------------

namespace {

// The length is both read and written: a longer older record is cut to it and a shorter one is
// filled up with zeros.
struct Copied {
  const char* key;
  int length;
};
constexpr Copied kCopied[] = {{kPrefKeyFormat, kFormatPrefSize}, {kPrefKeyInterface, 182},  {kPrefKeySetup, 34},
                              {kPrefKeyStatements, 426},         {kPrefKeySchedule, 226},   {kPrefKeyPeriods, 462},
                              {kPrefKeyPasswords, 167}};
// Kept apart from kCopied because ConvertGeneralFile inserts it later, after the system options
// and pick-list orders.
inline constexpr Copied kDialer = {kPrefKeyDialer, 45};

inline constexpr int kOldCompanySize = 394;
// The key, two blocks of kOldCustVendSize and the product: the product starts at 16 + 2 * 632 =
// 1280 and has the remaining 591 bytes.
inline constexpr int kOldDefaultsSize = 1871;
inline constexpr int kOldSystemSize = 335;
// The same length that ConvertTransInfoSecond reads, which lets step 7 of ConvertGeneralFile use
// that converter.
inline constexpr int kOldTransInfoSize = 271;
inline constexpr int kOldCustVendSize = 632;

// The size of the vector becomes the stored length, so it must be exactly that of the record. The
// converters later judge by this length whether a record is still in an older layout.
int Insert(int16_t handle, Bytes& record) {
  return Reported(NxWrite(nx::kOpInsert, handle, nullptr, record.data(), static_cast<int32_t>(record.size())),
                  nx::kOpInsert);
}

// A record copied as it is; a missing one as its key and zeros (the form
// names as a new company has them).
int CopyRecord(int16_t newHandle, int16_t oldHandle, const Copied& c) {
  Bytes record(static_cast<size_t>(c.length));
  int status = Read(oldHandle, c.key, record.data(), c.length);
  if (status == nx::kKeyNotFound) {
    std::fill(record.begin(), record.end(), 0);
    // This compares addresses, not text, so an entry for the format record must be given
    // kPrefKeyFormat itself. The key is written after FormFormatsInit, over whatever that call
    // puts at the start.
    if (c.key == kPrefKeyFormat) FormFormatsInit(record.data());
    std::memcpy(record.data(), c.key, kPrefKeySize);
  } else if (status != 0) {
    return Reported(status, nx::kOpGetEqual);
  }
  return Insert(newHandle, record);
}

// The new "0System" from the older one: the defaults, the linked folders and
// the options where the older record kept them.
void SystemFromOld(const uint8_t* o, uint8_t* r) {
  // The defaults go in first and the older values over them. Of the eight 36-byte places from 16
  // to 303, five are filled from the older record, and 196 to 303 keep their defaults. The key is
  // not written here: the first 16 bytes stay as SysPrefDefault leaves them.
  SysPrefDefault(reinterpret_cast<char*>(r));
  for (int i = 0; i < 5; ++i) std::memcpy(r + 16 + 36 * i, o + 119 + 36 * i, 36);
  r[304] = o[38];
  r[305] = o[33];
  r[306] = r[307] = r[315] = r[319] = r[320] = 'N';
  // Pairs of the new offset and the older one.
  const int bytes[][2] = {{309, 39}, {310, 43}, {311, 41}, {312, 16}, {313, 37}, {314, 44}, {316, 34}, {317, 40},
                          {345, 27}, {352, 23}, {359, 24}, {366, 28}, {373, 25}, {380, 26}};
  for (const auto& b : bytes) r[b[0]] = o[b[1]];
  // Pairs of the new offset and a bit of older byte 45. The sense turns round: a set bit gives
  // 'N'. A byte of 0x05 puts 'N' at 346 and 360 and 'Y' at the other six.
  const int bits45[][2] = {{346, 0x01}, {353, 0x02}, {360, 0x04}, {367, 0x08},
                           {374, 0x20}, {381, 0x10}, {388, 0x40}, {395, 0x80}};
  for (const auto& b : bits45) r[b[0]] = (o[45] & b[1]) ? 'N' : 'Y';
  r[375] = (o[46] & 0x02) ? 'N' : 'Y';
  r[382] = (o[46] & 0x01) ? 'N' : 'Y';
  // Older byte 30 decides two options at once, 351 and 358, and byte 29 decides 365. A value other
  // than 'D' gives 'N'.
  r[351] = r[358] = o[30] == 'D' ? 'Y' : 'N';
  r[365] = o[29] == 'D' ? 'Y' : 'N';
}

// The older record has one byte where the new one has several, so a value is spread: byte 20 fills
// 36 to 46 and byte 21 fills 25 to 28. The first 16 bytes stay as LookupPrefsInit leaves them.
void LookUpsFromOldSystem(const uint8_t* o, uint8_t* r) {
  LookupPrefsInit(reinterpret_cast<char*>(r));
  r[16] = o[17];
  r[17] = r[18] = o[18];
  r[19] = r[20] = o[19];
  Set(r, 25, 28, static_cast<char>(o[21]));
  Set(r, 36, 46, static_cast<char>(o[20]));
}

}  // namespace

// Builds the general file in newHandle from oldHandle, which is just read. Records are inserted
// one by one, so newHandle should not hold them yet. The first failure ends the work with its
// status, and what was inserted before is not removed here. The version is stamped last, once the
// records are in.
int ConvertGeneralFile(int16_t newHandle, int16_t oldHandle) {
  // 1. The company: the address block rebuilt, the two tax numbers moved.
  {
    Bytes older(kOldCompanySize), record(kCompanyPrefSize, 0);
    // The company record must exist, unlike those of step 2. Its two tax numbers of 31 bytes
    // follow the key at 16 and 47, and the address starts behind them at 16 + 2 * 31 = 78.
    if (int status = Read(oldHandle, kPrefKeyCompany, older.data(), kOldCompanySize))
      return Reported(status, nx::kOpGetEqual);
    std::memcpy(record.data(), kPrefKeyCompany, kPrefKeySize);
    ConvertAddressBuild(record.data() + offsetof(CompanyRec, address), older.data() + 78, kConvertVariantMain);
    auto& c = *reinterpret_cast<CompanyRec*>(record.data());
    ConvertText(c.stateTaxId, sizeof c.stateTaxId, reinterpret_cast<const char*>(older.data() + 16), 31);
    ConvertText(c.federalTaxId, sizeof c.federalTaxId, reinterpret_cast<const char*>(older.data() + 47), 31);
    if (int status = Insert(newHandle, record)) return status;
  }
  // 2. Records copied as they are.
  for (const Copied& c : kCopied)
    if (int status = CopyRecord(newHandle, oldHandle, c)) return status;
  // 3. The defaults of new customers, vendors and products.
  {
    Bytes older(kOldDefaultsSize), record(kDefaultsPrefSize, 0);
    int status = Read(oldHandle, kPrefKeyDefaults, older.data(), kOldDefaultsSize);
    // A missing record is accepted: the builders are skipped and the key with zeros is inserted.
    if (status != 0 && status != nx::kKeyNotFound) return Reported(status, nx::kOpGetEqual);
    if (status == 0) {
      ConvertCustVendBuild(record.data() + kDefaultsCustomer, older.data() + kPrefKeySize);
      ConvertCustVendBuild(record.data() + kDefaultsVendor, older.data() + kPrefKeySize + kOldCustVendSize);
      ProductRecordFromOld(record.data() + kDefaultsProduct, older.data() + kPrefKeySize + 2 * kOldCustVendSize);
    }
    std::memcpy(record.data(), kPrefKeyDefaults, kPrefKeySize);
    if ((status = Insert(newHandle, record))) return status;
  }
  // 4 and 5. The system options and the pick-list orders, both from the
  // older "0System".
  {
    Bytes older(kOldSystemSize), record(kSystemPrefSize, 0), lookups(kLookupPrefsSize, 0);
    // One read serves both new records, so a missing "0System" ends the conversion before either
    // is inserted.
    if (int status = Read(oldHandle, kPrefKeySystem, older.data(), kOldSystemSize))
      return Reported(status, nx::kOpGetEqual);
    SystemFromOld(older.data(), record.data());
    if (int status = Insert(newHandle, record)) return status;
    LookUpsFromOldSystem(older.data(), lookups.data());
    if (int status = Insert(newHandle, lookups)) return status;
  }
  // 6. The dialer, copied like the records of step 2.
  if (int status = CopyRecord(newHandle, oldHandle, kDialer)) return status;
  // 7. Document numbers and settings: inserted as they were, then widened
  // and the bill of materials' entry set.
  {
    Bytes older(kOldTransInfoSize);
    if (int status = Read(oldHandle, kPrefKeyTransInfo, older.data(), kOldTransInfoSize))
      return Reported(status, nx::kOpGetEqual);
    // Inserted at its older length on purpose: ConvertTransInfoSecond finds the record by its key
    // and widens it because it is still short. At the full length it would be kept as it is.
    if (int status = Insert(newHandle, older)) return status;
    if (int status = ConvertTransInfoSecond(newHandle)) return status;
    if (int status = ConvertTransInfoBom(newHandle)) return status;
  }
  // 8. The version of the data files.
  return Reported(FilesVersionStamp(nullptr, newHandle), nx::kOpInsert);
}
