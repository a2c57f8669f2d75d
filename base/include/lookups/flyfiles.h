// Two lists whose rows are kept in memory, not read from a data file: the
// files of a folder that match a name pattern, and the entities of the audit
// trail.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "findery/findery.h"

inline constexpr int kAuditEntities = 33;
inline constexpr int kAuditEntityNameSize = 41;

#pragma pack(push, 1)
struct TagAuditEntity {
  int32_t number;
  char name[kAuditEntityNameSize];
};
#pragma pack(pop)
static_assert(sizeof(TagAuditEntity) == 45);

// The 33 entities, in number order.
const TagAuditEntity* AuditEntityTable();

// Lists the files of folder that match pattern (without regard to case) in
// the folder dialog. 1 when one was chosen: folder then holds the folder, a
// '/' when it did not end with one, and the chosen name (folder must have
// room for that); 0 otherwise, folder unchanged.
ZORBASE_API int FlyFiles(char* folder, const char* pattern, int top, int left, int rows, int width);

// Lists the audit-trail entities; 1 when one was chosen, its number then in
// out as decimal text; 0 otherwise. The first argument is not used.
int FlyAuditEntities(void* unused, char* out, int top, int left, int rows, int width);
