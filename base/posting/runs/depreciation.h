// Fixed-asset depreciation: a run (started from the screen "RSGenFixedAssets",
// maint/fixedasset/depreciation_screen.h) depreciates the open assets of a
// code range month by month up to a date, or undoes the last depreciation of
// each asset, and writes the amounts as an unposted GL transaction of journal
// "FA" (posted later like any GL transaction).
//
// A run first walks the assets and decides, asking its questions while
// nothing is locked; then the changed assets, the GL lines and the GL header
// are written in one record-manager transaction, so a failure leaves none of
// them.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/fixedasset_record.h"
#include "records/gltran_record.h"

struct FieldTableEntry;

inline constexpr char kDeprScreenName[] = "RSGenFixedAssets";
inline constexpr char kDeprJournal[] = "FA";
inline constexpr char kDeprSummaryText[] = "Summ. Asset Depreciation";

inline constexpr int kMsgDeprNothingDone = 197;
inline constexpr int kMsgDeprDone = 283;
inline constexpr int kMsgDeprLifeZero = 841;
inline constexpr int kMsgDeprAssetNotOpen = 1231;
inline constexpr int kMsgDeprSameMonth = 1233;

// Where the line numbers of a run start: debits count up from 0, credits
// from 16000.
inline constexpr int32_t kDeprFirstDebitLine = 0;
inline constexpr int32_t kDeprFirstCreditLine = 16000;

// The fields of the screen's table that show a run's progress.
inline constexpr int kDeprFieldCount = 8;
inline constexpr int kDeprFieldAsset = 9;

// One run over the assets. The handles are the caller's open files; fields,
// when given, is the screen's table (fields 8 and 9 show the progress).
struct DeprJob {
  int16_t glHeaders = 0;  // ZORGLTH
  int16_t glLines = 0;    // ZORGLTD
  int16_t journals = 0;   // ZORGLJL
  int16_t assets = 0;     // ZORASST
  int32_t date = 0;       // stored date
  char first[kFixedAssetCodeSize] = {};  // empty: from the first code
  char last[kFixedAssetCodeSize] = {};   // empty: to the last code
  char reference[11] = {};               // the GL header's reference
  bool post = true;                      // write the GL transaction
  bool detail = true;                    // two lines per asset, else merged lines per account
  FieldTableEntry* fields = nullptr;

  // What the run did.
  int count = 0;             // assets changed (or undone)
  double total = 0;          // sum of the amounts
  bool retired = false;      // an asset reached its end date
  TagGLHeader header{};      // the GL header, when one was made
  bool headerMade = false;
  int32_t nextDebit = kDeprFirstDebitLine;
  int32_t nextCredit = kDeprFirstCreditLine;
};

// Depreciates the open assets of the range (key 2: status 'O', then code)
// for the job's date. 0 when an asset was retired or an amount depreciated;
// -1 when nothing was (message 197); else the record-manager status of the
// failure, reported, with nothing written.
int DeprRun(DeprJob* job);
// Undoes the last depreciation of every asset of the range whose undo flag
// is set, with the GL lines reversed. 0, or -1 when no asset was undone
// (message 197), or the status of a failure (nothing written).
int DeprUndoRun(DeprJob* job);

// ---- The steps of a run, for the run itself --------------------------------------------

// What one asset's depreciation for a date does to the asset: *amount (0 when
// none) and *retired; true when the asset changed and is to be written.
bool DeprAssetCompute(TagFixedAsset* asset, int32_t date, double* amount, bool* retired);
// Whether date's month comes after the last depreciation's; in the same
// month, message 1233 asks (No by default).
bool DeprPeriodDue(int32_t lastDate, int32_t date);
void DeprSetLastDate(TagFixedAsset* asset, int32_t date);
// Adds the amount to the accumulated depreciation, never taking the book
// value below salvage: *amount is reduced to what fits.
void DeprApply(TagFixedAsset* asset, double* amount);
void DeprUndoSave(TagFixedAsset* asset, const TagFixedAsset& before, double amount);
void DeprUndo(TagFixedAsset* asset);
