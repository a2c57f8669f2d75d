// The default values of new customers and of new vendors: the customer and
// vendor parts of the "0Defaults" record of ZORGNRL, created with preset
// parts the first time the screen finds it missing.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"
#include "panelkit/panelkit.h"
#include "records/custvend_record.h"
#include "records/defaultspref_record.h"

// The customer and vendor screens' own texts.
inline constexpr int kMsgDefaultsNotNumber = 487;  // the run-time's own text
inline constexpr int kMsgDefaultsAmountTooLarge = 1807;
inline constexpr int kMsgDefaultsTermsMissing = 7701;
inline constexpr int kMsgDefaultsTaxMissing = 7901;

// Fields of both screens; 6, 8, 14 and 15 are hidden for vendors.
inline constexpr int kDefFieldCity = 1;
inline constexpr int kDefFieldState = 2;
inline constexpr int kDefFieldZip = 3;
inline constexpr int kDefFieldAreaCode = 4;
inline constexpr int kDefFieldCountry = 5;
inline constexpr int kDefFieldDepartment = 6;
inline constexpr int kDefFieldBalanceMethod = 7;  // choice 1 open item, 2 balance forward, 3 cash
inline constexpr int kDefFieldPriceLevel = 8;     // choice 1 none, 2-7 'A'-'F'
inline constexpr int kDefFieldAccount = 9;
inline constexpr int kDefFieldTaxCode = 10;
inline constexpr int kDefFieldTaxName = 11;
inline constexpr int kDefFieldTerms = 12;
inline constexpr int kDefFieldTermsName = 13;
inline constexpr int kDefFieldRate = 14;
inline constexpr int kDefFieldAmount = 15;
inline constexpr int kDefFieldCreditLimit = 16;

inline constexpr double kDefaultsAmountLimit = 999999999999.0;

// The screen's fields and the record members they show (customers or
// vendors).
const FieldBindings& CustVendDefaultsFieldTable(bool customers);

// Runs the customer (side non-zero) or vendor defaults screen. The form
// block is not used. Returns 0.
ZORBASE_API int32_t EditCustVendDefaults(TagForm* unused, int side);
// The fixed starting flags of a new customer or vendor record that the
// caller has cleared: price level 'N', balance method 'O', the flag at 119
// 'Y', 1099 'N', status 'A'. Returns the record.
ZORBASE_API TagCustVend* InitCustVendRec(TagCustVend* record);

// A new "0Defaults" record: its key, the customer and vendor parts preset by
// InitCustVendRec, the product part by InitProductRec, the rest zero.
void PresetDefaults(DefaultsPref* defaults);
// Reads "0Defaults" on the open ZORGNRL handle, creating it preset when it is
// missing: 0 with the record at hand, else the failing status (reported).
int DefaultsReadOrCreate(int16_t gnrlHandle, DefaultsPref* defaults);
