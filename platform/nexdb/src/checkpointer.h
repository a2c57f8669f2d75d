// The log of a folder's database moved into it on a thread of its own, so
// that a save rarely waits for the copy and the syncs.
#pragma once
#include <string>

namespace nx::detail {

struct Folder;

// After a commit that left `frames` in the log, at least the folder's
// checkpoint count: true when the folder's checkpointer takes the log (or
// has it under way), false when the save must move it itself now (the
// checkpointer is off, cannot start, has fallen behind, or left a tail short
// enough that moving it lets the log start again from its beginning).
bool LogTakenAside(Folder* fo, const std::string& dbPath, int frames);

// Stops the folder's checkpointer, waiting for a move under way, and closes
// its connection: the folder's own connection is then the last one.
void StopCheckpointer(Folder* fo);

}  // namespace nx::detail
