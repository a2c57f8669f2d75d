// Step 0 of the set-up wizard, "RSSetupComp": the company's name, address,
// telephone numbers and identification numbers of "0Company".
#include <cstdio>
#include <cstring>
#include <vector>

#include "company/setupwizard.h"
#include "core/auditlog.h"
#include "core/companylist.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/setupsteps.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "records/companypref_record.h"
#include "records/station_record.h"
#include "zormenu.h"

namespace {

// Edits the company record on a single form. SetupCompanyStep opens the files and runs the form,
// CompanyStart reads and shows the record, and CompanySave writes it on F10. Both callbacks share
// the CompanyStep, whose company member stays as last read, so that a save can start from it and
// still know the old name.
constexpr unsigned kStep = 0;

struct CompanyStep : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(SetupCompanyFieldTable());
  FileHandle gnrl, stations;
  CompanyRec company{};
};

CompanyStep* Of(TagForm* form) { return PkController<CompanyStep>(form); }

// The record is read once here and updated from what was read: a change
// made elsewhere meanwhile is refused (80) instead of overwritten.
int32_t CompanyStart(TagForm* form) {
  CompanyStep* s = Of(form);
  if (!s) return kPkEnd;
  if (PrefRead(s->gnrl.get(), &s->company) != 0) return kPkEnd;
  StationRecord station{};
  char key[nx::kMaxKeyLength] = {};
  // One byte less than the field is copied into a zeroed key, so the key stays terminated.
  std::memcpy(key, SharedStateGet()->stationId, sizeof station.id - 1);
  const int16_t st = NxRead(nx::kOpGetEqual, s->stations.get(), key, &station, sizeof station);
  // Nothing from the station record is shown; it only has to be on file. Without it the step ends
  // before any field is filled.
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kStationFile, 0);
    return kPkEnd;
  }
  ShowFields(s->fields.data(), SetupCompanyFieldTable(), &s->company);
  PkFieldRedisplay(s->fields.data(), 0);
  return kPkGoOn;
}

int32_t CompanySave(TagForm* form) {
  CompanyStep* s = Of(form);
  if (!s) return kPkEnd;
  // Starts from the record as read, so the members that have no field on the form go back to the
  // file unchanged.
  CompanyRec edited = s->company;
  CollectFields(s->fields.data(), SetupCompanyFieldTable(), &edited);
  AuditLog audit;
  audit.SetUser(SignedOnUserId().c_str());
  const int16_t st =
      audit.ADbModify(kEntityNone, kPrefKeyCompany, nx::kOpUpdate, s->gnrl.get(), nullptr, &edited, sizeof edited, -1);
  if (st == nx::kOk) {
    // Needs the old and the new name together, which is why the record as read must not be
    // overwritten before this call.
    CompanyListFollowName(FieldTextOf(s->company.address.name, sizeof s->company.address.name).c_str(),
                          FieldTextOf(edited.address.name, sizeof edited.address.name).c_str());
    return kPkEnd;
  }
  MsgDbError(st, 1, nx::kOpUpdate, kFileGnrl, 0);
  // Changed at another station: the form shows the record as now on file.
  if (st == nx::kConflict || st == nx::kDuplicateKey) return kPkStartOver;
  // After any other failure the form stays open with the typed texts, so F10 can be tried again.
  return kPkStay;
}

FieldBindings CompanyBindings() {
  using A = NameAddressBlock;
  // Turns an offset inside the address block into one inside the company record: a member at byte
  // 40 of a block that began at byte 8 would be bound at 48.
  auto address = [](FieldMember m) { return FieldMember{uint16_t(offsetof(CompanyRec, address) + m.offset), m.size}; };
  auto text = [](int n, FieldMember m, const char* format, int16_t help) {
    return FieldBind(n, FieldKind::kText, m, format, help);
  };
  return {
      text(1, address(FIELD_AT(A, name)), "%-40s", 708),
      text(2, address(FIELD_AT(A, addressLine1)), "%-40s", 708),
      text(3, address(FIELD_AT(A, addressLine2)), "%-40s", 708),
      text(4, address(FIELD_AT(A, addressLine3)), "%-40s", 708),
      text(5, address(FIELD_AT(A, country)), "%-13s", 709),
      text(6, address(FIELD_AT(A, phone)), "(nnn) nnn-nnnn", 710),
      text(7, address(FIELD_AT(A, phone2)), "(nnn) nnn-nnnn", 710),
      text(8, address(FIELD_AT(A, fax)), "(nnn) nnn-nnnn", 710),
      text(9, FIELD_AT(CompanyRec, stateTaxId), "%-13s", 711),
      text(10, FIELD_AT(CompanyRec, federalTaxId), "%-13s", 711),
  };
}

}  // namespace

const FieldBindings& SetupCompanyFieldTable() {
  static const FieldBindings table = CompanyBindings();
  return table;
}

int SetupCompanyStep() {
  // The step edits what the company information screen edits.
  if (!UserCanRunCommand(kCmdCompanyInformation, 1)) return 0;
  CompanyStep s;
  TagForm& form = s.form;
  form.controller = &s;
  // The second file is not tried when the first fails to open.
  if (s.stations.Open(kStationFile, nx::kModeNormal, OpenReport::kAll) != 0 ||
      s.gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAll) != 0)
    return 0;
  if (!SetupStepOpen(&form, s.fields.data(), 1, "RSSetupComp", 16, 0)) return 0;
  PkKeyBind(&form.keys, kPkKeyF10, &CompanySave);
  PkKeyFinish(&form.keys);
  form.startRoutine = &CompanyStart;
  PkFormRun(&form);
  // The confirmation works on the handle of the preference file, so it has to come while that file
  // is still open.
  SetupStepConfirm(s.gnrl.get(), kStep);
  SetupStepClose(&form);
  return 0;
}
