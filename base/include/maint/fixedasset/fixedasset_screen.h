// The fixed-asset screen (ZORASST, data file 9): what an asset cost, since
// when and how long it is depreciated, by which method, on which accounts,
// and how far its depreciation has come.
#pragma once
#include <bitset>
#include <cstdint>

#include "core/export.h"
#include "core/filehandle.h"
#include "core/screenfields.h"
#include "maint/maintframe.h"
#include "records/fixedasset_record.h"
#include "records/interfacepref_record.h"

// Fields of the screen.
enum FixedAssetField : int {
  kFaCode = 1, kFaDescription, kFaStatus, kFaAcquired, kFaText1, kFaText2, kFaText3, kFaText4, kFaMethod, kFaRate,
  kFaLife, kFaEndDate, kFaLastDepr, kFaRemaining, kFaAssetAcct, kFaAssetDesc, kFaAccumAcct, kFaAccumDesc,
  kFaExpenseAcct, kFaExpenseDesc, kFaCost, kFaSalvage, kFaDepreciable, kFaAccumulated
};

inline constexpr int kEditFixedAssetsCommand = 125;
inline constexpr int kRightAddAsset = 21;
inline constexpr int kRightChangeAsset = 216;
inline constexpr int kRightDeleteAsset = 217;

inline constexpr int kMsgFaInvalidDate = 13;
inline constexpr int kMsgFaAccountMissing = 27;
inline constexpr int kMsgFaAccountNotOnFile = 69;
inline constexpr int kMsgFaGeneralAccount = 145;
inline constexpr int kMsgFaKeys = 327;
inline constexpr int kMsgFaNegative = 487;
inline constexpr int kMsgFaCodeMissing = 833;
inline constexpr int kMsgFaLifeZero = 841;
inline constexpr int kMsgFaAccumulatedAbove = 843;
inline constexpr int kMsgFaNonDeprQuestion = 1127;
inline constexpr int kMsgFaCostZeroQuestion = 1129;
inline constexpr int kMsgFaDeleteQuestion = 1131;

// Months from one stored date to a later one: a month that is not complete
// (the later day of the month below the earlier) does not count; never
// below 0.
int32_t AssetMonthsBetween(int32_t from, int32_t to);

class FixedAssetScreen : public MaintFrame {
 public:
  FixedAssetScreen();
  ~FixedAssetScreen() override;

  TagFixedAsset& Asset() { return *reinterpret_cast<TagFixedAsset*>(Record()); }
  bool FieldProtected(int field) const { return field > 0 && field <= kFaAccumulated && protected_[field]; }
  // Whether the screen got as far as its form (false: it could not start).
  bool Started() const { return started_; }

  void Defaults(uint8_t* record) override;
  void Show() override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  int32_t FieldLookup(int field) override;
  void MoreKeys() override;
  void Opened() override;
  void Closing() override;

  int32_t CodeExit() override;
  int32_t Lookup() override;
  int32_t Delete() override;
  int32_t Start() override;

  int32_t StatusEntry();
  int32_t StatusExit();
  int32_t MethodExit();
  int32_t DateExit();
  int32_t LifeEntry();
  int32_t LifeExit();
  int32_t AccountExit();
  int32_t AmountExit();
  int32_t AddAccountKey();
  int32_t NotesKey();
  int32_t NoteNameKey();

  // The checks of an open asset before a save or a note: 0, or 128 with the
  // message shown and the cursor on the field.
  int32_t SaveChecks();

  InterfacePref iface{};

 private:
  void Protect(int field, bool on);
  char StatusOnForm();
  void ApplyStates(char status);
  void ClearDepreciation();
  void RecomputeEnd();
  void RecomputeLife();
  void RecomputeRemaining();
  void ShowDepreciable();
  int32_t AccountCheck(int field, bool show);
  // Months the depreciation run has taken already.
  int32_t MonthsDepreciated();

  std::bitset<kFaAccumulated + 1> protected_;
  ::FileHandle accounts_;
  int statusOnEntry_ = 0;
  int32_t lifeOnEntry_ = 0;
  bool started_ = false;
};

// The screen's fields and the record members they show.
const FieldBindings& FixedAssetFieldTable();

// Menu command 125: 0 after a run (or a refused menu right), 1 when the screen
// cannot start.
ZORBASE_API int32_t EditFixedAssets();
