// The telephone dialer of the customer and vendor screen: one of the
// record's numbers, dialled with the company's options ("0dialer" of
// ZORGNRL) through the dial program named in the settings store.
#pragma once
#include <cstdint>
#include <string>

#include "core/screenfields.h"
#include "records/custvend_record.h"
#include "records/dialerpref_record.h"

inline constexpr int kMsgDialNoProgram = 645;
inline constexpr int kMsgDialNoNumber = 646;
// Settings-store key and value naming the dial program. It is started with
// the arguments (dial string, party name, application name), never through
// a shell; a non-zero exit status is a failed dial.
inline constexpr const char* kDialerSettingsKey = "Dialer";
inline constexpr const char* kDialerSettingsName = "Program";

// The record's non-empty numbers (phone, second phone, fax) as a choice
// list: the byte 1, then the numbers joined by commas; "" when none.
std::string DialerChoices(const TagCustVend& record);
// The digits to dial: the prefix, "1" with dialOne, then the number's digits
// (without its area code unless areaCode).
std::string DialString(const char* prefix, const char* number, bool dialOne, bool areaCode);
// Runs the dial program with (program, dial, party, application). 0 when it
// ran and exited 0; -1 when none is named; else 1.
int DialerCall(const std::string& dial, const std::string& party);

// The dialer's fields of the record (name, contact, the number to dial),
// then those of the dial options record.
const FieldBindings& DialerFieldTable();
const FieldBindings& DialerPrefsFieldTable();

// The dialer screen for a customer or vendor record. 0.
int EditDialer(TagCustVend* record);
