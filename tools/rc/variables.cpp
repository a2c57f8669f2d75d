// zorrc variables KEYDEFS SOURCE OUTPUT: builds the form variables
// dictionary WZORVAR.DB from its source text (resources/dictionary/
// wzorvar.dict), laid out by the compiled key definitions. Nothing is written
// unless the whole source is valid.
#include <cstdio>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "keyspecs.h"
#include "nexdb/nexdb.h"
#include "rc.h"
#include "vardict/vardict.h"

namespace {

// Reads the dictionary text, then the key layout, and only then starts a transaction in which the
// file is created and filled. The returns before NxBegin need no cleaning up; after it, a failure
// to create, open or insert leads to NxAbort.
int Compile(const std::vector<std::string>& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: zorrc variables KEYDEFS SOURCE OUTPUT\n");
    return 2;
  }
  std::vector<TagVariable> entries;
  std::string error;
  // Parsed before anything else, so a mistake in the source is reported without the database being
  // touched.
  if (rc::VariablesParse(args[1], &entries, &error)) {
    std::fprintf(stderr, "zorrc variables: %s\n", error.c_str());
    return 1;
  }
  const DataFileEntry* entry = DataFileByName("WZORVAR.DB", false);
  if (!entry) return 1;
  std::vector<nx::NxKeySpec> specs;
  int keyCount = 0;
  if (rc::ReadKeySpecs(args[0], entry->name, "zorrc variables", &specs, &keyCount)) return 1;
  nx::NxFileSpec file{};
  file.recordLength = static_cast<int16_t>(entry->recordLength);
  file.pageSize = static_cast<int16_t>(entry->pageSize);
  file.keyCount = static_cast<int16_t>(keyCount);
  const std::string& out = args[2];
  if (int16_t st = NxBegin()) {
    std::fprintf(stderr, "zorrc variables: no transaction (status %d)\n", st);
    return 1;
  }
  // The key specifications are passed as one block with its size in bytes, while file.keyCount
  // counts keys; a key of several segments takes several entries.
  int16_t st = NxCreate(out.c_str(), &file, specs.data(), static_cast<int16_t>(specs.size() * sizeof(nx::NxKeySpec)), 1);
  int16_t handle = 0;
  if (!st) st = NxOpen(&handle, out.c_str(), nx::kModeNormal);
  // Stops at the first failed insert. Entries go in as they stand in memory, in source order, and
  // the message counts them from 1.
  for (size_t i = 0; !st && i < entries.size(); ++i) {
    st = NxWrite(nx::kOpInsert, handle, nullptr, &entries[i], sizeof entries[i]);
    if (st) std::fprintf(stderr, "zorrc variables: inserting entry %zu failed (status %d)\n", i + 1, st);
  }
  // Closed before the transaction is ended either way.
  if (handle) NxClose(handle);
  if (st) {
    NxAbort();
    std::fprintf(stderr, "zorrc variables: %s not built (status %d)\n", out.c_str(), st);
    return 1;
  }
  if (int16_t end = NxEnd()) {
    std::fprintf(stderr, "zorrc variables: %s not committed (status %d)\n", out.c_str(), end);
    return 1;
  }
  return 0;
}

const bool kRegistered =
    rc::Register({"variables", "KEYDEFS SOURCE OUTPUT   the form variables dictionary WZORVAR.DB", &Compile});

}  // namespace
