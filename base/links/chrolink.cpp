/*
 * Loads two shared libraries at run time and puts a forwarding function in front of the entries
 * listed in CHROLINK_ENTRIES. Loading fills g_loaded from dlsym and publishes its address in
 * g_table; a forwarder calls its slot there when bound and otherwise returns the entry's default.
 * Unloading withdraws the table first, then clears the slots and closes the libraries. A table
 * given to ChrolinkTableSet takes the same place in g_table, so forwarders treat it like the
 * loaded one.
 */
#include "links/chrolink.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "core/datafiles.h"
#include "panelkit/boxes.h"

namespace {

ChrolinkTable g_loaded{};
void* g_library[2] = {nullptr, nullptr};
int32_t g_values[2] = {0, 0};
std::string g_folder;
std::string g_error;
std::atomic<const ChrolinkTable*> g_table{nullptr};

const ChrolinkTable* T() { return g_table.load(); }

const char* const kLibraryName[2] = {CHROLINK_LIBRARY_LINK, CHROLINK_LIBRARY_DATABASE};

void Forget(int library) {
#define FORGET_F(no, R, name, lib, params, args, unbound) \
  if (lib == library) g_loaded.name = nullptr;
#define FORGET_P(no, name, lib, params, args) \
  if (lib == library) g_loaded.name = nullptr;
  CHROLINK_ENTRIES(FORGET_F, FORGET_P)
#undef FORGET_F
#undef FORGET_P
}

// A name the library lacks comes back from dlsym as null, so that entry alone stays unbound and
// loading still succeeds.
void Bind(int library) {
  void* h = g_library[library];
#define BIND_F(no, R, name, lib, params, args, unbound) \
  if (lib == library) g_loaded.name = reinterpret_cast<ChrolinkEntry_##name>(dlsym(h, #name));
#define BIND_P(no, name, lib, params, args) \
  if (lib == library) g_loaded.name = reinterpret_cast<ChrolinkEntry_##name>(dlsym(h, #name));
  CHROLINK_ENTRIES(BIND_F, BIND_P)
#undef BIND_F
#undef BIND_P
}

std::string Folder() {
  if (!g_folder.empty()) return g_folder;
  const char* program = ProgramPath();
  return program ? program : "";
}

// Opens one library by its absolute path. Absent: false with no error; there
// but unusable: false with the loader's reason.
bool Open(int library) {
  std::string folder = Folder();
  if (folder.empty() || folder[0] != '/') return false;
  if (folder.back() != '/') folder += '/';
  const std::string path = folder + kLibraryName[library];
  struct stat st{};
  // This test tells absent from unusable: an absent library leaves g_error empty, so no box
  // appears later.
  if (stat(path.c_str(), &st) != 0) return false;
  g_library[library] = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!g_library[library]) {
    const char* why = dlerror();
    g_error = why ? why : path + ": cannot be loaded";
    std::fprintf(stderr, "vantrel: time-billing link: %s\n", g_error.c_str());
    return false;
  }
  Bind(library);
  return true;
}

// What a bound entry's forwarder gives: its result, but attaching a template
// answers 0 whatever the library says.
template <int Export, class R>
R Answer(R result) {
  // The library has already been called by now; only its result is replaced. The unbound answer
  // does not pass through here.
  if constexpr (Export == 3332) return static_cast<R>(0);
  return result;
}

}  // namespace

void ChrolinkUnload() {
  const ChrolinkTable* loaded = &g_loaded;
  // Withdraws only the loaded table; one set by ChrolinkTableSet stays. The exchange writes to its
  // first argument on failure, hence the local pointer.
  g_table.compare_exchange_strong(loaded, nullptr);
  for (int library : {CHROLINK_DATABASE, CHROLINK_LINK}) {
    Forget(library);
    if (g_library[library]) dlclose(g_library[library]);
    g_library[library] = nullptr;
  }
}

// Returns 0 only when both libraries open. If just the second fails the result is 1, yet the first
// one's entries stay bound and published.
int ChrolinkLoad(int32_t value1, int32_t value2) {
  ChrolinkUnload();
  g_error.clear();
  if (!Open(CHROLINK_LINK)) return 1;
  g_values[0] = value1;
  g_values[1] = value2;
  g_table.store(&g_loaded);
  return Open(CHROLINK_DATABASE) ? 0 : 1;
}

const char* ChrolinkLoadError() { return g_error.c_str(); }

bool ChrolinkLoadFailureShown() {
  if (g_error.empty()) return false;
  std::vector<std::string> lines = {"The time-billing link cannot be used:"};
  // The loader's reason names the library first: "path: why".
  const size_t cut = g_error.find(": ");
  // Splits at the first separator only: "/app/a.so: bad: x" gives "/app/a.so" and "bad: x".
  if (cut == std::string::npos) {
    lines.push_back(g_error);
  } else {
    lines.push_back(g_error.substr(0, cut));
    lines.push_back(g_error.substr(cut + 2));
  }
  PkMessageBox(lines, nullptr, 0, kPkBoxPlain, nullptr);
  return true;
}

// Takes effect at the next load; libraries already open stay as they are.
void ChrolinkFolderSet(const char* folder) { g_folder = folder ? folder : ""; }

// The previous table is returned so that the caller can put it back.
const ChrolinkTable* ChrolinkTableSet(const ChrolinkTable* table) { return g_table.exchange(table); }

int ChrolinkTestPostSecurity() {
  void* database = ChrolinkGetCurrentDatabase();
  if (DB_CTTestSecurity(database, 60, 1) == 0) return 0;
  return DB_CTTestSecurity(database, 63, 1) != 0 ? 1 : 0;
}

// The table pointer is read once, so the null test and the call use the same table even if g_table
// changes between them.
#define FORWARD_F(no, R, name, lib, params, args, unbound)                          \
  R name params {                                                                   \
    const ChrolinkTable* t = T();                                                   \
    return t && t->name ? Answer<no>(t->name args) : static_cast<R>(unbound); \
  }
#define FORWARD_P(no, name, lib, params, args) \
  void name params {                           \
    const ChrolinkTable* t = T();              \
    if (t && t->name) t->name args;            \
  }
CHROLINK_ENTRIES(FORWARD_F, FORWARD_P)
#undef FORWARD_F
#undef FORWARD_P

int32_t DB_HeaderRecords() { return DB_HeaderRecords(g_values[0], g_values[1]); }

void* DB_CTOpenDefaultDatabase2(const char* folder, void* window) { return DB_CTOpenDefaultDatabase(folder, window); }
