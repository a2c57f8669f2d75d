// The "0Company       " preference record of ZORGNRL: the company's name,
// address, tax numbers and logo.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"
#include "records/custvend_record.h"

// Fixes the byte layout of the company preference record and ties the record type to the key it is
// stored under. The address is the block shared with customers and vendors, so a change to that
// block also moves the fields behind it here. The assertions stop the build when a size or offset
// no longer matches the stored form.
inline constexpr char kPrefKeyCompany[] = "0Company       ";
// The blanks are part of the key: 8 characters, 7 blanks and the NUL fill the 16 bytes of the key
// field.
static_assert(sizeof(kPrefKeyCompany) == kPrefKeySize);
inline constexpr int kCompanyPrefSize = 818;

#pragma pack(push, 1)
struct CompanyRec {
  char key[16];
  NameAddressBlock address;   // name first; addressLine3 is the third street line here
  uint8_t reserved373[20];
  char stateTaxId[14];
  uint8_t reserved407[17];
  char federalTaxId[14];
  uint8_t reserved438[79];
  char shortName[24];         // the name cut to 23 characters, written by the session interface
  uint8_t reserved541[16];
  char printLogo;             // 'Y' or 'N'
  char logoFile[260];         // stored as name and extension; a read makes it a full path
};
using CompanyPref = CompanyRec;
#pragma pack(pop)

// Lets code that knows only the record type find its key. CompanyPref is an alias of CompanyRec,
// so it gets the same key.
template <> inline constexpr const char* kPrefKeyOf<CompanyRec> = kPrefKeyCompany;

static_assert(sizeof(CompanyRec) == kCompanyPrefSize);
static_assert(offsetof(CompanyRec, address) == 16);
// Offsets inside the block are counted from its start, so each gains the 16 key bytes here:
// contact is 16 + 41 = 57.
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, contact) == 57);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, addressLine1) == 98);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, addressLine2) == 139);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, addressLine3) == 180);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, city) == 221);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, state) == 237);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, zipCode) == 241);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, phone) == 252);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, phone2) == 268);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, fax) == 284);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, email) == 300);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, country) == 341);
// A reserved field's number is its offset in its own struct: 339 in the block is 16 + 339 = 355 in
// this record.
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, reserved339) == 355);
static_assert(offsetof(CompanyRec, reserved373) == 373);
static_assert(offsetof(CompanyRec, stateTaxId) == 393);
static_assert(offsetof(CompanyRec, reserved407) == 407);
static_assert(offsetof(CompanyRec, federalTaxId) == 424);
static_assert(offsetof(CompanyRec, reserved438) == 438);
static_assert(offsetof(CompanyRec, shortName) == 517);
static_assert(offsetof(CompanyRec, reserved541) == 541);
static_assert(offsetof(CompanyRec, printLogo) == 557);
// The last field ends the record: 558 + 260 = 818.
static_assert(offsetof(CompanyRec, logoFile) == 558);
