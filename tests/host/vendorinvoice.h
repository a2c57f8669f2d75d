// A vendor on the company's payables account with one open invoice of its
// own, its invoice header kept as the payables screens keep it; or the same
// of a customer on the receivables account, or a memo in place of the
// invoice.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "builders.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "posting/openitems/oiheader.h"
#include "records/interfacepref_record.h"

namespace hostprog {

struct VendorInvoice {
  const char* vendor;
  const char* name;
  const char* invoice;
  double amount;
  double discountAvailable = 0;
  int32_t id = 9001;  // the open item's record number, unique in the company
  bool customer = false;
  char type = kOITypeInvoice;
};

// Dated, due and discountable today. A party already on file is kept.
inline void PutVendorInvoice(const std::string& company, const InterfacePref& iface, const VendorInvoice& vi) {
  const int slot = vi.customer ? kIfaceReceivables : kIfacePayables;
  const std::string control(iface.accounts[slot], strnlen(iface.accounts[slot], 10));
  TagCustVend v = build::PartyRecord({.code = vi.vendor, .controlAccount = control.c_str(), .name = vi.name});
  {
    FileHandle parties;
    ASSERT_EQ(parties.OpenPath((company + (vi.customer ? "/ZORCUST.DB" : "/ZORVEND.DB")).c_str()), 0);
    const int st = NxWrite(nx::kOpInsert, parties.get(), nullptr, &v, sizeof v);
    ASSERT_TRUE(st == nx::kOk || st == nx::kDuplicateKey) << st;
  }
  const int file = vi.customer ? kOIFileReceivables : kOIFilePayables;
  build::OpenItem it;
  it.file = file;
  it.code = vi.vendor;
  it.invoice = vi.invoice;
  it.type = vi.type;
  it.amount = vi.amount;
  it.discountAvailable = vi.discountAvailable;
  it.date = PkToday();
  it.due = PkToday();
  it.id = vi.id;
  TagOpenInvoice item = build::OpenItemRecord(it);
  item.discountDate = PkToday();
  FileHandle details, headers;
  ASSERT_EQ(details.OpenPath((company + (vi.customer ? "/ZORAROP.DB" : "/ZORAPOP.DB")).c_str()), 0);
  ASSERT_EQ(headers.OpenPath((company + (vi.customer ? "/ZORAROH.DB" : "/ZORAPOH.DB")).c_str()), 0);
  ASSERT_EQ(NxWrite(nx::kOpInsert, details.get(), nullptr, &item, sizeof item), 0);
  KyOIHeader oih(KyOIHeader::GetHdrFileId(file), headers.get(), details.get());
  ASSERT_TRUE(oih.Init() && oih.UpdateDtlInsertion(item));
}

}  // namespace hostprog
