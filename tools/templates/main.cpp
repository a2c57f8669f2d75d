// zortmpl PROGRAM-FOLDER SOURCE-FOLDER [FORMS-FOLDER]: the company templates
// of the base folder from their text sources: the charts and equity
// accounts, report, code and unit archives, the plain template files with
// ZORGNRL's records, and the form files (from FORMS-FOLDER where written,
// else empty).
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "company/companycreate.h"
#include "company/newcompany_prefs.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filesversion.h"
#include "core/screenfields.h"
#include "core/startup.h"
#include "core/syspref.h"
#include "lookups/lookupprefs.h"
#include "nexdb/nexdb.h"
#include "packvault/packvault.h"
#include "panelkit/text.h"
#include "records/account_record.h"
#include "records/bipocode_record.h"
#include "records/companypref_record.h"
#include "records/filesversionpref_record.h"
#include "records/formatpref_record.h"
#include "records/interfacepref_record.h"
#include "records/lookuppref_record.h"
#include "records/msgcode_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/schedulepref_record.h"
#include "records/statementspref_record.h"
#include "records/systempref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"
#include "records/weightunit_record.h"
#include "reports/forms/formfiles.h"

namespace fs = std::filesystem;

namespace {

using Row = std::vector<std::string>;

// Turns pipe-separated text tables into the data files and archives that new companies start from.
// Rows reads a table from the folder held here, which main sets before the first read, and a fill
// function turns the rows into records. Build creates a data file and runs the fill on its open
// handle; Pack does this in a scratch folder and zips the result into the base folder. main runs
// the steps in order, and once ok turns false the later steps are skipped.
std::string g_source;

// Gives false on each call, so a caller can report and fail in one return statement.
bool Fail(const std::string& what) {
  std::fprintf(stderr, "zortmpl: %s\n", what.c_str());
  return false;
}

// A missing table ends the process with status 1, so an empty result means a table without data
// lines.
std::vector<Row> Rows(const std::string& name) {
  std::vector<Row> rows;
  std::ifstream in(g_source + "/" + name);
  if (!in) {
    Fail("missing source " + name);
    std::exit(1);
  }
  std::string line;
  while (std::getline(in, line)) {
    // The carriage return of a CRLF file goes first, so that its blank lines also count as empty
    // in the next test.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A '#' marks a comment in the first column only; further on it is data.
    if (line.empty() || line[0] == '#') continue;
    Row row;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '|')) row.push_back(field);
    // getline gives no field after a closing separator. "1000|" would yield one field; the added
    // empty one makes it two.
    if (!line.empty() && line.back() == '|') row.push_back("");
    rows.push_back(row);
  }
  return rows;
}

// Columns missing at the end of a row read as empty text. The static string keeps the returned
// reference valid after the call.
const std::string& At(const Row& row, size_t i) {
  static const std::string empty;
  return i < row.size() ? row[i] : empty;
}

// A text field (names, descriptions) as the screens pad it. Codes and
// account numbers take their key form instead.
template <size_t N>
void Padded(char (&out)[N], const std::string& text) {
  // The width follows from the array itself, one less than its size, so a field resized in its
  // record needs no change here.
  PkTextPadCopy(out, text.c_str(), int(N) - 1);
}

// The key buffer has the full key length and is dropped after the call. Callers take any status
// but 0 as a failure.
int Insert(int16_t h, void* record, int size) {
  char key[nx::kMaxKeyLength + 1] = {};
  return NxWrite(nx::kOpInsert, h, key, record, size);
}

// A fresh data file N in folder, filled by fill through its open handle.
bool Build(int number, const std::string& folder, const std::function<bool(int16_t)>& fill) {
  if (int st = FileCreate(number, 0, folder.c_str(), nullptr, nullptr))
    return Fail(std::string("cannot create ") + FileName(number) + " in " + folder + ": " + std::to_string(st));
  int16_t h = 0;
  const std::string path = folder + "/" + FileName(number);
  if (int st = NxOpen(&h, path.c_str(), nx::kModeNormal)) return Fail(path + ": " + std::to_string(st));
  // The result is kept until the file is closed, so the handle is released after a failed fill
  // too, and Pack zips a closed file.
  const bool ok = fill(h);
  NxClose(h);
  return ok;
}

// Packs data file N of a scratch folder into the base folder's archive.
bool Pack(int number, const std::string& scratch, const std::string& archive,
          const std::function<bool(int16_t)>& fill) {
  std::error_code ec;
  // Scratch folders are reused: the chart loop passes the same "/coa" folder for ten company
  // types, so each run starts from an empty one.
  fs::remove_all(scratch, ec);
  fs::create_directories(scratch);
  if (!Build(number, scratch, fill)) return false;
  const int st = KYQVZipFile((scratch + "/" + FileName(number)).c_str(), (std::string(BasePath()) + "/" + archive).c_str());
  // Cleared before the status is looked at, so a failed zip leaves nothing either. After a failed
  // Build the folder stays until main removes the whole scratch tree.
  fs::remove_all(scratch, ec);
  return st == 0 || Fail(archive + ": " + std::to_string(st));
}

// The fill for files that ship without records: it reports success and leaves the file as
// FileCreate made it.
bool None(int16_t) { return true; }

// Type 5 gives "Expense". Numbers outside 1 to 7 give an empty name, as does an empty type column,
// which atoi reads as 0.
const char* TypeName(int type) {
  static const char* names[] = {"", "Asset", "Liability", "Capital", "Revenue", "Expense", "Other Cr", "Other Dr"};
  return type >= 1 && type <= 7 ? names[type] : "";
}

// Serves both the full charts and the equity tables, which share one column layout. The first
// failed insert stops the run and names its account.
bool Accounts(int16_t h, const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    // Begun anew for each row, so nothing carries over from the account before.
    TagAccount a{};
    CodeKeyForm(a.accountNumber, At(r, 0));
    CodeKeyForm(a.parentNumber, At(r, 1));
    a.level = At(r, 2).empty() ? '1' : At(r, 2)[0];
    // Needs no length check: index 0 of an empty std::string is the null character, which then
    // becomes the class.
    a.accountClass = At(r, 3)[0];
    a.accountType = uint8_t(std::atoi(At(r, 4).c_str()));
    a.bankFlag = At(r, 5) == "Y" ? 'Y' : 'N';
    if (a.bankFlag == 'Y') a.cashFlowClass = 4;
    Padded(a.description, At(r, 6));
    // Derived from the type set above, so it has to follow that line.
    Padded(a.typeName, TypeName(a.accountType));
    CodeKeyForm(a.consolidationNumber, "");
    a.activeFlag = kAcctActive;
    if (int st = Insert(h, &a, sizeof a)) return Fail("account " + At(r, 0) + ": " + std::to_string(st));
  }
  return true;
}

// Types 3, 4, 8 and 9 start from the retail chart, the others from the service chart. For the
// non-profit type the row 3000 is replaced in place by the rows of netassets.txt, and the other
// rows keep their order.
std::vector<Row> Chart(int type) {
  const bool retail = type == 3 || type == 4 || type == 8 || type == 9;
  std::vector<Row> rows = Rows(retail ? "chart_retail.txt" : "chart_service.txt");
  if (type != kCompanyTypeNonProfit) return rows;
  std::vector<Row> out;
  for (const Row& r : rows) {
    // Compares the text as written in the table; the key form comes later, in Accounts.
    if (At(r, 0) == "3000") {
      for (const Row& n : Rows("netassets.txt")) out.push_back(n);
      continue;
    }
    out.push_back(r);
  }
  return out;
}

// Prepares eleven records of different layouts for one file and inserts them at the end, so a bad
// interface slot fails before anything is written.
bool Gnrl(int16_t h) {
  CompanyRec company;
  CompanyPrefBlank(&company);
  InterfacePref iface{};
  std::memcpy(iface.key, kPrefKeyInterface, sizeof iface.key);
  iface.departmentMode = 'I';
  for (const Row& r : Rows("interface.txt")) {
    const int slot = std::atoi(At(r, 0).c_str());
    // Guards the array write below: kInterfaceSlots itself is already out of range.
    if (slot < 0 || slot >= kInterfaceSlots) return Fail("interface slot " + At(r, 0));
    CodeKeyForm(iface.accounts[slot], At(r, 1));
  }
  PeriodsRec periods;
  PeriodsPrefBlank(&periods);
  PasswordsPref passwords{};
  std::memcpy(passwords.key, kPrefKeyPasswords, sizeof passwords.key);
  passwords.conversionMark = 'L';
  SchedulePref schedule;
  SchedulePrefBlank(&schedule);
  StatementsPref statements{};
  std::memcpy(statements.key, kPrefKeyStatements, sizeof statements.key);
  TagSystemPref system;
  SysPrefDefault(reinterpret_cast<char*>(&system));
  LookupPrefs lookups;
  LookupPrefsInit(reinterpret_cast<char*>(&lookups));
  TransInfoPref transInfo;
  TransInfoPrefBlank(&transInfo);
  FormatPref format;
  FormFormatsInit(&format);
  // Set after FormFormatsInit, so the key stands whatever that call writes. FormFiles skips this
  // step because it needs just the names.
  std::memcpy(format.key, kPrefKeyFormat, sizeof format.key);
  FilesVersionRecord version;
  FilesVersionInit(&version);
  // The size travels with each pointer, since void* no longer tells how long the record is.
  const std::pair<void*, int> records[] = {
      {&company, sizeof company},     {&iface, sizeof iface},         {&periods, sizeof periods},
      {&passwords, sizeof passwords}, {&schedule, sizeof schedule},   {&statements, sizeof statements},
      {&system, sizeof system},       {&lookups, sizeof lookups},     {&transInfo, sizeof transInfo},
      {&format, sizeof format},       {&version, sizeof version}};
  for (const auto& [record, size] : records)
    if (int st = Insert(h, record, size)) return Fail("ZORGNRL record: " + std::to_string(st));
  return true;
}

bool Terms(int16_t h) {
  for (const Row& r : Rows("terms.txt")) {
    TermsRec t{};
    CodeKeyForm(t.code, At(r, 0));
    Padded(t.description, At(r, 1));
    t.kind = At(r, 2)[0];
    t.nextMonth = 'N';
    t.discountPercent = float(std::atof(At(r, 3).c_str()));
    t.discountDays = int16_t(std::atoi(At(r, 4).c_str()));
    t.netDays = int16_t(std::atoi(At(r, 5).c_str()));
    if (int st = Insert(h, &t, sizeof t)) return Fail("terms " + At(r, 0) + ": " + std::to_string(st));
  }
  return true;
}

bool Taxes(int16_t h) {
  for (const Row& r : Rows("taxcodes.txt")) {
    TagTax t{};
    CodeKeyForm(t.code, At(r, 0));
    Padded(t.name, At(r, 1));
    t.billingRate = float(std::atof(At(r, 2).c_str()));
    // With an account, the first billing entry carries the whole rate: 7.5 goes into both
    // billingRate and billing[0].rate. Without one, that entry stays blank.
    if (!At(r, 3).empty()) {
      CodeKeyForm(t.billing[0].account, At(r, 3));
      t.billing[0].rate = t.billingRate;
    }
    t.freightTaxable = 'N';
    if (int st = Insert(h, &t, sizeof t)) return Fail("tax code " + At(r, 0) + ": " + std::to_string(st));
  }
  return true;
}

bool Messages(int16_t h) {
  for (const Row& r : Rows("messages.txt")) {
    MessageCodeRec m{};
    CodeKeyForm(m.code, At(r, 0));
    m.defaultFlag = At(r, 1) == "Y" ? 'Y' : 'N';
    // The three lines come from columns 2 to 4; a missing one is padded from empty text.
    for (int i = 0; i < 3; ++i) Padded(m.lines[i], At(r, size_t(2 + i)));
    if (int st = Insert(h, &m, sizeof m)) return Fail("message " + At(r, 0) + ": " + std::to_string(st));
  }
  return true;
}

std::function<bool(int16_t)> Codes(const std::string& source) {
  // The name is captured by value because the function outlives this call. The table is read when
  // Build runs it, with the data file already open.
  return [source](int16_t h) {
    for (const Row& r : Rows(source)) {
      BiPoCodeRec c{};
      CodeKeyForm(c.code, At(r, 0));
      Padded(c.description, At(r, 1));
      CodeKeyForm(c.account, At(r, 2));
      CodeKeyForm(c.taxCode1, "");
      CodeKeyForm(c.taxCode2, "");
      c.taxableFlag = At(r, 3) == "Y" ? 'Y' : 'N';
      c.flag71 = 'N';
      c.flag72 = 'N';
      if (int st = Insert(h, &c, sizeof c)) return Fail(source + " " + At(r, 0) + ": " + std::to_string(st));
    }
    return true;
  };
}

bool Units(int16_t h) {
  for (const Row& r : Rows("weightunits.txt")) {
    TagWeightUnit u{};
    CodeKeyForm(u.code, At(r, 0));
    Padded(u.description, At(r, 1));
    u.factor = std::atof(At(r, 2).c_str());
    u.defaultFlag = At(r, 3) == "Y" ? 'Y' : 'N';
    if (int st = Insert(h, &u, sizeof u)) return Fail("weight unit " + At(r, 0) + ": " + std::to_string(st));
  }
  return true;
}

// Form files come from their text sources where one is written; the others
// ship empty, and one already there is kept.
bool FormFiles(const std::string& base, const std::string& sources) {
  // The default formats supply the file names of the form slots; the plain forms are added to the
  // same list below.
  FormatPref format;
  FormFormatsInit(&format);
  std::vector<std::string> names;
  for (int slot = 0; slot < kFormSlotsDefined; ++slot) {
    char name[32];
    FormFileName(slot, name, &format);
    names.push_back(name);
  }
  for (const char* plain : {"PLAINPL", "PLAINPO", "PLAINMR", "PLAINPR", "PLAININ", "PLAINSR", "PLAINST", "PLAINSB",
                            "PLAINCL"})
    names.push_back(std::string(plain) + ".FMT");
  for (const std::string& n : names) {
    const std::string path = base + "/" + n;
    const std::string source = sources.empty() ? std::string() : sources + "/" + n;
    std::error_code ec;
    if (!source.empty() && fs::is_regular_file(source, ec)) {
      // Overwrites, so a second run brings a changed source form into the base folder. Files
      // already there are kept only when they have no source.
      if (!fs::copy_file(source, path, fs::copy_options::overwrite_existing, ec))
        return Fail("cannot write " + path + ": " + ec.message());
      continue;
    }
    if (fs::exists(path)) continue;
    // Opening the stream is enough to create the empty file.
    std::ofstream out(path);
    if (!out) return Fail("cannot write " + path);
  }
  return true;
}

}  // namespace

// Gives 2 on a wrong call, 1 on a failure and 0 when done.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: zortmpl PROGRAM-FOLDER SOURCE-FOLDER [FORMS-FOLDER]\n");
    return 2;
  }
  g_source = argv[2];
  const std::string forms = argc == 4 ? argv[3] : "";
  ZORCSetExePath(argv[1]);
  const std::string base = BasePath();
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a
  // literal.
  char tmpl[] = "/tmp/zortmpl-XXXXXX";
  if (!mkdtemp(tmpl)) return Fail("no scratch folder"), 1;
  const std::string scratch = tmpl;
  bool ok = true;
  // The template numbers do not overlap: charts take 14 to 23, equity 24 to 27, report details 28
  // to 37 and report headers 38 to 47. Type 3 thus fills 16, 30 and 40.
  for (int type = 1; ok && type <= 10; ++type) {
    const std::vector<Row> chart = Chart(type);
    ok = Pack(kAcctFile, scratch + "/coa", TemplateFileName(type + 13), [&](int16_t h) { return Accounts(h, chart); }) &&
         Pack(kReportDetailFile, scratch + "/rpd", TemplateFileName(type + 27), None) &&
         Pack(kReportHeaderFile, scratch + "/rph", TemplateFileName(type + 37), None);
  }
  for (int form = 1; ok && form <= 4; ++form) {
    const std::vector<Row> equity = Rows("equity" + std::to_string(form) + ".txt");
    ok = Pack(kAcctFile, scratch + "/equ", TemplateFileName(form + 23), [&](int16_t h) { return Accounts(h, equity); });
  }
  ok = ok && Pack(kBillingCodeFile, scratch + "/bicd", "ZORBICD.ZIP", Codes("billing.txt")) &&
       Pack(kPurchaseCodeFile, scratch + "/pocd", "ZORPOCD.ZIP", Codes("purchase.txt")) &&
       Pack(kTermsFile, scratch + "/term", "ZORTERM.ZIP", Terms) &&
       Pack(kTaxFile, scratch + "/txtb", "ZORTXTB.ZIP", Taxes) &&
       Pack(kMessageCodeFile, scratch + "/msgs", "ZORMSGS.ZIP", Messages);
  // These files go straight into the base folder, empty and without an archive.
  for (int number : {int(kQueryColumnFile), int(kQueryExpressionFile), int(kQueryHeaderFile), int(kReportFieldFile),
                     int(kReportHeadingFile), int(kReportTextFile)})
    ok = ok && Build(number, base, None);
  ok = ok && Build(kWeightUnitFile, base, Units) && Build(kFileGnrl, base, Gnrl) && FormFiles(base, forms);
  std::error_code ec;
  // Runs after a failure as well, and takes along what a failed Pack left behind.
  fs::remove_all(scratch, ec);
  return ok ? 0 : 1;
}
