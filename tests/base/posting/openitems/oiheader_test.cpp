// Open-invoice headers following their details: the writer's steps as a
// table of scenarios, the rebuild against what the steps built, the key
// order of the header files, and stations taking turns on one header. The
// details are saved by the program's open-item insert, changed by the
// posting's read and update and deleted by its delete, each numbered by the
// company's counters; the header object's own steps are called where they
// are what is tested.
#include <fcntl.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "core/filehandle.h"
#include "oifolder.h"
#include "posting/openitems/oihelpers.h"
#include "posting/postresult.h"


// A namespace of its own: test sources may be compiled together.
namespace oiheadertest {
using oitest::Item;
using oitest::OIFolder;

constexpr int AR = kOIFileReceivables;
constexpr int AP = kOIFilePayables;

struct Step {
  enum Kind { kInsert, kModify, kDelete } kind;
  Item item;    // what is saved (insert, modify); the file for delete
  int of = -1;  // the step whose saved detail is changed or deleted
};

struct Want {
  int file;
  const char* code;
  const char* invoice;
  bool exists;
  int main;  // the step whose saved detail is the header's main one
  char type;
  double charges, payments, discounts, credits, balance, lessDiscounts;
  int32_t due = 0;                 // 0: not checked
  double discountAvailable = -1;   // below 0: not checked
  const char* reference = nullptr;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
  std::vector<Want> want;
};

Step Ins(Item it) { return {Step::kInsert, it}; }
Step Mod(int of, Item it) { return {Step::kModify, it, of}; }
Step Del(int file, int of) {
  Item it;
  it.file = file;
  return {Step::kDelete, it, of};
}
Item I(const char* code, const char* inv, char type, double amount, int32_t date = 20240110, int file = AR) {
  Item it;
  it.file = file;
  it.code = code;
  it.invoice = inv;
  it.type = type;
  it.amount = amount;
  it.date = date;
  return it;
}
Item With(Item it, int32_t due, double discountAvailable, const char* reference = "") {
  it.due = due;
  it.discountAvailable = discountAvailable;
  it.reference = reference;
  return it;
}
Item Disc(Item it, double taken) {
  it.discountTaken = taken;
  return it;
}

// A company made as File > New makes it.
class OIHeader : public OIFolder {
 protected:
  void SetUp() override {
    OIFolder::SetUp();
    if (HasFatalFailure()) return;
    MadeByFileNew("Open Item Headers Co.");
  }
  // The stored detail changed as the posting changes one: read by its id
  // (its header told the old copy), then updated.
  bool Changed(int32_t id, const Item& it) {
    const int16_t h = DtlHdl(it.file);
    NxSetDefaults(h, kOIKeyRecordId, -1);
    KyOIHeader oih(KyOIHeader::GetHdrFileId(it.file), HdrHdl(it.file), h);
    TagOpenInvoice d{};
    PostResult r{};
    bool ok = oih.Init() && PostOpenInvRead(h, it.file, id, &d, &r, &oih, true) == 0;
    if (ok) {
      d = oitest::Make(it);
      d.recordId = id;
      ok = PostOpenInvUpdate(h, it.file, &d, &r, &oih, false, false) == 0;
    }
    NxSetDefaults(h, kOIKeyInvoice, -1);
    return ok;
  }
  // The stored detail deleted by the program's open-item delete.
  bool Removed(int file, int32_t id) {
    const int16_t h = DtlHdl(file);
    NxSetDefaults(h, kOIKeyRecordId, -1);
    TagOpenInvoice gone{};
    const int st = OpenInvDelete(h, file, id, &gone, nullptr);
    NxSetDefaults(h, kOIKeyInvoice, -1);
    return st == 0;
  }
};

TEST_F(OIHeader, SavesChangesAndDeletesKeepTheHeaderInStep) {
  const Scenario scenarios[] = {
      {"the first detail makes the header",
       {Ins(With(I("FIRST", "1001", 'I', 500), 20240209, 10, "INV1"))},
       {{AR, "FIRST", "1001", true, 0, 'I', 500, 0, 0, 0, 500, 500, 20240209, 10, "INV1"}}},
      {"a payment with a discount",
       {Ins(I("PAY", "1001", 'I', 500)), Ins(Disc(I("PAY", "1001", 'P', 100, 20240120), 2))},
       {{AR, "PAY", "1001", true, 0, 'I', 500, 100, 2, 0, 400, 398}}},
      {"an invoice after its payment takes the header over",
       {Ins(I("LATE", "1001", 'P', 100, 20240105)), Ins(With(I("LATE", "1001", 'I', 500), 20240301, 7))},
       {{AR, "LATE", "1001", true, 1, 'I', 500, 100, 0, 0, 400, 400, 20240301, 7}}},
      {"receivables: a debit memo charges, a credit memo credits",
       {Ins(I("ARM", "1001", 'I', 500)), Ins(I("ARM", "1001", 'D', 50, 20240111)),
        Ins(I("ARM", "1001", 'C', 30, 20240112))},
       {{AR, "ARM", "1001", true, 0, 'I', 550, 0, 0, 30, 520, 520}}},
      {"payables: a credit memo charges, a debit memo credits",
       {Ins(I("APM", "1001", 'I', 500, 20240110, AP)), Ins(I("APM", "1001", 'D', 50, 20240111, AP)),
        Ins(I("APM", "1001", 'C', 30, 20240112, AP))},
       {{AP, "APM", "1001", true, 0, 'I', 530, 0, 0, 50, 480, 480}}},
      {"payables: a credit memo ranks above a debit memo",
       {Ins(I("APR", "1001", 'D', 50, 20240110, AP)), Ins(I("APR", "1001", 'C', 30, 20240115, AP))},
       {{AP, "APR", "1001", true, 1, 'C', 30, 0, 0, 50, -20, -20}}},
      {"equal precedence and date: only the dates and discount come along",
       {Ins(With(I("EQ", "1001", 'I', 500), 20240209, 10, "FIRST")),
        Ins(With(I("EQ", "1001", 'I', 200), 20240301, 4, "SECOND"))},
       {{AR, "EQ", "1001", true, 0, 'I', 700, 0, 0, 0, 700, 700, 20240301, 4, "FIRST"}}},
      {"equal precedence, earlier date: the detail becomes main",
       {Ins(With(I("EARLY", "1001", 'I', 500), 20240209, 10, "FIRST")),
        Ins(With(I("EARLY", "1001", 'I', 200, 20240105), 20240301, 4, "SECOND"))},
       {{AR, "EARLY", "1001", true, 1, 'I', 700, 0, 0, 0, 700, 700, 20240301, 4, "SECOND"}}},
      {"equal precedence, later date: the header keeps its data",
       {Ins(With(I("LATER", "1001", 'I', 500), 20240209, 10, "FIRST")),
        Ins(With(I("LATER", "1001", 'I', 200, 20240120), 20240301, 4, "SECOND"))},
       {{AR, "LATER", "1001", true, 0, 'I', 700, 0, 0, 0, 700, 700, 20240209, 10, "FIRST"}}},
      {"an invoice-number change moves the totals",
       {Ins(I("MOVE", "2001", 'I', 500)), Ins(I("MOVE", "2002", 'I', 300)),
        Ins(Disc(I("MOVE", "2001", 'P', 100, 20240120), 2)),
        Mod(2, Disc(I("MOVE", "2002", 'P', 100, 20240120), 2))},
       {{AR, "MOVE", "2001", true, 0, 'I', 500, 0, 0, 0, 500, 500},
        {AR, "MOVE", "2002", true, 1, 'I', 300, 100, 2, 0, 200, 198}}},
      {"moving an invoice's only detail takes its header away",
       {Ins(I("ONLY", "3001", 'I', 250)), Mod(0, I("ONLY", "3002", 'I', 250))},
       {{AR, "ONLY", "3001", false, 0, 0, 0, 0, 0, 0, 0, 0}, {AR, "ONLY", "3002", true, 0, 'I', 250, 0, 0, 0, 250, 250}}},
      {"an amount change on the same invoice",
       {Ins(I("AMT", "1001", 'I', 500)), Ins(Disc(I("AMT", "1001", 'P', 100, 20240120), 2)),
        Mod(1, Disc(I("AMT", "1001", 'P', 150, 20240120), 3))},
       {{AR, "AMT", "1001", true, 0, 'I', 500, 150, 3, 0, 350, 347}}},
      {"deleting the main detail: the next in key order becomes main",
       {Ins(I("DMAIN", "1001", 'I', 500)), Ins(I("DMAIN", "1001", 'P', 100, 20240112)),
        Ins(With(I("DMAIN", "1001", 'D', 50, 20240115), 20240401, 1, "MEMO")), Del(AR, 0)},
       {{AR, "DMAIN", "1001", true, 2, 'D', 50, 100, 0, 0, -50, -50, 20240401, 1, "MEMO"}}},
      {"deleting the earlier of two invoices",
       {Ins(With(I("DTWO", "1001", 'I', 500), 20240209, 0)),
        Ins(With(I("DTWO", "1001", 'I', 200, 20240115), 20240315, 0)), Del(AR, 0)},
       {{AR, "DTWO", "1001", true, 1, 'I', 200, 0, 0, 0, 200, 200, 20240315}}},
      {"deleting a payment takes its amounts out",
       {Ins(I("DPAY", "1001", 'I', 500)), Ins(Disc(I("DPAY", "1001", 'P', 100, 20240120), 2)),
        Del(AR, 1)},
       {{AR, "DPAY", "1001", true, 0, 'I', 500, 0, 0, 0, 500, 500}}},
      {"deleting the last detail deletes the header",
       {Ins(I("DLAST", "1001", 'I', 500)), Ins(I("DLAST", "1001", 'P', 100, 20240120)),
        Del(AR, 1), Del(AR, 0)},
       {{AR, "DLAST", "1001", false, 0, 0, 0, 0, 0, 0, 0, 0}}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    std::vector<int32_t> ids;  // each step's saved detail
    for (const Step& step : s.steps) {
      switch (step.kind) {
        case Step::kInsert: ids.push_back(Saved(step.item)); ASSERT_GT(ids.back(), 0); break;
        case Step::kModify: ids.push_back(0); ASSERT_TRUE(Changed(ids[step.of], step.item)); break;
        case Step::kDelete: ids.push_back(0); ASSERT_TRUE(Removed(step.item.file, ids[step.of])); break;
      }
    }
    for (const Want& w : s.want) {
      SCOPED_TRACE(std::string(w.code) + "/" + w.invoice);
      TagOpenInvoiceHdr h{};
      ASSERT_EQ(Header(w.file, w.code, w.invoice, &h), w.exists);
      if (!w.exists) continue;
      EXPECT_EQ(h.mainRecordId, ids[w.main]);
      EXPECT_EQ(h.type, w.type);
      EXPECT_DOUBLE_EQ(h.charges, w.charges);
      EXPECT_DOUBLE_EQ(h.payments, w.payments);
      EXPECT_DOUBLE_EQ(h.discountsTaken, w.discounts);
      EXPECT_DOUBLE_EQ(h.credits, w.credits);
      EXPECT_DOUBLE_EQ(h.balance, w.balance);
      EXPECT_DOUBLE_EQ(h.balanceLessDiscounts, w.lessDiscounts);
      if (w.due) {
        EXPECT_EQ(h.dueDate, w.due);
      }
      if (w.discountAvailable >= 0) {
        EXPECT_DOUBLE_EQ(h.discountAvailable, w.discountAvailable);
      }
      if (w.reference) {
        EXPECT_EQ(std::string(h.reference), oitest::Pad(w.reference).c_str());
      }
    }
  }
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(OIHeader, TheFirstDetailGivesTheHeaderAllItsDescriptiveData) {
  Item it = With(I("DESC", "1001", 'I', 123.45, 20240110), 20240209, 2.5, "DOC77");
  const int32_t id = Saved(it);
  ASSERT_GT(id, 0);
  TagOpenInvoice d = oitest::Make(it);
  TagOpenInvoiceHdr h{};
  ASSERT_TRUE(Header(AR, "DESC", "1001", &h));
  EXPECT_EQ(0, std::memcmp(h.code, d.code, 22));
  EXPECT_EQ(h.precedence, d.precedence);
  EXPECT_EQ(h.kind, d.kind);
  EXPECT_EQ(h.type, d.type);
  EXPECT_EQ(h.origin, d.origin);
  EXPECT_EQ(0, std::memcmp(h.reference, d.reference, 11));
  EXPECT_EQ(0, std::memcmp(h.reference2, d.reference2, 11));
  EXPECT_EQ(h.mainRecordId, id);
  EXPECT_EQ(h.dueDate, d.dueDate);
  EXPECT_EQ(h.discountDate, d.discountDate);
  EXPECT_EQ(h.documentDate, d.documentDate);
  EXPECT_EQ(h.otherDate, d.otherDate);
  EXPECT_DOUBLE_EQ(h.discountAvailable, 2.5);
  EXPECT_DOUBLE_EQ(h.balance, 123.45);
}

TEST_F(OIHeader, AnUnchangedRewriteWritesNothingAndReleasesTheHeader) {
  const int32_t id = Saved(I("SAME", "1001", 'I', 500));
  ASSERT_GT(id, 0);
  // An unrounded balance on file shows whether anything was saved again.
  TagOpenInvoiceHdr h{};
  ASSERT_TRUE(Header(AR, "SAME", "1001", &h));
  h.balance = 500.004;
  // Planted: no writer leaves an unrounded balance.
  ASSERT_EQ(NxWrite(nx::kOpUpdate, arHdr_.get(), nullptr, &h, sizeof h), 0);
  // The header object's own steps over a detail written back unchanged.
  ASSERT_TRUE(Rewrite(AR, id));
  ASSERT_TRUE(Header(AR, "SAME", "1001", &h));
  EXPECT_EQ(h.balance, 500.004);
  // A real change is saved, rounded.
  ASSERT_TRUE(Changed(id, I("SAME", "1001", 'I', 600)));
  ASSERT_TRUE(Header(AR, "SAME", "1001", &h));
  EXPECT_DOUBLE_EQ(h.balance, 600.0);
}

TEST_F(OIHeader, RereadBeforeModificationFindsTheStoredDetailAndKeepsTheHandlePlace) {
  ASSERT_GT(Saved(I("REREAD", "1001", 'I', 500)), 0);
  const int32_t paid = Saved(I("REREAD", "1001", 'P', 100, 20240120));
  const int32_t otherId = Saved(I("OTHER", "1001", 'I', 50));
  ASSERT_GT(paid, 0);
  ASSERT_GT(otherId, 0);
  // The handle stands on the first detail in key 0.
  TagOpenInvoice cur{};
  char key[255] = {};
  NxSetDefaults(arDtl_.get(), kOIKeyInvoice, -1);
  ASSERT_EQ(NxRead(nx::kOpGetFirst, arDtl_.get(), key, &cur, sizeof cur), 0);
  uint32_t before = 0;
  ASSERT_EQ(NxPosition(nx::kOpGetPosition, arDtl_.get(), &before), 0);

  KyOIHeader oih(kOIHdrFileReceivables, arHdr_.get(), arDtl_.get());
  ASSERT_TRUE(oih.Init());
  TagOpenInvoice changed = oitest::Make(I("REREAD", "1001", 'P', 175, 20240120));
  changed.recordId = paid;
  ASSERT_TRUE(oih.HdrExists(changed, false));
  ASSERT_TRUE(oih.SaveDtlBeforeModification(changed, true));  // the stored 100 is the old copy
  uint32_t after = 0;
  int16_t path = -1, bias = 0;
  ASSERT_EQ(NxPosition(nx::kOpGetPosition, arDtl_.get(), &after), 0);
  NxGetDefaults(arDtl_.get(), &path, &bias);
  EXPECT_EQ(after, before);
  EXPECT_EQ(path, kOIKeyInvoice);
  // A detail of another invoice is no old copy for this header; a missing id neither.
  TagOpenInvoice other = oitest::Make(I("OTHER", "1001", 'I', 50));
  other.recordId = otherId;
  EXPECT_FALSE(oih.SaveDtlBeforeModification(other, true));
  TagOpenInvoice missing = changed;
  missing.recordId = otherId + 99;
  EXPECT_FALSE(oih.SaveDtlBeforeModification(missing, true));
  EXPECT_EQ(oih.GetResultError(), nx::kKeyNotFound);

  TagOpenInvoice stored{};
  ASSERT_TRUE(ReadById(AR, paid, &stored));
  // The writer's own step between the two calls: the detail rewritten.
  ASSERT_EQ(NxWrite(nx::kOpUpdate, arDtl_.get(), nullptr, &changed, sizeof changed), 0);
  // The old copy is still the stored 100 from the successful reread.
  KyOIHeader again(kOIHdrFileReceivables, arHdr_.get(), arDtl_.get());
  ASSERT_TRUE(again.Init());
  ASSERT_TRUE(again.HdrExists(changed, false));
  ASSERT_TRUE(again.SaveDtlBeforeModification(stored, false));
  ASSERT_TRUE(again.UpdateDtlModification(changed));
  TagOpenInvoiceHdr h{};
  ASSERT_TRUE(Header(AR, "REREAD", "1001", &h));
  EXPECT_DOUBLE_EQ(h.payments, 175.0);
  EXPECT_DOUBLE_EQ(h.balance, 325.0);
  EXPECT_TRUE(corefiles::Reports().empty());
}

// Details on both sides, then changes and deletions: the rebuild must give
// the headers the steps kept, field for field.
TEST_F(OIHeader, RebuildGivesExactlyTheHeadersTheStepsBuilt) {
  const char* codes[] = {"C1", "C2", "C3"};
  const char* invoices[] = {"10", "11", "12", "13"};
  const char types[] = {'I', 'P', 'D', 'I', 'C', 'P', 'F', 'P'};
  for (int file : {AR, AP}) {
    auto item = [&](int n) {
      Item it = I(codes[n % 3], invoices[(n / 3) % 4], types[n % 8], 10.0 * n + 0.25 * (n % 4), 20240100 + n,
                  file);  // no two details share a date
      it.discountTaken = it.type == 'P' ? 0.5 * (n % 3) : 0;
      it.discountAvailable = 0.01 * n;
      return it;
    };
    std::vector<int32_t> ids(49);
    for (int n = 1; n <= 48; ++n) {
      ids[n] = Saved(item(n));
      ASSERT_GT(ids[n], 0);
    }
    for (int n = 1; n <= 48; ++n) {
      Item it = item(n);
      if (n % 6 == 0) {
        ASSERT_TRUE(Removed(file, ids[n]));
        continue;
      }
      if (n % 5 == 0) it.amount += 1.10;
      if (n % 7 == 0) it.invoice = invoices[((n / 3) + 1) % 4];
      if (n % 5 == 0 || n % 7 == 0) {
        ASSERT_TRUE(Changed(ids[n], it));
      }
    }
  }
  for (int file : {AR, AP}) {
    SCOPED_TRACE(file);
    std::vector<TagOpenInvoiceHdr> kept = Headers(file);
    ASSERT_GT(kept.size(), 8u);
    auto same = [&](const std::vector<TagOpenInvoiceHdr>& rebuilt) {
      ASSERT_EQ(rebuilt.size(), kept.size());
      for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(std::string(kept[i].code) + "/" + kept[i].invoiceNumber);
        const TagOpenInvoiceHdr &a = kept[i], &b = rebuilt[i];
        EXPECT_EQ(0, std::memcmp(&a, &b, offsetof(TagOpenInvoiceHdr, balance)));
        EXPECT_EQ(a.balance, b.balance);
        EXPECT_EQ(a.discountAvailable, b.discountAvailable);
        EXPECT_EQ(a.discountsTaken, b.discountsTaken);
        EXPECT_EQ(a.charges, b.charges);
        EXPECT_EQ(a.balanceLessDiscounts, b.balanceLessDiscounts);
        EXPECT_EQ(a.payments, b.payments);
        EXPECT_EQ(a.credits, b.credits);
      }
    };
    // The whole file, with both rebuilds.
    for (bool ex : {false, true}) {
      DeleteAllHeaders(file);
      KyOIHeader oih(KyOIHeader::GetHdrFileId(file), HdrHdl(file), DtlHdl(file));
      ASSERT_TRUE(oih.Init());
      bool ok = ex ? oih.CompressDtl(nullptr, nullptr, nullptr, nullptr, nullptr)
                   : oih.CompressFromExistingDtl(nullptr, nullptr, nullptr, nullptr, nullptr);
      ASSERT_TRUE(ok);
      same(Headers(file));
    }
    // One code's invoices, the others left as they are.
    std::string c2 = oitest::Pad("C2");
    for (const auto& h : kept) {
      TagOpenInvoiceHdr cur{};
      if (c2 == std::string(h.code, kOICodeSize) && Header(file, "C2", h.invoiceNumber, &cur)) {
        // Planted: the headers lost, as a damaged file loses them.
        ASSERT_EQ(NxWrite(nx::kOpDelete, HdrHdl(file), nullptr, &cur, sizeof cur), 0);
      }
    }
    {
      KyOIHeader oih(KyOIHeader::GetHdrFileId(file), HdrHdl(file), DtlHdl(file));
      ASSERT_TRUE(oih.Init());
      ASSERT_TRUE(oih.CompressFromExistingDtl(c2.c_str(), "", c2.c_str(), "", nullptr));
    }
    same(Headers(file));
    // A range without details writes nothing.
    {
      std::string z = oitest::Pad("ZZZ");
      KyOIHeader oih(KyOIHeader::GetHdrFileId(file), HdrHdl(file), DtlHdl(file));
      ASSERT_TRUE(oih.Init());
      EXPECT_TRUE(oih.CompressFromExistingDtl(z.c_str(), "", z.c_str(), "", nullptr));
      std::string b = oitest::Pad("B");
      EXPECT_TRUE(oih.CompressFromExistingDtl(b.c_str(), "", b.c_str(), "", nullptr));
    }
    same(Headers(file));
  }
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(OIHeader, RebuildOverAStoredHeaderFailsAndSaysSo) {
  ASSERT_GT(Saved(I("DUP", "1001", 'I', 500)), 0);
  KyOIHeader oih(kOIHdrFileReceivables, arHdr_.get(), arDtl_.get());
  ASSERT_TRUE(oih.Init());
  EXPECT_FALSE(oih.CompressFromExistingDtl(nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(oih.GetResultError(), nx::kDuplicateKey);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].status, nx::kDuplicateKey);
  EXPECT_EQ(corefiles::Reports()[0].operation, nx::kOpInsert);
}

TEST_F(OIHeader, BalanceKeysOrderCreditsBelowZero) {
  ASSERT_GT(Saved(I("K", "A", 'I', 300)), 0);
  ASSERT_GT(Saved(I("K", "B", 'C', 40)), 0);
  ASSERT_GT(Saved(I("K", "C", 'I', 0.5)), 0);
  ASSERT_GT(Saved(I("K", "D", 'P', 1000)), 0);
  // Key 3 ascending: -1000, -40, 0.5, 300.
  NxSetDefaults(arHdr_.get(), kOIHdrKeyBalance, -1);
  std::vector<double> order;
  TagOpenInvoiceHdr h{};
  char key[255] = {};
  for (int st = NxRead(nx::kOpGetFirst, arHdr_.get(), key, &h, sizeof h); st == 0;
       st = NxRead(nx::kOpGetNext, arHdr_.get(), key, &h, sizeof h))
    order.push_back(h.balance);
  EXPECT_EQ(order, (std::vector<double>{-1000, -40, 0.5, 300}));
  // The last header below 0.0 and the first from 0.001 up.
  double zero = 0.0, small = 0.001;
  std::memcpy(key, &zero, 8);
  ASSERT_EQ(NxRead(nx::kOpGetLessThan, arHdr_.get(), key, &h, sizeof h), 0);
  EXPECT_EQ(h.balance, -40);
  std::memcpy(key, &small, 8);
  ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, arHdr_.get(), key, &h, sizeof h), 0);
  EXPECT_EQ(h.balance, 0.5);
  // Key 2: a customer's first invoice with an open balance.
  NxSetDefaults(arHdr_.get(), kOIHdrKeyCodeBalance, -1);
  std::memset(key, 0, sizeof key);
  std::memcpy(key, oitest::Pad("K").data(), kOICodeSize);
  std::memcpy(key + kOICodeSize, &small, 8);
  ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, arHdr_.get(), key, &h, sizeof h), 0);
  EXPECT_EQ(std::string(h.invoiceNumber), oitest::Pad("C").c_str());
}

TEST_F(OIHeader, FileNumbersAndPrecedence) {
  const int in[] = {2, 5, 71, 72, 0, 1, 70, 73, -1};
  const int hdr[] = {71, 72, 71, 72, -1, -1, -1, -1, -1};
  const int dtl[] = {2, 5, 2, 5, -1, -1, -1, -1, -1};
  for (size_t i = 0; i < std::size(in); ++i) {
    EXPECT_EQ(KyOIHeader::GetHdrFileId(in[i]), hdr[i]) << in[i];
    EXPECT_EQ(KyOIHeader::GetDtlFileId(in[i]), dtl[i]) << in[i];
    EXPECT_EQ(KyOIHeader::IsValidFileId(in[i]), i < 4) << in[i];
  }
  EXPECT_EQ(KyOIHeader::GetPrecedence(2, '2'), '3');
  EXPECT_EQ(KyOIHeader::GetPrecedence(2, '3'), '2');
  EXPECT_EQ(KyOIHeader::GetPrecedence(2, '4'), '4');
  EXPECT_EQ(KyOIHeader::GetPrecedence(5, '2'), '2');
  EXPECT_EQ(KyOIHeader::GetPrecedence(5, '3'), '3');
  std::string end = oitest::Pad("M"), endInv = oitest::Pad("5");
  EXPECT_TRUE(KyOIHeader::IsInRange(end.c_str(), endInv.c_str(), oitest::Pad("A").c_str(), oitest::Pad("9").c_str()));
  EXPECT_TRUE(KyOIHeader::IsInRange(end.c_str(), endInv.c_str(), end.c_str(), endInv.c_str()));
  EXPECT_FALSE(KyOIHeader::IsInRange(end.c_str(), endInv.c_str(), end.c_str(), oitest::Pad("6").c_str()));
  EXPECT_FALSE(KyOIHeader::IsInRange(end.c_str(), endInv.c_str(), oitest::Pad("N").c_str(), "0"));
  TagOpenInvoice blank = oitest::Make(I("X", "1", 'I', 1));
  EXPECT_TRUE(KyOIHeader::IsValidTranStruct(blank));
  std::memset(blank.invoiceNumber, ' ', 10);
  EXPECT_FALSE(KyOIHeader::IsValidTranStruct(blank));
  // A wrong file number never initialises and opens nothing.
  KyOIHeader bad(-1, -1, -1);
  EXPECT_FALSE(bad.Init());
  EXPECT_FALSE(bad.GetNeedToCloseHdr());
}

TEST_F(OIHeader, ObjectOpensAndClosesOnlyWhatItOwnsAndGivesKeyPathsBack) {
  NxSetDefaults(arDtl_.get(), kOIKeyRecordId, -1);
  {
    KyOIHeader oih(kOIHdrFileReceivables, KyOIHeader::m_iINVALID_FILE_ID, arDtl_.get());
    ASSERT_TRUE(oih.Init());
    EXPECT_TRUE(oih.GetNeedToCloseHdr());
    EXPECT_FALSE(oih.GetNeedToCloseDtl());
    EXPECT_NE(oih.GetHdrHdl(), -1);
    EXPECT_EQ(oih.GetOldKey(kOIFileReceivables), kOIKeyRecordId);
    NxSetDefaults(arDtl_.get(), kOIKeyDueDate, -1);  // moved while the object lives
  }
  int16_t path = -1, bias = 0;
  ASSERT_EQ(NxGetDefaults(arDtl_.get(), &path, &bias), 0);
  EXPECT_EQ(path, kOIKeyRecordId);
  TagOpenInvoice d{};
  char key[255] = {};
  EXPECT_EQ(NxRead(nx::kOpGetFirst, arDtl_.get(), key, &d, sizeof d), nx::kEndOfFile);  // still open
  // A detail file that cannot be opened: nothing stays open.
  apDtl_.Close();
  ASSERT_EQ(NxDelete(FilePath(kOIFilePayables)), 0);
  KyOIHeader ap(kOIHdrFilePayables, -1, -1);
  EXPECT_FALSE(ap.Init());
  EXPECT_FALSE(ap.GetNeedToCloseHdr());
  EXPECT_EQ(ap.GetHdrHdl(), -1);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].operation, -100);
}

// The caller holds a lock on one header through the handle it hands in; the
// object locks another. Afterwards the object's lock is gone, the caller's
// is not. Locks are seen from another process.
TEST_F(OIHeader, DestructionReleasesOnlyTheObjectsOwnLock) {
  ASSERT_GT(Saved(I("LOCK", "X", 'I', 10)), 0);
  ASSERT_GT(Saved(I("LOCK", "Y", 'I', 20)), 0);
  CloseAll();
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  if (pid == 0) {
    FileHandle hdr, dtl;
    if (hdr.Open(kOIHdrFileReceivables) || dtl.Open(kOIFileReceivables)) _exit(2);
    TagOpenInvoiceHdr h{};
    char key[255] = {};
    std::memcpy(key, oitest::Pad("LOCK").data(), 11);
    std::memcpy(key + 11, oitest::Pad("Y").data(), 11);
    if (NxRead(nx::kOpGetEqual + nx::kLockMultipleWait, hdr.get(), key, &h, sizeof h)) _exit(3);
    {
      KyOIHeader oih(kOIHdrFileReceivables, hdr.get(), dtl.get());
      if (!oih.Init() || !oih.HdrExists(oitest::Pad("LOCK").c_str(), oitest::Pad("X").c_str(), true)) _exit(4);
      if (!oih.IsLocked()) _exit(5);
    }
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(6);
    if (read(done[0], &c, 1) != 1) _exit(7);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  FileHandle hdr;
  ASSERT_EQ(hdr.Open(kOIHdrFileReceivables), 0);
  auto tryLock = [&](const char* inv) {
    TagOpenInvoiceHdr h{};
    char key[255] = {};
    std::memcpy(key, oitest::Pad("LOCK").data(), 11);
    std::memcpy(key + 11, oitest::Pad(inv).data(), 11);
    int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, hdr.get(), key, &h, sizeof h);
    NxUnlock(nx::kOpUnlockAll, hdr.get(), 0);
    return st;
  };
  EXPECT_EQ(tryLock("X"), 0);
  EXPECT_EQ(tryLock("Y"), nx::kRecordLocked);
  hdr.Close();
  c = 1;
  ASSERT_EQ(write(done[1], &c, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  OpenAll();
}

// Two stations post payments to the same invoices at once, starting before
// their headers exist: every payment reaches its header. Each station is a
// writer of its own, numbering its details itself and going through the
// header object's steps: the header's lock is what is tested, and the
// counters' lock, with its bounded retries, would make the verdict hang on
// the machine's load.
TEST_F(OIHeader, TwoStationsUpdatingOneInvoiceTakeTurns) {
  CloseAll();
  constexpr int kEach = 15, kInvoices = 5;
  const char* invoices[kInvoices] = {"1001", "1002", "1003", "1004", "1005"};
  // Both start together, so that they meet on a header not yet on file too.
  auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  bool ok = oitest::InProcesses(2, [&](int station) {
    FileHandle dtl;
    if (dtl.Open(kOIFileReceivables) != 0) return 2;
    std::this_thread::sleep_until(start);
    for (int k = 0; k < kEach; ++k) {
      Item it = I("BUSY", invoices[k % kInvoices], 'P', station + 1.0, 20240110 + k);
      it.id = 1000 * (station + 1) + k;
      it.discountTaken = 0.25;
      TagOpenInvoice d = oitest::Make(it);
      // The writer's protocol: the detail, then its header told.
      if (NxWrite(nx::kOpInsert, dtl.get(), nullptr, &d, sizeof d) != 0) return 3;
      KyOIHeader oih(kOIHdrFileReceivables, -1, dtl.get());  // the object opens the header file
      if (!oih.Init() || !oih.UpdateDtlInsertion(d)) return 4;
    }
    dtl.Close();
    return 0;
  });
  EXPECT_TRUE(ok);
  OpenAll();
  constexpr int kPer = kEach / kInvoices;  // payments of each station on each invoice
  for (const char* inv : invoices) {
    SCOPED_TRACE(inv);
    TagOpenInvoiceHdr h{};
    ASSERT_TRUE(Header(AR, "BUSY", inv, &h));
    EXPECT_DOUBLE_EQ(h.payments, kPer * 1.0 + kPer * 2.0);
    EXPECT_DOUBLE_EQ(h.discountsTaken, 2 * kPer * 0.25);
    EXPECT_DOUBLE_EQ(h.balance, -(kPer * 3.0));
    EXPECT_DOUBLE_EQ(h.balanceLessDiscounts, -(kPer * 3.0) - 2 * kPer * 0.25);
  }
  EXPECT_EQ(Headers(AR).size(), size_t(kInvoices));
}

}  // namespace oiheadertest
