// A vendor on the company's payables account with one open invoice of its
// own, its invoice header kept as the payables screens keep it.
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
};

// Dated, due and discountable today. A vendor already on file is kept.
inline void PutVendorInvoice(const std::string& company, const InterfacePref& iface, const VendorInvoice& vi) {
  const std::string payables(iface.accounts[kIfacePayables], strnlen(iface.accounts[kIfacePayables], 10));
  TagCustVend v = build::PartyRecord({.code = vi.vendor, .controlAccount = payables.c_str(), .name = vi.name});
  {
    FileHandle vendors;
    ASSERT_EQ(vendors.OpenPath((company + "/ZORVEND.DB").c_str()), 0);
    const int st = NxWrite(nx::kOpInsert, vendors.get(), nullptr, &v, sizeof v);
    ASSERT_TRUE(st == nx::kOk || st == nx::kDuplicateKey) << st;
  }
  build::OpenItem it;
  it.file = kOIFilePayables;
  it.code = vi.vendor;
  it.invoice = vi.invoice;
  it.amount = vi.amount;
  it.discountAvailable = vi.discountAvailable;
  it.date = PkToday();
  it.due = PkToday();
  it.id = vi.id;
  TagOpenInvoice item = build::OpenItemRecord(it);
  item.discountDate = PkToday();
  FileHandle details, headers;
  ASSERT_EQ(details.OpenPath((company + "/ZORAPOP.DB").c_str()), 0);
  ASSERT_EQ(headers.OpenPath((company + "/ZORAPOH.DB").c_str()), 0);
  ASSERT_EQ(NxWrite(nx::kOpInsert, details.get(), nullptr, &item, sizeof item), 0);
  KyOIHeader oih(KyOIHeader::GetHdrFileId(kOIFilePayables), headers.get(), details.get());
  ASSERT_TRUE(oih.Init() && oih.UpdateDtlInsertion(item));
}

}  // namespace hostprog
