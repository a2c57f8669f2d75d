/*
 * Reads text out of fixed-width history fields and formats transaction numbers as stored.
 */
#include "lookupfolder.h"

#include <string>

#include "records/doc_record.h"
#include "records/prodtran_record.h"

namespace lookuptest {

std::string History::Field(int offset, int size) const {
  std::string s(reinterpret_cast<const char*>(bytes + offset), strnlen(reinterpret_cast<const char*>(bytes + offset), size));
  // For an all-blank field npos + 1 wraps to 0, giving an empty string.
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string TranNumber(int n) {
  char text[sizeof(ProdTranRec::TranNumber)];
  DocNumberPut(text, std::to_string(n).c_str());
  return text;
}

}  // namespace lookuptest
