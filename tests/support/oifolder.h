// A company folder with both open-item files and both header files, and the
// writer's side of the header protocol: write a detail, then tell KyOIHeader.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "company.h"
#include "core/datafiles.h"
#include "corefiles.h"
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

// One open item; the precedence follows the file as every writer sets it.
struct Item {
  int file = kOIFileReceivables;
  const char* code = "ACME";
  const char* invoice = "1001";
  char type = kOITypeInvoice;
  int32_t id = 0;
  int32_t date = 20240110;
  double amount = 0;
  double discountTaken = 0;
  int32_t due = 0;
  double discountAvailable = 0;
  const char* reference = "";
};

char KindOf(char type, int file);
TagOpenInvoice Make(const Item& it);

class OIFolder : public company::CompanyFolder {
 protected:
  void SetUp() override;
  void TearDown() override;
  void OpenAll();
  void CloseAll();
  int16_t& Hdl(int file);
  int16_t DtlHdl(int file) { return Hdl(KyOIHeader::GetDtlFileId(file)); }
  int16_t HdrHdl(int file) { return Hdl(KyOIHeader::GetHdrFileId(file)); }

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

  int16_t apDtl_ = -1, arDtl_ = -1, apHdr_ = -1, arHdr_ = -1;
};

}  // namespace oitest
