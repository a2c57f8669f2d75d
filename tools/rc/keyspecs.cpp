/*
 * Looks up a file's key segments in the compiled definitions through their index. The read starts
 * at the blank-padded name followed by zero bytes, which sorts at sequence number 0, and goes on
 * until the name changes. Segments thus arrive in the order needed to create a file.
 */
#include "keyspecs.h"

#include <cstdio>
#include <cstring>

#include "core/datafiletable.h"
#include "records/keydef_record.h"

namespace rc {

int ReadKeySpecs(const std::string& keyDefs, const char* table, const char* tool, std::vector<nx::NxKeySpec>* specs,
                 int* keyCount) {
  int16_t h = 0;
  int16_t st = NxOpen(&h, keyDefs.c_str(), nx::kModeReadOnly);
  if (st) {
    std::fprintf(stderr, "%s: cannot open %s (status %d)\n", tool, keyDefs.c_str(), st);
    return st;
  }
  const size_t tableLength = std::strlen(table);
  unsigned char key[nx::kMaxKeyLength + 1] = {};
  std::memset(key, ' ', kKeyDefNameSize);
  std::memcpy(key, table, tableLength);
  KeyDefRecord rec;
  int highest = -1;
  for (int16_t op = nx::kOpGetGreaterOrEqual;; op = nx::kOpGetNext) {
    st = NxRead(op, h, key, &rec, sizeof rec);
    if (st) break;
    std::string name(rec.fileName, kKeyDefNameSize);
    name.erase(name.find_last_not_of(' ') + 1);
    if (name != table) break;
    specs->push_back(rec.segment);
    // Key numbers start at 0, so the highest one plus 1 gives the count.
    if (rec.keyNumber > highest) highest = rec.keyNumber;
  }
  NxClose(h);
  if (specs->empty()) {
    std::fprintf(stderr, "%s: %s has no keys of %s\n", tool, keyDefs.c_str(), table);
    return nx::kEndOfFile;
  }
  *keyCount = highest + 1;
  return 0;
}

}  // namespace rc
