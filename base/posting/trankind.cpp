/*
 * Builds a line-file search key from zeros, the journal code where lines carry one, and the header
 * bytes naming the transaction.
 */
#include "posting/trankind.h"

#include "panelkit/text.h"

void TranFirstLineKey(const TranKindDesc& k, const void* header, char* key, size_t keySize) {
  std::memset(key, 0, keySize);
  if (k.lineJournal.Has() && k.journal) PkTextPadCopy(key + k.lineJournal.offset, k.journal, kJournalCodeChars);
  std::memcpy(key + k.lineTran.offset, static_cast<const char*>(header) + k.lineTranAt,
              static_cast<size_t>(k.lineTran.size));
}
