// The keys a user types on a document window's header and lines pages, for
// fixtures of any folder that type their documents.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/doc_record.h"

namespace dockeys {

// Keys that empty a numeric field and type the text.
inline std::string Typed(const std::string& text) {
  std::string keys;
  for (int i = 0; i < 13; ++i) keys += "Del ";
  return keys + "\"" + text + "\"";
}

// A new row of the lines page: the item, past its description the
// quantity, past the next field the price (none: the item's own); End
// keeps it.
inline std::string Row(const char* item, double qty, double price = -1) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", qty);
  std::string keys = "\"" + std::string(item) + "\" Enter Enter " + Typed(text);
  if (price >= 0) {
    std::snprintf(text, sizeof text, "%.2f", price);
    keys += " Enter Enter " + Typed(text);
  }
  return keys + " End ";
}

// Keys on a receiving's stored line, from its item to the next line's: the
// quantity received typed over.
inline std::string Received(double qty) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", qty);
  return "Enter Enter " + Typed(text) + " Enter Enter Enter Enter ";
}

// The launch of a receiving by its order's number and its receipt.
inline std::string Receipt(const std::string& order, int receipt) {
  return "tranno='" + order + "' mrno='" + std::to_string(receipt) + "'";
}

// A document's number as typed, without the blanks of its stored form.
inline std::string Number(const TagBiPoHeader& h) {
  std::string n(h.docNumber, strnlen(h.docNumber, sizeof h.docNumber));
  return n.erase(0, std::min(n.size(), n.find_first_not_of(' ')));
}

}  // namespace dockeys
