/*
 * Finds, upgrades and opens the station file, and ties the session to one station record in it.
 * StationFileOpen is the way in: it has the layout recognised by file name and record length,
 * converts an older file through a work file, and sees to it that the default station exists.
 * StationValidate then looks up an id given at launch, and AskStationId one typed on a screen.
 * Both first give the session the default station, so an early return still leaves a usable id,
 * and both pass the result to the shared state and the status line through SessionStation.
 */
#include "company/station.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filespec.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "core/userfolder.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/launch.h"
#include "panelkit/panelkit.h"
#include "panelkit/status.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "settings/stationprinter.h"
#include "settings/systemdate.h"

namespace {

constexpr int kStationFile88 = kStationFile;
constexpr const char* kZor4Name = "ZOR4STN.DB";
constexpr const char* kWorkExtension = "TMP";
constexpr int kSysOptAskStation = 1;
constexpr int kMsgStationNew = 1125;
constexpr int kMsgIdBlank = 21;
constexpr int kMsgDateBad = 13;
constexpr int kHelpStation = 1192;
constexpr int kFieldId = 1;
constexpr int kFieldDate = 2;

// Trailing blanks of the folder are dropped and a slash is added where needed: "data  " and "X.DB"
// give "data/X.DB". A null or empty folder gives the bare name.
std::string InFolder(const char* folder, const char* name) {
  std::string path = folder ? folder : "";
  while (!path.empty() && path.back() == ' ') path.pop_back();
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

// Any status but "not found" counts as present, so a file that exists but cannot be reached is not
// taken for a missing one.
bool Present(const std::string& path) { return NxExists(path.c_str()) != nx::kFileNotFound; }

// Replaces the extension: "X.DB" becomes "X.TMP". The result must be the name under which
// FileCreate makes the file from kWorkExtension, because StationFileOpen opens and renames it by
// this name.
std::string WorkName() {
  std::string name = FileName(kStationFile88);
  return name.substr(0, name.rfind('.') + 1) + kWorkExtension;
}

void Report(int status, int operation, const std::string& path) {
  MsgDbErrorPath(status, 1, operation, path.c_str(), 0);
}

// The record length of the data file at path; 0 after a failure (reported).
int RecordLength(const std::string& path) {
  FileHandle file;
  // Opened read-only, as measuring needs no right to write.
  if (int st = file.OpenPath(path.c_str(), nx::kModeReadOnly)) {
    Report(st, -100, path);
    return 0;
  }
  nx::NxFileSpec spec{};
  if (int st = FileSpecRead(file.get(), &spec)) {
    Report(st, -100, path);
    return 0;
  }
  return spec.recordLength;
}

// id blank-padded to 14 characters in capitals, as the key holds it.
void KeyOf(const char* id, char* out) {
  std::memset(out, 0, kStationIdSize);
  // The format both pads and cuts: "ab" becomes "AB" and twelve blanks, and a longer id loses what
  // follows its 14th character. A null id gives all blanks.
  std::snprintf(out, kStationIdSize, "%-14.14s", id ? id : "");
  // The cast matters for accented letters, since toupper is undefined for negative char values.
  for (int i = 0; i < kStationIdSize - 1; ++i) out[i] = char(std::toupper(static_cast<unsigned char>(out[i])));
}

// The id goes through KeyOf, so case and trailing blanks do not matter to the search. The record
// is cleared first, so that nothing from an earlier read is left in it. Returns the database
// status, 0 when found.
int ReadStation(int16_t handle, const char* id, StationRecord* record) {
  char key[nx::kMaxKeyLength + 1] = {};
  KeyOf(id, key);
  std::memset(record, 0, sizeof *record);
  return NxRead(nx::kOpGetEqual, handle, key, record, sizeof *record);
}

// All is zero but the id, in key form, and the starting colour table. Callers add what else they
// need before the insert.
StationRecord NewStation(const char* id) {
  StationRecord r{};
  KeyOf(id, r.id);
  ColorTableInit(r.colors, 0);
  return r;
}

// The session's station: shared state and status line; colours when asked.
void SessionStation(const StationRecord* record, const char* id, bool colors) {
  SharedState* st = SharedStateGet();
  std::memset(st->stationId, 0, sizeof st->stationId);
  // At most kStationIdSize - 1 characters are copied into the cleared field, which keeps the
  // closing zero.
  std::memcpy(st->stationId, id, strnlen(id, kStationIdSize - 1));
  PkStatusInfoGet()->SetStation(st->stationId);
  // The record may be null, as when the default station is set before any file is open; the
  // colours then stay as they are.
  if (record && colors) std::memcpy(st->colorTable, record->colors, sizeof st->colorTable);
}

// True when the flag is 0: a found station's colours then replace the session's. With any other
// value the session keeps the colours it has.
bool ColorsTaken() { return SharedStateGet()->stationColorFlag == 0; }

// Copies every record of an old file into the current layout. The id, the carried part and the
// colours are common to the old layouts and are moved here; fill adds what differs. Old sets the
// size of the read buffer and the offsets.
template <typename Old, typename Fill>
int Convert(int16_t newHandle, const char* oldPath, Fill fill) {
  FileHandle old;
  if (int st = old.OpenPath(oldPath, nx::kModeNormal)) {
    Report(st, -100, oldPath);
    return st;
  }
  Old rec{};
  char key[nx::kMaxKeyLength + 1] = {};
  int st = NxRead(nx::kOpGetFirst, old.get(), key, &rec, sizeof rec);
  // A record longer than the layout read gives its first bytes (22).
  while (st == 0 || st == nx::kDataBufferLength) {
    // Starts at zero, so whatever an old layout lacks is zero in the new record.
    StationRecord wide{};
    std::memcpy(wide.id, rec.id, sizeof wide.id);
    wide.id[kStationIdSize - 1] = 0;
    std::memcpy(wide.carried, rec.carried, sizeof wide.carried);
    std::memcpy(wide.colors, rec.colors, sizeof wide.colors);
    fill(rec, &wide);
    char newKey[nx::kMaxKeyLength + 1] = {};
    // One failed insert, a duplicate id included, stops the conversion. StationFileOpen then
    // deletes the work file and does not install it.
    if (int w = NxWrite(nx::kOpInsert, newHandle, newKey, &wide, sizeof wide)) {
      MsgDbError(w, 1, nx::kOpInsert, kStationFile88, 0);
      return w;
    }
    // Cleared before each read, so that a shorter record does not keep the tail of the one before.
    rec = {};
    st = NxRead(nx::kOpGetNext, old.get(), key, &rec, sizeof rec);
  }
  // End of file is the normal way out, also for an old file without records.
  if (st == nx::kEndOfFile) return 0;
  Report(st, nx::kOpGetNext, oldPath);
  return st;
}

// The parameter is a reference to an array of exactly three, so a layout with another number of
// printers would not compile.
void OldPrinters(const StationPrinterOld (&from)[3], StationRecord* to) {
  for (int i = 0; i < 3; ++i) StationPrinterConvert(&to->printers[i], &from[i]);
}

// Puts the finished work file in place of the old file (none for a new
// station file), in one transaction.
int WorkFileInstall(const std::string& old, const std::string& work, const std::string& current) {
  TxnScope txn(kStationFile88);
  int st = txn.Begin();
  // The delete has to come before the rename, because in the 720 layout the old file bears the
  // very name the work file is about to get.
  if (st == 0 && !old.empty() && (st = NxDelete(old.c_str()))) Report(st, nx::kOpDelete, old);
  if (st == 0 && (st = NxRename(work.c_str(), current.c_str()))) Report(st, 0, current);
  // Committed when both steps worked; a failure in either skips the commit and its status goes
  // back to the caller.
  if (st == 0) st = txn.Commit();
  return st;
}

// ---- The station-id screen -----------------------------------------------------


struct StationScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> table = FieldTableOf(StationFieldTable());
  // Points into the table vector, so the table must not grow and the screen must not be copied
  // while this is in use.
  FieldTableEntry* fields = table.data();
  // Borrowed: the FileHandle in AskStationId owns and closes it.
  int16_t handle = 0;
};

int32_t StationScreenInit(TagForm* form) {
  StationScreen* screen = PkController<StationScreen>(form);
  if (!screen) return kPkGoOn;
  PkFieldSet(screen->fields, kFieldId, "");
  PkFieldSetDate(screen->fields, kFieldDate, PkToday());
  return kPkGoOn;
}

// Serves both F10 and leaving the date field. The date is checked and handed to the session first,
// and the station is looked up afterwards, so the working date is set even if no station is
// chosen.
int32_t StationIdAccept(TagForm* form) {
  StationScreen* screen = PkController<StationScreen>(form);
  if (!screen) return kPkStay;
  const std::string dateText = PkFieldText(screen->fields, kFieldDate);
  const int32_t date = PkDateFromText(dateText.c_str());
  if (date == 0) {
    MsgShow(kMsgDateBad, kMsgOwnHelp);
    return kPkStay;
  }
  SessionDatesSet(0, PkDayNumber(date));
  // Going up from the date leads back to the id field, so the id is not looked up yet.
  if (form->lastKey == kPkKeyUp) return kPkGoOn;
  const std::string typed = PkFieldText(screen->fields, kFieldId);
  StationRecord record{};
  if (ReadStation(screen->handle, typed.c_str(), &record) == 0) {
    SessionStation(&record, record.id, ColorsTaken());
    char key[nx::kMaxKeyLength + 1] = {};
    NxWrite(nx::kOpUpdate, screen->handle, key, &record, sizeof record);
    return kPkEnd;
  }
  int choice = 1;
  MsgAsk(kMsgStationNew, MsgHelpContext(kMsgStationNew), &choice);
  // Declining ends the screen, and the session stays on the default station that AskStationId set
  // at its start.
  if (choice != 1) return kPkEnd;
  // The blank test comes after the question, so an empty id is refused when the user wants to add
  // it, with the cursor put back on the id.
  if (PkTextIsBlank(typed.c_str())) {
    MsgShow(kMsgIdBlank, kMsgOwnHelp);
    PkFieldCursor(screen->fields, kFieldId);
    return kPkCursorPlaced;
  }
  record = NewStation(typed.c_str());
  char key[nx::kMaxKeyLength + 1] = {};
  if (int st = NxWrite(nx::kOpInsert, screen->handle, key, &record, sizeof record)) {
    MsgDbError(st, 1, nx::kOpInsert, kStationFile88, 0);
    return kPkStay;
  }
  // A new station's colours are applied whatever the colour flag says, unlike those of a station
  // that was found.
  SessionStation(&record, record.id, true);
  return kPkEnd;
}

int32_t StationScreenLeave(TagForm* form) { return ScreenConfirmLeave(form); }

// The id typed and the working date: neither is copied to a record as such.

}  // namespace

// The accept routine hangs on the exit of the date, the last field, so moving on from there does
// the same as F10.
const FieldBindings& StationFieldTable() {
  static const FieldBindings table = {
      FieldUnbound(kFieldId, "%-14sC", kHelpStation),
      FieldUnbound(kFieldDate, "nn/nn/nnnn", kHelpStation).OnExit(&StationIdAccept),
  };
  return table;
}

int StationPrinterConvert(StationPrinter* to, const StationPrinterOld* from) {
  return ConvertStationPrinterRec(to, from);
}

// Turns the single drive letter of older layouts into a path: 'C' gives "C:\", and a zero or blank
// letter falls back to "A:\". A null path or a size of 0 or less writes nothing.
void StationDrivePath(char drive, char* path, int size) {
  if (!path || size <= 0) return;
  const char letter = (drive != 0 && drive != ' ') ? drive : 'A';
  std::snprintf(path, size_t(size), "%c:\\", letter);
}

// Tries the current name, then the older name, then the ZOR4 name, and the first one present
// decides. Names alone are not enough: the 720 layout shares its name with the current one and the
// 714 layout with the older one, so the record length separates them.
int StationFileVersion(const char* folder) {
  const std::string current = InFolder(folder, FileName(kStationFile88));
  if (Present(current)) {
    const int length = RecordLength(current);
    // A file that cannot be measured gives the same answer as no file. StationFileOpen tells the
    // two apart for the current name by testing again whether it is present.
    if (length == 0) return kStationNone;
    return length == int(sizeof(StationRecord720)) ? kStationWide720 : kStationCurrent;
  }
  const std::string older = InFolder(folder, FileNameOld(kStationFile88));
  if (Present(older)) {
    const int length = RecordLength(older);
    if (length == 0) return kStationNone;
    return length == int(sizeof(StationRecord714)) ? kStationOlder714 : kStationOlder;
  }
  return Present(InFolder(folder, kZor4Name)) ? kStationZor4 : kStationNone;
}

// This layout has just printers beyond the common parts, so the paths and the block stay zero. It
// also reads the ZOR4 file.
int StationConvert420(int16_t newHandle, const char* oldPath) {
  return Convert<StationRecord420>(newHandle, oldPath,
                                   [](const StationRecord420& r, StationRecord* w) { OldPrinters(r.printers, w); });
}

int StationConvert714(int16_t newHandle, const char* oldPath) {
  return Convert<StationRecord714>(newHandle, oldPath, [](const StationRecord714& r, StationRecord* w) {
    OldPrinters(r.printers, w);
    StationDrivePath(r.drive1, w->path1, sizeof w->path1);
    StationDrivePath(r.drive2, w->path2, sizeof w->path2);
    std::memcpy(w->block, r.block, sizeof w->block);
  });
}

// The printers are already in today's form here and are copied byte for byte; the drive letters
// still have to become paths.
int StationConvert720(int16_t newHandle, const char* oldPath) {
  return Convert<StationRecord720>(newHandle, oldPath, [](const StationRecord720& r, StationRecord* w) {
    std::memcpy(w->printers, r.printers, sizeof w->printers);
    StationDrivePath(r.drive1, w->path1, sizeof w->path1);
    StationDrivePath(r.drive2, w->path2, sizeof w->path2);
    std::memcpy(w->block, r.block, sizeof w->block);
  });
}

// Looks before it inserts, so it can run at each opening. Returns 0 whether the default station
// was there or has just been added, and otherwise the status of the insert, already reported.
int StationDefaultEnsure(int16_t handle) {
  StationRecord record{};
  if (ReadStation(handle, kStationDefaultId, &record) == 0) return 0;
  record = NewStation(kStationDefaultId);
  StationPrinter& p = record.printers[0];
  std::snprintf(p.name, sizeof p.name, "%s", kStationDefaultPrinter);
  p.flag1 = 'N';
  p.flag2 = 1;
  p.value2 = 0;
  char key[nx::kMaxKeyLength + 1] = {};
  int st = NxWrite(nx::kOpInsert, handle, key, &record, sizeof record);
  if (st) MsgDbError(st, 1, nx::kOpInsert, kStationFile88, 0);
  return st;
}

// Opens the station file of a folder, building or upgrading it first when it is not in the current
// layout. The handle stays 0 until everything has worked; after that the caller must close it.
int StationFileOpen(int16_t* handle, const char* folder, int16_t mode) {
  if (!handle) return nx::kInvalidOperation;
  *handle = 0;
  const int version = StationFileVersion(folder);
  const std::string current = InFolder(folder, FileName(kStationFile88));
  if (version != kStationCurrent) {
    std::string old;
    switch (version) {
      case kStationZor4: old = InFolder(folder, kZor4Name); break;
      case kStationOlder:
      case kStationOlder714: old = InFolder(folder, FileNameOld(kStationFile88)); break;
      // Here the old and the current path are the same, and the conversion reads from it until
      // WorkFileInstall replaces it.
      case kStationWide720: old = current; break;
      default: break;
    }
    // A file that could not be measured is never built over.
    if (version == kStationNone && Present(current)) return nx::kIoError;
    const std::string work = InFolder(folder, WorkName().c_str());
    if (int st = FileCreate(kStationFile88, 0, folder, kWorkExtension, nullptr)) return st;
    int st = 0;
    {
      // Lives in its own block so that the work file is closed before it is renamed or deleted
      // below.
      FileHandle fresh;
      st = fresh.OpenPath(work.c_str(), mode, OpenReport::kAll);
      if (st == 0) {
        switch (version) {
          case kStationZor4:
          case kStationOlder: st = StationConvert420(fresh.get(), old.c_str()); break;
          case kStationOlder714: st = StationConvert714(fresh.get(), old.c_str()); break;
          case kStationWide720: st = StationConvert720(fresh.get(), old.c_str()); break;
          default: break;
        }
      }
      // The default station goes in after the conversion, so one carried over from the old file is
      // kept and not inserted twice.
      if (st == 0) st = StationDefaultEnsure(fresh.get());
    }
    if (st == 0) st = WorkFileInstall(old, work, current);
    if (st != 0) {
      // A failed conversion costs just the work file: the old file is read during it and not
      // replaced before WorkFileInstall.
      NxDelete(work.c_str());
      return st;
    }
  }
  int16_t h = 0;
  int st = NxOpen(&h, current.c_str(), mode);
  // A user who cannot write the program folder still reads the stations.
  if (st == nx::kPermissionDenied && mode == nx::kModeNormal && version == kStationCurrent)
    st = NxOpen(&h, current.c_str(), nx::kModeReadOnly);
  if (st) {
    Report(st, -100, current);
    return st;
  }
  if (version == kStationCurrent) {
    // A station file made by an interrupted upgrade of older programs may
    // lack the default station.
    if (int d = StationDefaultEnsure(h)) {
      // The handle has not been given to the caller yet, so it must be closed here.
      NxClose(h);
      return d;
    }
  }
  *handle = h;
  return 0;
}

// Settles the session's station from an id given at launch. Returns false in one case, when adding
// a new station fails. Both outputs may be null, and created is set for a station that was found
// as well as for a new one.
bool StationValidate(int* ask, const char* launchId, int* created) {
  int askLocal = 0, createdLocal = 0;
  if (!ask) ask = &askLocal;
  if (!created) created = &createdLocal;
  SessionStation(nullptr, kStationDefaultId, false);
  *ask = SysPrefIsYes(kSysOptAskStation) ? 1 : 0;
  int16_t h = 0;
  // Without a station file the start goes on with the default station set above, so this is not a
  // failure.
  if (StationFileOpen(&h, UserFolder(SharedStateGet()->baseFolder), nx::kModeNormal) != 0) return true;
  // From here the handle has an owner, which closes it on each of the returns below.
  FileHandle file = FileHandle::Adopt(h);
  StationRecord record{};
  // A station named at launch is the session's whether or not the company
  // asks for ids: several stations on one machine keep their own printers
  // and window places. The flag only decides whether the screen asks when
  // none was named.
  if (!launchId || PkTextIsBlank(launchId)) {
    // The default station's colours are loaded if the company does not ask for ids. If it does,
    // the choice on the screen brings its own.
    if (!*ask && ReadStation(h, kStationDefaultId, &record) == 0 && ColorsTaken())
      std::memcpy(SharedStateGet()->colorTable, record.colors, sizeof record.colors);
    return true;
  }
  char key[nx::kMaxKeyLength + 1] = {};
  if (ReadStation(h, launchId, &record) == 0) {
    SessionStation(&record, record.id, ColorsTaken());
    NxWrite(nx::kOpUpdate, h, key, &record, sizeof record);
    *created = 1;
    return true;
  }
  char id[kStationIdSize];
  KeyOf(launchId, id);
  std::string shown(id);
  // Takes the padding off again for the message, so that the user sees "AB" without twelve blanks
  // behind it.
  shown.erase(shown.find_last_not_of(' ') + 1);
  char line[96];
  std::snprintf(line, sizeof line, "Station Id \"%s\" does not exist, choose one of the following options:",
                shown.c_str());
  const int answer = PkMessageBox({line}, "\x01" "Add Id,Continue", MsgHelpContext(kMsgStationNew),
                                  kPkBoxQuestion, nullptr);
  // Going on without adding keeps the default station and clears ask, so StationDateValidate
  // reports the matter as settled.
  if (answer != 1) {
    *ask = 0;
    return true;
  }
  record = NewStation(launchId);
  if (int st = NxWrite(nx::kOpInsert, h, key, &record, sizeof record)) {
    MsgDbError(st, 1, nx::kOpInsert, kStationFile88, 0);
    return false;
  }
  SessionStation(&record, record.id, true);
  *created = 1;
  return true;
}

// Settled comes out as 1 when the company does not ask for ids or a launch id was matched or
// added. If it asks and no id was given, ask is 1 and created 0, which gives 0: the station is
// still to be chosen.
bool StationDateValidate(int* settled) {
  int settledLocal = 0;
  if (!settled) settled = &settledLocal;
  *settled = 0;
  int ask = 0, created = 0;
  if (!StationValidate(&ask, PkLaunchDataGet()->stationId, &created)) {
    PkMessageBox({"Unexpected error while validating station id and date. Please try again."}, nullptr, 1,
                 kPkBoxPlain, nullptr);
    return false;
  }
  *settled = (ask == 0 || created != 0) ? 1 : 0;
  return true;
}

// Returns 0 in all cases but a station file that cannot be opened. A screen that cannot be loaded
// or shown also gives 0 and leaves the default station in place.
int AskStationId() {
  SessionStation(nullptr, kStationDefaultId, false);
  const bool ask = SysPrefIsYes(kSysOptAskStation);
  StationScreen screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  // Each return below has to call PkSessionEnd, as this start is not undone by a destructor of the
  // code shown here.
  PkSessionStart(&form);
  int16_t h = 0;
  if (int st = StationFileOpen(&h, UserFolder(SharedStateGet()->baseFolder), nx::kModeNormal)) {
    PkSessionEnd(&form);
    return st;
  }
  FileHandle file = FileHandle::Adopt(h);
  screen.handle = h;
  // When the company does not ask, no screen is shown and the default station's colours are loaded
  // under the same flag as in StationValidate.
  if (!ask) {
    StationRecord record{};
    if (ReadStation(h, kStationDefaultId, &record) == 0 && ColorsTaken())
      std::memcpy(SharedStateGet()->colorTable, record.colors, sizeof record.colors);
    PkSessionEnd(&form);
    return 0;
  }
  if (!PkTemplateLoad(&form, screen.fields, kFieldId)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSASKSTATIONID");
  if (PkWindowOpen(&form.window, 7, 11, 12, 68, 1, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  PkWindowPrepare(&form.window);
  // The common keys are set up first and then adjusted for this screen; PkKeyFinish comes after
  // the last change.
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyEnable(&form.keys, kPkKeyF4, false);
  PkKeyUnbind(&form.keys, kPkKeyF2);
  PkKeyBind(&form.keys, kPkKeyF10, StationIdAccept);
  PkKeyFinish(&form.keys);
  form.startRoutine = StationScreenInit;
  form.leaveRoutine = StationScreenLeave;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 0;
}
