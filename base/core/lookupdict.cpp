/*
 * Converts data-file names to dictionary table names and back by removing or adding a prefix, and
 * turns dictionary entries into field descriptors. The prefix rules depend on the product number
 * shared by the whole program, so it must be set before names are converted for a product other
 * than 1. DictFieldDescFill uses the other conversions to give a descriptor its file name and
 * value type.
 */
#include "core/lookupdict.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "panelkit/text.h"

namespace {

int g_product = 1;

bool StartsNoCase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}


}  // namespace

void ProductNumberSet(int number) { g_product = number; }
int ProductNumberGet() { return g_product; }

char* ProductCodeGet(char* out) {
  static const char* const kCodes[] = {"ZOR14", "ZOR14", "KYP14", "KYQE14", "KYQS14", "KYJC13"};
  // Entry 0 repeats the code of product 1, so an out-of-range number never indexes past the table.
  std::strcpy(out, kCodes[g_product >= 1 && g_product <= 5 ? g_product : 0]);
  return out;
}

int DictTableName(const char* path, char* out) {
  std::memset(out, 0, kDictTableNameSize + 1);
  if (!path) {
    PkTextPad(out, kDictTableNameSize);
    return 0;
  }
  const char* base = path;
  // The colon counts as a separator too, so C:ZORACCT.DB is reduced to ZORACCT.DB.
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  char name[kDictTableNameSize + 8] = {};
  size_t n = 0;
  while (base[n] && base[n] != '.' && n < sizeof name - 1) {
    name[n] = base[n];
    ++n;
  }
  name[n] = 0;

  // Stays null when no prefix matches, and out then remains empty and is padded to blanks.
  const char* rest = nullptr;
  char code[8];
  ProductCodeGet(code);
  // TEMP names are kept whole under every product, and DictFileName likewise adds no prefix to
  // them.
  if (StartsNoCase(name, "TEMP")) {
    rest = name;
  } else if (!std::strcmp(code, "ZOR14")) {
    if (StartsNoCase(name, "WZOR"))
      rest = name + 4;
    else if (StartsNoCase(name, "ZOR"))
      rest = name + 3;
  } else if (!std::strcmp(code, "KYQE14")) {
    if (StartsNoCase(name, "ZOR"))
      rest = name + 3;
    else if (StartsNoCase(name, "KYOE"))
      rest = name + 4;
  } else if (!std::strcmp(code, "KYQS14")) {
    if (StartsNoCase(name, "ZOR"))
      rest = name + 3;
    else if (StartsNoCase(name, "KPOS"))
      rest = name + 4;
  } else if (!std::strcmp(code, "KYP14")) {
    // Must be tested before ZOR: the comparison ignores case, so the shorter prefix would match
    // first and leave only Acct.
    if (StartsNoCase(name, "ZorAcct")) {
      rest = name;
    } else if (StartsNoCase(name, "ZOR")) {
      rest = name + 3;
    } else if (StartsNoCase(name, "KYP")) {
      rest = name + 3;
      // This one table has a different name in the dictionary: KYPKpcd.DB is the table Code, and
      // DictFileName turns it back.
      if (StartsNoCase(rest, "Kpcd")) rest = "Code";
    }
  }
  if (rest) PkTextCopy(out, kDictTableNameSize + 1, rest);
  out[kDictTableNameSize] = 0;
  PkTextPad(out, kDictTableNameSize);
  return 0;
}

char* DictFileName(char* name) {
  char work[kDictTableNameSize + 1];
  PkTextFromField(work, name, kDictTableNameSize);
  char code[8];
  ProductCodeGet(code);
  char out[40] = {};
  const char* prefix = "";
  if (StartsNoCase(work, "TEMP")) {
    prefix = "";
  } else if (!std::strcmp(code, "ZOR14")) {
    // Table names starting with VAR or COL belong to files with the longer prefix: VARS gives
    // WZORVARS.DB.
    prefix = StartsNoCase(work, "VAR") || StartsNoCase(work, "COL") ? "WZOR" : "ZOR";
  } else if (!std::strcmp(code, "KYQE14") || !std::strcmp(code, "KYQS14")) {
    prefix = "ZOR";
  } else if (!std::strcmp(code, "KYP14")) {
    if (StartsNoCase(work, "ZorAcct")) {
      prefix = "";
    } else if (StartsNoCase(work, "Code")) {
      prefix = "KYPKpcd";
      // The prefix already holds the whole file name, so the table name is emptied to keep it from
      // being appended.
      work[0] = 0;
    } else {
      prefix = "KYP";
    }
  }
  std::snprintf(out, sizeof out, "%s%s.DB", prefix, work);
  out[16] = 0;
  std::memcpy(name, out, 17);
  PkTextPad(name, 16);
  return name;
}

// Several dictionary types share one value type (1, 3 and 5 all give kLookChar), so the mapping
// cannot be reversed. An unknown type is treated as text.
int DictLookupType(int dictType) {
  switch (dictType) {
    case 1:
    case 3:
    case 5:
      return kLookChar;
    case 2:
    case 4:
      return kLookUChar;
    case 10:
      return kLookTime;
    case 11:
      return kLookShort;
    case 12:
      return kLookUShort;
    case 13:
      return kLookLong;
    case 14:
      return kLookULong;
    case 15:
      return kLookDate;
    case 16:
      return kLookFloat;
    case 17:
    case 19:
    case 20:
      return kLookDouble;
    case 18:
      return kLookFraction;
    default:
      return kLookText;
  }
}

void DictFieldDescFill(DictFieldDesc* out, const void* entry) {
  TagDictRecord rec;
  std::memcpy(&rec, entry, sizeof rec);
  std::memset(out, 0, sizeof *out);
  // Sized for the result, not the table name: DictFileName expands the 12 characters in place to
  // 16 and a NUL.
  char name[17] = {};
  std::memcpy(name, rec.tableName, kDictTableNameSize);
  DictFileName(name);
  std::memcpy(out->fileName, name, sizeof out->fileName);
  out->fieldNumber = rec.fieldNumber;
  out->offset = rec.offset;
  out->assocOffset = rec.assocOffset;
  out->type = int16_t(DictLookupType(rec.dictType));
  out->flags = rec.flags;
  // Sized by the heading but reused for the description and the format, so neither of those fields
  // may be wider than the heading.
  char text[sizeof rec.heading + 1];
  std::memcpy(text, rec.heading, sizeof rec.heading);
  text[sizeof rec.heading] = 0;
  if (PkTextIsBlank(text)) {
    std::memcpy(text, rec.description, sizeof rec.description);
    text[sizeof rec.description] = 0;
  }
  PkTextCopy(out->heading, sizeof out->heading, text);
  std::memcpy(text, rec.format, sizeof rec.format);
  text[sizeof rec.format] = 0;
  PkTextCopy(out->format, sizeof out->format, text);
}
