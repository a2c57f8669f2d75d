// Type-ahead lookups over the data files: the rows whose first column begins
// with the typed text (without regard to case), for a field's drop-down.
// The screens of the transaction program construct these themselves, usually
// over a handle their screen keeps open; a lookup constructed with handle 0
// opens the file read-only for each text and closes it again.
//
// The handle's key path, lock default and position are put back by
// FindClose. A copy owns its filter value and inner lookup; a copy of a
// lookup that opened its own file opens its own too.
#pragma once
#include <cstdint>

#include "core/dbtable.h"
#include "core/dictionary.h"
#include "core/export.h"
#include "panelkit/autofill.h"

class AutoLookup : public AutoFill {
 public:
  AutoLookup(int16_t handle, int file, int firstField, int secondField, int key);
  AutoLookup(const AutoLookup& other);
  AutoLookup& operator=(const AutoLookup& other);
  ~AutoLookup() override;

  bool DefineColumns(Columns& columns) override;
  bool FindOpen(const char* const text) override;
  bool FindClose() override;
  bool FindFirst(Item& item) override;
  bool FindNext(Item& item) override;

  int16_t Handle() const { return handle_; }
  int32_t KeyNumber() const { return keyNumber_; }

 protected:
  // The row just read into the item; true when its first column begins with
  // the typed text.
  bool DataToItem(Item& item);
  // A read into the record buffer; the record manager's status.
  int Read(int16_t operation, void* key);
  bool HasColumns() const { return columns_[0].type != 0; }

  int32_t file_;
  int16_t handle_;
  uint8_t openedHere_ = 0;
  int32_t field1_;
  int32_t field2_;
  int32_t keyNumber_;
  TagLookUpField columns_[3] = {};
  char typed_[255] = {};
  char keyBuffer_[255] = {};
  uint8_t record_[4096] = {};
  LookState saved_;

 private:
  char heading1_[41] = {};
  char heading2_[41] = {};
  char text1_[256] = {};
  char text2_[256] = {};
};

class AutoFilterLookup : public AutoLookup {
 public:
  AutoFilterLookup(int16_t handle, int file, int firstField, int secondField, int key, int filterField,
                   void* filterValue);
  AutoFilterLookup(const AutoFilterLookup& other);
  AutoFilterLookup& operator=(const AutoFilterLookup& other);
  ~AutoFilterLookup() override;

  bool DefineColumns(Columns& columns) override;
  bool FindFirst(Item& item) override;
  bool FindNext(Item& item) override;

 protected:
  // Bytes a value of the dictionary type takes in the record.
  int16_t GetDataLen(int type, const char* format);
  short GetCharWidthA(int type, const char* format);
  // The record's filter field equals the filter value (always true while
  // the filter length is unknown).
  bool FilterMatches() const;
  // The filter value followed by the typed text.
  void FilterKey();

  int32_t filterField_;
  int32_t filterOffset_ = 0;
  void* filterValue_;
  int32_t filterLength_ = 0;

 private:
  void Rebase(const AutoFilterLookup& other);
};

// Only records whose status field holds the marker. The rows are read on the
// code key and inactive ones are stepped over, so no index is made on the
// file.
class AutoLookupActive : public AutoFilterLookup {
 public:
  AutoLookupActive(int16_t handle, int file, int firstField, int secondField, int statusField, char marker);
  AutoLookupActive(const AutoLookupActive& other);
  AutoLookupActive& operator=(const AutoLookupActive& other);
  ~AutoLookupActive() override;

  bool FindFirst(Item& item) override;
  bool FindNext(Item& item) override;

 protected:
  // Steps over inactive rows while the first column still matches.
  bool SkipInactive(Item& item, int status);

  char marker_;
  uint8_t indexMade_ = 0;
};

class AutoLookupBankAcct : public AutoFilterLookup {
 public:
  ZORBASE_API explicit AutoLookupBankAcct(int16_t handle = 0);
  AutoLookupBankAcct(const AutoLookupBankAcct& other);
  AutoLookupBankAcct& operator=(const AutoLookupBankAcct& other);
  ~AutoLookupBankAcct() override;
  bool FindFirst(Item& item) override;
  bool FindNext(Item& item) override;

 protected:
  char marker_ = 'Y';
  CDbTblActiveAcct active_;
};

class AutoLookupPurchase : public AutoFilterLookup {
 public:
  explicit AutoLookupPurchase(char type = 0, int16_t handle = 0);
  AutoLookupPurchase(const AutoLookupPurchase& other) = default;
  AutoLookupPurchase& operator=(const AutoLookupPurchase& other) = default;

 protected:
  char type_;
};

class AutoLookupInvoice : public AutoFilterLookup {
 public:
  explicit AutoLookupInvoice(char type = 0, int16_t handle = 0);
  AutoLookupInvoice(const AutoLookupInvoice& other) = default;
  AutoLookupInvoice& operator=(const AutoLookupInvoice& other) = default;

 protected:
  char type_;
};

// The lookups that only fix the file, the columns and the key. The second
// argument marks the constructor for export, for the lookups other libraries
// make.
#define ZOR_AUTOLOOKUP_FIXED(Name, ...)                     \
  class Name : public AutoLookup {                          \
   public:                                                  \
    __VA_ARGS__ explicit Name(int16_t handle = 0);          \
    Name(const Name& other) = default;                      \
    Name& operator=(const Name& other) = default;           \
  };
// The same over active records.
#define ZOR_AUTOLOOKUP_ACTIVE(Name, ...)                    \
  class Name : public AutoLookupActive {                    \
   public:                                                  \
    __VA_ARGS__ explicit Name(int16_t handle = 0);          \
    Name(const Name& other) = default;                      \
    Name& operator=(const Name& other) = default;           \
  };

ZOR_AUTOLOOKUP_FIXED(AutoLookupAccount)
ZOR_AUTOLOOKUP_FIXED(AutoLookupCustomer)
ZOR_AUTOLOOKUP_FIXED(AutoLookupVendor)
ZOR_AUTOLOOKUP_FIXED(AutoLookupSalesperson, ZORBASE_API)
ZOR_AUTOLOOKUP_FIXED(AutoLookupProduct)
ZOR_AUTOLOOKUP_FIXED(AutoLookupService)
ZOR_AUTOLOOKUP_FIXED(AutoLookupPurchasingCode)
ZOR_AUTOLOOKUP_FIXED(AutoLookupBillingCode)
ZOR_AUTOLOOKUP_FIXED(AutoLookupJournalCode, ZORBASE_API)
ZOR_AUTOLOOKUP_FIXED(AutoLookupMessage)
ZOR_AUTOLOOKUP_FIXED(AutoLookupPriceBreak)
ZOR_AUTOLOOKUP_FIXED(AutoLookupShipping, ZORBASE_API)
ZOR_AUTOLOOKUP_FIXED(AutoLookupTax, ZORBASE_API)
ZOR_AUTOLOOKUP_FIXED(AutoLookupTerms, ZORBASE_API)
ZOR_AUTOLOOKUP_FIXED(AutoLookupWeightUnit)
ZOR_AUTOLOOKUP_ACTIVE(AutoLookupActiveAcct, ZORBASE_API)
ZOR_AUTOLOOKUP_ACTIVE(AutoLookupActiveCust, ZORBASE_API)
ZOR_AUTOLOOKUP_ACTIVE(AutoLookupActiveVend, ZORBASE_API)
ZOR_AUTOLOOKUP_ACTIVE(AutoLookupActiveProd, ZORBASE_API)
ZOR_AUTOLOOKUP_ACTIVE(AutoLookupActiveServ)
#undef ZOR_AUTOLOOKUP_ACTIVE

// Codes, messages or products in one field: "C " lists purchasing codes,
// "M " messages, any other text active products. The chosen row carries the
// prefix back.
class ZORBASE_API AutoLookupPurchaseItem : public AutoFill {
 public:
  AutoLookupPurchaseItem();
  AutoLookupPurchaseItem(const AutoLookupPurchaseItem& other);
  AutoLookupPurchaseItem& operator=(const AutoLookupPurchaseItem& other);
  ~AutoLookupPurchaseItem() override;

  bool DefineColumns(Columns& columns) override;
  bool FindOpen(const char* const text) override;
  bool FindClose() override;
  bool FindFirst(Item& item) override;
  bool FindNext(Item& item) override;

 protected:
  // The inner lookup for a text without a code or message prefix.
  virtual AutoLookup* NewInner(const char* prefix) const;
  bool Row(bool found, Item& item);

  AutoLookup* inner_ = nullptr;
  char prefix_[3] = {};
  char rowText_[4096] = {};
  // The last inner lookup closed and its prefix: the next search with that
  // prefix takes it back, columns read from the dictionary and all.
  AutoLookup* spare_ = nullptr;
  char sparePrefix_[3] = {};
};

// The same for a billing line: billing codes, messages, and active products
// or (services) active services.
class ZORBASE_API AutoLookupBillingItem : public AutoLookupPurchaseItem {
 public:
  explicit AutoLookupBillingItem(bool services = false);
  AutoLookupBillingItem(const AutoLookupBillingItem& other);
  AutoLookupBillingItem& operator=(const AutoLookupBillingItem& other);

 protected:
  AutoLookup* NewInner(const char* prefix) const override;
  bool services_;
};
