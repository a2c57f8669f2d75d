/*
 * Turns one customer or vendor record into a two-row CSV file and starts the configured merge
 * program on it. MergeRun drives the rest: it trims the code, reads the record, writes the file
 * into the company folder, and then looks up the program and runs it. Failures end in a message
 * box, and once the file is written those boxes give its path, so the data can still be used by
 * hand. The station is part of the file's name, which is overwritten by the next merge of the same
 * kind there.
 */
#include "mergefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/process.h"
#include "panelkit/report.h"
#include "panelkit/sheetfile.h"
#include "panelkit/text.h"
#include "regstash/regstash.h"

namespace {

constexpr unsigned kIconExclamation = 0x30;
constexpr size_t kCodeWidth = sizeof(TagCustVend::code) - 1;

void Box(const std::string& text) {
  const char* title = PkAppTitle();
  PkMessageBoxAnswer(nullptr, text.c_str(), std::string(title ? title : "").substr(0, 63).c_str(),
                     kPkFlagsOk | kIconExclamation, 0);
}

std::string Trimmed(const char* field, size_t size) {
  // Bounded by the field's size, because a full field need not have a terminator.
  std::string s(field, strnlen(field, size));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Takes the size with sizeof, so the argument must be a char array; a pointer would give the
// pointer's size.
#define MERGE_FIELD(text) Trimmed(text, sizeof text)

// A text of the record as a CSV cell: UTF-8, and data, never a formula.
std::string Cell(const std::string& cp437) {
  return PkCsvField(PkTextForPeople(cp437.data(), cp437.size()), true);
}

std::string Row(const std::vector<std::string>& cells) {
  std::string row;
  for (size_t i = 0; i < cells.size(); ++i) row += (i ? "," : "") + cells[i];
  return row + "\r\n";
}

int ReadRecord(MergeKind kind, const std::string& code, TagCustVend* out) {
  FileHandle file;
  if (int st = file.Open(kind == MergeKind::kCustomer ? kCustomerFile : kVendorFile, nx::kModeReadOnly)) return st;
  char key[nx::kMaxKeyLength] = {};
  PkTextPadCopy(key, code.substr(0, kCodeWidth).c_str(), static_cast<int>(kCodeWidth));
  const int16_t st = NxRead(nx::kOpGetEqual, file.get(), key, out, sizeof *out);
  // kDataBufferLength counts as success, and the part of the record that was read is used.
  return st == nx::kDataBufferLength ? 0 : st;
}

std::string Join(std::string folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name;
}

}  // namespace

std::string MergeCsv(const TagCustVend& r) {
  const NameAddressBlock& a = r.address;
  // These names must stay in the same order and number as the cells below, since nothing else ties
  // a value to its column.
  std::vector<std::string> header = {"Code", "Name", "Contact", "Address1", "Address2", "Address3", "City",
                                     "State", "Zip", "Country", "Phone", "Phone2", "Fax", "Email"};
  std::vector<std::string> cells;
  for (const std::string& text :
       {MERGE_FIELD(r.code), MERGE_FIELD(a.name), MERGE_FIELD(a.contact), MERGE_FIELD(a.addressLine1),
        MERGE_FIELD(a.addressLine2), MERGE_FIELD(a.addressLine3), MERGE_FIELD(a.city), MERGE_FIELD(a.state),
        MERGE_FIELD(a.zipCode), MERGE_FIELD(a.country), MERGE_FIELD(a.phone), MERGE_FIELD(a.phone2),
        MERGE_FIELD(a.fax), MERGE_FIELD(a.email)})
    cells.push_back(Cell(text));
  return Row(header) + Row(cells);
}

// A station of " 3/A " is trimmed, its slash becomes an underscore, and a customer merge gets
// MERGE-CUST-3_A.csv. A null or blank station becomes 0.
std::string MergeFileName(MergeKind kind, const char* stationId) {
  std::string station = stationId ? Trimmed(stationId, std::strlen(stationId)) : "";
  // The station becomes part of a file name: nothing of it may leave the folder.
  for (char& c : station)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  if (station.empty()) station = "0";
  return std::string(kind == MergeKind::kCustomer ? "MERGE-CUST-" : "MERGE-VEND-") + station + ".csv";
}

int MergeFileWrite(const std::string& path, const std::string& text) {
  const std::string work = path + ".new";
  // O_TRUNC empties a work file left by an interrupted run, and O_NOFOLLOW makes the open fail if
  // the name is a symbolic link.
  const int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return errno;
  int error = 0;
  // write may take just part of the text, so the loop goes on from what is done. An interrupted
  // call is retried, and a write of 0 bytes becomes EIO so the loop cannot run forever.
  for (size_t done = 0; done < text.size() && !error;) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    else done += static_cast<size_t>(n);
  }
  // The data is forced to disk before the rename, so that a crash does not leave the final name on
  // an incomplete file.
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(work.c_str(), path.c_str()) != 0) error = errno;
  // The first error is already held in error, so the cleanup cannot change what is returned.
  if (error) ::unlink(work.c_str());
  return error;
}

int MergeRun(MergeKind kind, const char* codeText) {
  const std::string code = Trimmed(codeText ? codeText : "", codeText ? std::strlen(codeText) : 0);
  const char* kindWord = kind == MergeKind::kCustomer ? "customer" : "vendor";
  TagCustVend record{};
  // An empty code is refused before the file is opened.
  if (code.empty() || ReadRecord(kind, code, &record) != 0) {
    Box(std::string("The ") + kindWord + " " + code + " is not on file: nothing was merged.");
    return kPkStay;
  }
  const SharedState* st = SharedStateGet();
  const std::string path = Join(DataPath(), MergeFileName(kind, st ? st->stationId : ""));
  if (int error = MergeFileWrite(path, MergeCsv(record))) {
    Box("The merge file could not be written:\n" + path + "\n" + std::strerror(error));
    return kPkStay;
  }
  // Zeroed, so a setting that is not there reads as an empty name and leads to the box below.
  char program[kRsTextMax + 1] = {};
  RsValueGet(kMergeSettingsKey, kMergeSettingsName, nullptr, program, sizeof program);
  const std::string name = Trimmed(program, sizeof program);
  if (name.empty()) {
    Box("No mail-merge program is named in the settings.\nThe merge data is in\n" + path);
    return kPkStay;
  }
  // The program, path, kind and code go as separate list entries, not as one command line.
  const PkRunResult run = PkProgramRun({name, path, kindWord, code});
  if (!run.started || run.exitCode != 0)
    Box("The mail-merge program failed:\n" + name + "\n" + PkRunReason(run) + ".\nThe merge data is in\n" + path);
  return kPkStay;
}
