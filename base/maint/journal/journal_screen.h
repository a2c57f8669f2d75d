// The journal-code screen (ZORGLJL, data file 23): a journal code and the
// number of its last transaction, from which the next number is drawn.
// Records are written without audit entries.
#pragma once
#include <cstdint>

#include "findery/findery.h"
#include "maint/maintframe.h"
#include "posting/ledger/journal.h"

inline constexpr int kJournalFieldCode = 1;
inline constexpr int kJournalFieldLast = 2;
inline constexpr int kMsgJournalCodeMissing = 51;
inline constexpr int kMsgJournalDeleteQuestion = 1319;
inline constexpr char kJournalRangeText[] = "The Last Transaction must be between 0 and 2000000000";

// The screen's fields and the record members they show.
const FieldBindings& JournalFieldTable();

class JournalScreen : public MaintFrame {
 public:
  JournalScreen();

  JournalRec& Journal() { return *reinterpret_cast<JournalRec*>(Record()); }

  void Show() override;
  int32_t Collect() override;
  int32_t CodeExit() override;
  int32_t DeleteChecks() override;
  void MoreKeys() override;

  int32_t Save() override;
  int32_t Delete() override;
  int32_t LastExit();
};

// The highest transaction number of the journal among the ledger headers of
// ZORGLTH (handle open on it): 0 when it has none. A failed read gives -1
// (reported).
int64_t JournalHighestOnFile(int16_t headerHandle, const char* code);

// With a caller's block 0x4400 when a journal was saved, 0x4000 when the last
// thing done was a delete, else 0; without one 0.
int32_t EditJournalCodes(TagLookUp* caller);
