// The void of a check as F10 of the void screen runs it, over the screen's
// files opened for the one call and with history kept as the screen keeps it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "company.h"
#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "posting/cash/voidcheck.h"
#include "posting/openitems/history_post.h"
#include "posting/openitems/oiheader.h"
#include "records/openinvoice_record.h"

namespace voidtest {

class VoidFiles {
 public:
  ~VoidFiles() { Close(); }

  // VoidCheckApply on entry with the void date (10 April 2024 when 0); the
  // job is copied to out when given.
  int Void(const TagCheckRegister& entry, int32_t date = 0, VoidCheckJob* out = nullptr) {
    Open();
    VoidCheckJob job;
    std::memcpy(job.handles, h_.data(), sizeof job.handles);
    job.apOI = ap_.get();
    job.arOI = ar_.get();
    job.entry = entry;
    job.voidDate = date ? date : PkDateMake(2024, 4, 10);
    EXPECT_EQ(PeriodInfoGet(0, job.voidDate, &job.period), 0);
    VoidCheckText(&entry, job.description);
    EXPECT_EQ(PrefRead(0, &job.iface), 0);
    // The screen keeps history for cash transactions while it stands.
    HistOpen(kHistKindCash);
    int rc = VoidCheckApply(&job);
    HistClose();
    if (out) *out = job;
    Close();
    return rc;
  }

  void Open() {
    h_.Open({kAcctFile, kFileGnrl, kCashHeaderFile, kCashLineFile, kGLHeaderFile, kGLLineFile, kJournalFile,
             kOIFileReceivables, kOIFilePayables, kCustomerFile, kVendorFile, kCheckRegFile});
    ASSERT_EQ(h_.size(), size_t(kVoidHandleCount));
    ASSERT_EQ(apHdr_.Open(kOIHdrFilePayables), 0);
    ASSERT_EQ(arHdr_.Open(kOIHdrFileReceivables), 0);
    NxSetDefaults(h_[kVoidHdlAPOpen], kOIKeyRecordId, -1);
    NxSetDefaults(h_[kVoidHdlAROpen], kOIKeyRecordId, -1);
    ap_ = std::make_unique<KyOIHeader>(kOIHdrFilePayables, apHdr_.get(), h_[kVoidHdlAPOpen]);
    ar_ = std::make_unique<KyOIHeader>(kOIHdrFileReceivables, arHdr_.get(), h_[kVoidHdlAROpen]);
    ASSERT_TRUE(ap_->Init());
    ASSERT_TRUE(ar_->Init());
  }
  void Close() {
    ap_.reset();
    ar_.reset();
    h_.Close();
    apHdr_.Close();
    arHdr_.Close();
  }

 private:
  company::OpenedFiles h_;
  FileHandle arHdr_, apHdr_;
  std::unique_ptr<KyOIHeader> ap_, ar_;
};

}  // namespace voidtest
