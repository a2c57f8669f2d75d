// The test company of the record converters: older-version files written
// with the record manager, the periods of a twelve-period year, and small
// helpers that fill older records and read new ones.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "company.h"
#include "convert/convert.h"
#include "convert/oldrecords.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "oldfiles.h"
#include "panelkit/util.h"
#include "records/openinvoice_record.h"

namespace converttest {

using company::Opened;

template <size_t N>
void Set(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::memcpy(field, text, std::min(std::strlen(text), N));
}
template <size_t N>
void Fill(char (&field)[N], char c) {
  std::memset(field, c, N);
}
template <typename T>
void Halves(int32_t* halves, T value) {
  std::memcpy(halves, &value, sizeof value);
}
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
// Bytes of a record from offset, for comparing against an expected one.
template <typename T>
std::vector<uint8_t> Bytes(const T& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(p, p + sizeof record);
}

class Convert : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    periods_ = gnrlfile::TwelvePeriods(2024);
    Put(periods_);
  }
  // A new company file, created empty, and opened.
  FileHandle NewFile(int file) {
    Create({file});
    return Opened(file);
  }
  // The key of an older open item to read by position, from the open-item
  // converters.
  static OldOpenItem OldItem(const char* code, const char* invoice, char kind, double amount) {
    OldOpenItem o{};
    Set(o.code, code);
    Set(o.invoiceNumber, invoice);
    Set(o.salesperson, "jo");
    Set(o.reference, "REF");
    o.kindLetter = kind;
    o.source = 'A';
    o.origin = 'I';
    o.values[2] = PkDateMake(2024, 2, 10);          // document date
    Halves(&o.values[8], amount);                   // the amount, after due to other dates and two amounts
    o.documentRecord = 77;
    return o;
  }
  static TagOpenInvoice StoredItem(int16_t handle, int32_t sequence) {
    TagOpenInvoice item{};
    NxSetDefaults(handle, kOIKeyRecordId, -1);
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, &sequence, sizeof sequence);
    EXPECT_EQ(NxRead(nx::kOpGetEqual, handle, key, &item, sizeof item), 0) << sequence;
    return item;
  }

  PeriodsRec periods_{};
};

}  // namespace converttest
