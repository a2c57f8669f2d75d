// The shipment's total weight shown in a weight unit the user picks; the
// unit chosen becomes the header's weight unit. Nothing is written here.
#pragma once
#include <cstdint>

#include "records/doc_record.h"
#include "records/weightunit_record.h"

inline constexpr int kMsgWeightUnitNotFound = 1749;

// The default unit, else the first from "gm" on, into unit. true when read.
bool WeightUnitDefaultRead(TagWeightUnit* unit, int16_t units);
// The unit of the code (any case) into unit. true when read.
bool WeightUnitRead(const char* code, TagWeightUnit* unit, int16_t units);
// The header's weight in the unit: 0 for a cleared unit.
double WeightInUnit(const TagBiPoHeader& header, const TagWeightUnit& unit);
// The pop-up over the footer. Only header->weightUnit changes. Returns 0.
int TotalWeightScreen(int16_t units, int16_t headers, TagBiPoHeader* header);
