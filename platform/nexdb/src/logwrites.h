// Writes of the folder database's log, kept together until a commit's last frame.
#pragma once

namespace nx::detail {

// Makes the wrapper the default VFS of the process; once, before any
// connection opens (a default VFS without the calls it forwards stays).
void KeepLogWritesTogether();

}  // namespace nx::detail
