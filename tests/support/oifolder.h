// A company folder with both open-item files and both header files, and the
// writer's side of the header protocol: write a detail, then tell KyOIHeader.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "builders.h"
#include "company.h"
#include "core/datafiles.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "filenew.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "posting/openitems/oiheader.h"
#include "processes.h"
#include "records/openinvoice_record.h"
#include "screens.h"

namespace oitest {

using Recorder = EscRecorder;
using testproc::InProcesses;

std::string Pad(const char* text);

using Item = build::OpenItem;
// The detail a writer hands to KyOIHeader (the protocol's test writes it).
inline TagOpenInvoice Make(const Item& it) { return build::OpenItemRecord(it); }

class OIFolder : public company::CompanyFolder {
 protected:
  void SetUp() override;
  void TearDown() override;
  void OpenAll();
  void CloseAll();
  // The folder's files made again as File > New makes a company, opened
  // (here, so that only the programs that call it link File > New).
  void MadeByFileNew(const char* name) {
    CloseAll();
    for (int n : {kOIFilePayables, kOIFileReceivables, kOIHdrFilePayables, kOIHdrFileReceivables, kAcctFile})
      ASSERT_EQ(NxDelete(FilePath(n)), 0) << n;
    filenew::Made(dir_, name);
    if (HasFatalFailure()) return;
    OpenAll();
  }
  FileHandle& File(int file);
  // The open handle of a file, -1 while it is closed.
  int16_t Hdl(int file) { return File(file).IsOpen() ? File(file).get() : int16_t(-1); }
  int16_t DtlHdl(int file) { return Hdl(KyOIHeader::GetDtlFileId(file)); }
  int16_t HdrHdl(int file) { return Hdl(KyOIHeader::GetHdrFileId(file)); }

  // The item saved through the program's insert helper (the routine the
  // saves of transactions and documents call), numbered by the company's
  // counters; the id it was given, 0 when refused. The company's general
  // file must be on hand (a company made by File > New).
  int32_t Saved(const Item& it);
  // The writer's steps, each with a fresh object as the writers use it.
  bool Insert(const Item& it);
  bool ReadById(int file, int32_t id, TagOpenInvoice* out);
  // Rewrites the stored detail with this id as the item says.
  bool Modify(int32_t id, const Item& it);
  // Rewrites the stored detail unchanged.
  bool Rewrite(int file, int32_t id);
  bool Delete(int file, int32_t id);

  // The stored header of an invoice; false when there is none.
  bool Header(int file, const char* code, const char* invoice, TagOpenInvoiceHdr* out);
  // Every header of a side in key-0 order.
  std::vector<TagOpenInvoiceHdr> Headers(int file);
  void DeleteAllHeaders(int file);

  FileHandle apDtl_, arDtl_, apHdr_, arHdr_;
};

}  // namespace oitest
