// Open-invoice headers following their details: the writer's steps as a
// table of scenarios, the rebuild against what the steps built, the key
// order of the header files, and stations taking turns on one header. The
// details are written by the open-item writer's own steps (a detail, then
// KyOIHeader told), the routine every save of the program goes through.
#include <fcntl.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "core/filehandle.h"
#include "oifolder.h"


// A namespace of its own: test sources may be compiled together.
namespace oiheadertest {
using oitest::Item;
using oitest::OIFolder;

constexpr int AR = kOIFileReceivables;
constexpr int AP = kOIFilePayables;

struct Step {
  enum Kind { kInsert, kModify, kDelete } kind;
  Item item;       // what is written (insert, modify); file and id for delete
  int32_t id = 0;  // the stored detail that is modified
};

struct Want {
  int file;
  const char* code;
  const char* invoice;
  bool exists;
  int32_t mainId;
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

Step Ins(Item it) { return {Step::kInsert, it, 0}; }
Step Mod(int32_t id, Item it) { return {Step::kModify, it, id}; }
Step Del(int file, int32_t id) {
  Item it;
  it.file = file;
  return {Step::kDelete, it, id};
}
Item I(const char* code, const char* inv, char type, int32_t id, double amount, int32_t date = 20240110,
       int file = AR) {
  Item it;
  it.file = file;
  it.code = code;
  it.invoice = inv;
  it.type = type;
  it.id = id;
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
};

TEST_F(OIHeader, WriterStepsKeepTheHeaderInStep) {
  const Scenario scenarios[] = {
      {"the first detail makes the header",
       {Ins(With(I("FIRST", "1001", 'I', 1, 500), 20240209, 10, "INV1"))},
       {{AR, "FIRST", "1001", true, 1, 'I', 500, 0, 0, 0, 500, 500, 20240209, 10, "INV1"}}},
      {"a payment with a discount",
       {Ins(I("PAY", "1001", 'I', 11, 500)), Ins(Disc(I("PAY", "1001", 'P', 12, 100, 20240120), 2))},
       {{AR, "PAY", "1001", true, 11, 'I', 500, 100, 2, 0, 400, 398}}},
      {"an invoice after its payment takes the header over",
       {Ins(I("LATE", "1001", 'P', 21, 100, 20240105)), Ins(With(I("LATE", "1001", 'I', 22, 500), 20240301, 7))},
       {{AR, "LATE", "1001", true, 22, 'I', 500, 100, 0, 0, 400, 400, 20240301, 7}}},
      {"receivables: a debit memo charges, a credit memo credits",
       {Ins(I("ARM", "1001", 'I', 31, 500)), Ins(I("ARM", "1001", 'D', 32, 50, 20240111)),
        Ins(I("ARM", "1001", 'C', 33, 30, 20240112))},
       {{AR, "ARM", "1001", true, 31, 'I', 550, 0, 0, 30, 520, 520}}},
      {"payables: a credit memo charges, a debit memo credits",
       {Ins(I("APM", "1001", 'I', 41, 500, 20240110, AP)), Ins(I("APM", "1001", 'D', 42, 50, 20240111, AP)),
        Ins(I("APM", "1001", 'C', 43, 30, 20240112, AP))},
       {{AP, "APM", "1001", true, 41, 'I', 530, 0, 0, 50, 480, 480}}},
      {"payables: a credit memo ranks above a debit memo",
       {Ins(I("APR", "1001", 'D', 44, 50, 20240110, AP)), Ins(I("APR", "1001", 'C', 45, 30, 20240115, AP))},
       {{AP, "APR", "1001", true, 45, 'C', 30, 0, 0, 50, -20, -20}}},
      {"equal precedence and date: only the dates and discount come along",
       {Ins(With(I("EQ", "1001", 'I', 51, 500), 20240209, 10, "FIRST")),
        Ins(With(I("EQ", "1001", 'I', 52, 200), 20240301, 4, "SECOND"))},
       {{AR, "EQ", "1001", true, 51, 'I', 700, 0, 0, 0, 700, 700, 20240301, 4, "FIRST"}}},
      {"equal precedence, earlier date: the detail becomes main",
       {Ins(With(I("EARLY", "1001", 'I', 61, 500), 20240209, 10, "FIRST")),
        Ins(With(I("EARLY", "1001", 'I', 62, 200, 20240105), 20240301, 4, "SECOND"))},
       {{AR, "EARLY", "1001", true, 62, 'I', 700, 0, 0, 0, 700, 700, 20240301, 4, "SECOND"}}},
      {"equal precedence, later date: the header keeps its data",
       {Ins(With(I("LATER", "1001", 'I', 71, 500), 20240209, 10, "FIRST")),
        Ins(With(I("LATER", "1001", 'I', 72, 200, 20240120), 20240301, 4, "SECOND"))},
       {{AR, "LATER", "1001", true, 71, 'I', 700, 0, 0, 0, 700, 700, 20240209, 10, "FIRST"}}},
      {"an invoice-number change moves the totals",
       {Ins(I("MOVE", "2001", 'I', 81, 500)), Ins(I("MOVE", "2002", 'I', 82, 300)),
        Ins(Disc(I("MOVE", "2001", 'P', 83, 100, 20240120), 2)),
        Mod(83, Disc(I("MOVE", "2002", 'P', 83, 100, 20240120), 2))},
       {{AR, "MOVE", "2001", true, 81, 'I', 500, 0, 0, 0, 500, 500},
        {AR, "MOVE", "2002", true, 82, 'I', 300, 100, 2, 0, 200, 198}}},
      {"moving an invoice's only detail takes its header away",
       {Ins(I("ONLY", "3001", 'I', 91, 250)), Mod(91, I("ONLY", "3002", 'I', 91, 250))},
       {{AR, "ONLY", "3001", false, 0, 0, 0, 0, 0, 0, 0, 0}, {AR, "ONLY", "3002", true, 91, 'I', 250, 0, 0, 0, 250, 250}}},
      {"an amount change on the same invoice",
       {Ins(I("AMT", "1001", 'I', 101, 500)), Ins(Disc(I("AMT", "1001", 'P', 102, 100, 20240120), 2)),
        Mod(102, Disc(I("AMT", "1001", 'P', 102, 150, 20240120), 3))},
       {{AR, "AMT", "1001", true, 101, 'I', 500, 150, 3, 0, 350, 347}}},
      {"deleting the main detail: the next in key order becomes main",
       {Ins(I("DMAIN", "1001", 'I', 121, 500)), Ins(I("DMAIN", "1001", 'P', 123, 100, 20240112)),
        Ins(With(I("DMAIN", "1001", 'D', 122, 50, 20240115), 20240401, 1, "MEMO")), Del(AR, 121)},
       {{AR, "DMAIN", "1001", true, 122, 'D', 50, 100, 0, 0, -50, -50, 20240401, 1, "MEMO"}}},
      {"deleting the earlier of two invoices",
       {Ins(With(I("DTWO", "1001", 'I', 131, 500), 20240209, 0)),
        Ins(With(I("DTWO", "1001", 'I', 132, 200, 20240115), 20240315, 0)), Del(AR, 131)},
       {{AR, "DTWO", "1001", true, 132, 'I', 200, 0, 0, 0, 200, 200, 20240315}}},
      {"deleting a payment takes its amounts out",
       {Ins(I("DPAY", "1001", 'I', 151, 500)), Ins(Disc(I("DPAY", "1001", 'P', 152, 100, 20240120), 2)),
        Del(AR, 152)},
       {{AR, "DPAY", "1001", true, 151, 'I', 500, 0, 0, 0, 500, 500}}},
      {"deleting the last detail deletes the header",
       {Ins(I("DLAST", "1001", 'I', 141, 500)), Ins(I("DLAST", "1001", 'P', 142, 100, 20240120)),
        Del(AR, 142), Del(AR, 141)},
       {{AR, "DLAST", "1001", false, 0, 0, 0, 0, 0, 0, 0, 0}}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    for (const Step& step : s.steps) {
      switch (step.kind) {
        case Step::kInsert: ASSERT_TRUE(Insert(step.item)); break;
        case Step::kModify: ASSERT_TRUE(Modify(step.id, step.item)); break;
        case Step::kDelete: ASSERT_TRUE(Delete(step.item.file, step.id)); break;
      }
    }
    for (const Want& w : s.want) {
      SCOPED_TRACE(std::string(w.code) + "/" + w.invoice);
      TagOpenInvoiceHdr h{};
      ASSERT_EQ(Header(w.file, w.code, w.invoice, &h), w.exists);
      if (!w.exists) continue;
      EXPECT_EQ(h.mainRecordId, w.mainId);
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
  Item it = With(I("DESC", "1001", 'I', 7, 123.45, 20240110), 20240209, 2.5, "DOC77");
  ASSERT_TRUE(Insert(it));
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
  EXPECT_EQ(h.mainRecordId, 7);
  EXPECT_EQ(h.dueDate, d.dueDate);
  EXPECT_EQ(h.discountDate, d.discountDate);
  EXPECT_EQ(h.documentDate, d.documentDate);
  EXPECT_EQ(h.otherDate, d.otherDate);
  EXPECT_DOUBLE_EQ(h.discountAvailable, 2.5);
  EXPECT_DOUBLE_EQ(h.balance, 123.45);
}

TEST_F(OIHeader, AnUnchangedRewriteWritesNothingAndReleasesTheHeader) {
  ASSERT_TRUE(Insert(I("SAME", "1001", 'I', 1, 500)));
  // An unrounded balance on file shows whether anything was saved again.
  TagOpenInvoiceHdr h{};
  ASSERT_TRUE(Header(AR, "SAME", "1001", &h));
  h.balance = 500.004;
  // Planted: no writer leaves an unrounded balance.
  ASSERT_EQ(NxWrite(nx::kOpUpdate, arHdr_.get(), nullptr, &h, sizeof h), 0);
  ASSERT_TRUE(Rewrite(AR, 1));
  ASSERT_TRUE(Header(AR, "SAME", "1001", &h));
  EXPECT_EQ(h.balance, 500.004);
  // A real change is saved, rounded.
  ASSERT_TRUE(Modify(1, I("SAME", "1001", 'I', 1, 600)));
  ASSERT_TRUE(Header(AR, "SAME", "1001", &h));
  EXPECT_DOUBLE_EQ(h.balance, 600.0);
}

TEST_F(OIHeader, RereadBeforeModificationFindsTheStoredDetailAndKeepsTheHandlePlace) {
  ASSERT_TRUE(Insert(I("REREAD", "1001", 'I', 1, 500)));
  ASSERT_TRUE(Insert(I("REREAD", "1001", 'P', 2, 100, 20240120)));
  ASSERT_TRUE(Insert(I("OTHER", "1001", 'I', 3, 50)));
  // The handle stands on the first detail in key 0.
  TagOpenInvoice cur{};
  char key[255] = {};
  NxSetDefaults(arDtl_.get(), kOIKeyInvoice, -1);
  ASSERT_EQ(NxRead(nx::kOpGetFirst, arDtl_.get(), key, &cur, sizeof cur), 0);
  uint32_t before = 0;
  ASSERT_EQ(NxPosition(nx::kOpGetPosition, arDtl_.get(), &before), 0);

  KyOIHeader oih(kOIHdrFileReceivables, arHdr_.get(), arDtl_.get());
  ASSERT_TRUE(oih.Init());
  TagOpenInvoice changed = oitest::Make(I("REREAD", "1001", 'P', 2, 175, 20240120));
  ASSERT_TRUE(oih.HdrExists(changed, false));
  ASSERT_TRUE(oih.SaveDtlBeforeModification(changed, true));  // the stored 100 is the old copy
  uint32_t after = 0;
  int16_t path = -1, bias = 0;
  ASSERT_EQ(NxPosition(nx::kOpGetPosition, arDtl_.get(), &after), 0);
  NxGetDefaults(arDtl_.get(), &path, &bias);
  EXPECT_EQ(after, before);
  EXPECT_EQ(path, kOIKeyInvoice);
  // A detail of another invoice is no old copy for this header; a missing id neither.
  TagOpenInvoice other = oitest::Make(I("OTHER", "1001", 'I', 3, 50));
  EXPECT_FALSE(oih.SaveDtlBeforeModification(other, true));
  TagOpenInvoice missing = changed;
  missing.recordId = 99;
  EXPECT_FALSE(oih.SaveDtlBeforeModification(missing, true));
  EXPECT_EQ(oih.GetResultError(), nx::kKeyNotFound);

  TagOpenInvoice stored{};
  ASSERT_TRUE(ReadById(AR, 2, &stored));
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
    for (int32_t id = 1; id <= 48; ++id) {
      Item it = I(codes[id % 3], invoices[(id / 3) % 4], types[id % 8], id, 10.0 * id + 0.25 * (id % 4),
                  20240100 + id, file);  // no two details share a date
      it.discountTaken = it.type == 'P' ? 0.5 * (id % 3) : 0;
      it.discountAvailable = 0.01 * id;
      ASSERT_TRUE(Insert(it));
    }
    for (int32_t id = 1; id <= 48; ++id) {
      Item it = I(codes[id % 3], invoices[(id / 3) % 4], types[id % 8], id, 10.0 * id + 0.25 * (id % 4),
                  20240100 + id, file);
      it.discountTaken = it.type == 'P' ? 0.5 * (id % 3) : 0;
      it.discountAvailable = 0.01 * id;
      if (id % 6 == 0) {
        ASSERT_TRUE(Delete(file, id));
        continue;
      }
      if (id % 5 == 0) it.amount += 1.10;
      if (id % 7 == 0) it.invoice = invoices[((id / 3) + 1) % 4];
      if (id % 5 == 0 || id % 7 == 0) {
        ASSERT_TRUE(Modify(id, it));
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
  ASSERT_TRUE(Insert(I("DUP", "1001", 'I', 1, 500)));
  KyOIHeader oih(kOIHdrFileReceivables, arHdr_.get(), arDtl_.get());
  ASSERT_TRUE(oih.Init());
  EXPECT_FALSE(oih.CompressFromExistingDtl(nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(oih.GetResultError(), nx::kDuplicateKey);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].status, nx::kDuplicateKey);
  EXPECT_EQ(corefiles::Reports()[0].operation, nx::kOpInsert);
}

TEST_F(OIHeader, BalanceKeysOrderCreditsBelowZero) {
  ASSERT_TRUE(Insert(I("K", "A", 'I', 1, 300)));
  ASSERT_TRUE(Insert(I("K", "B", 'C', 2, 40)));
  ASSERT_TRUE(Insert(I("K", "C", 'I', 3, 0.5)));
  ASSERT_TRUE(Insert(I("K", "D", 'P', 4, 1000)));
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
  TagOpenInvoice blank = oitest::Make(I("X", "1", 'I', 1, 1));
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
  ASSERT_TRUE(Insert(I("LOCK", "X", 'I', 1, 10)));
  ASSERT_TRUE(Insert(I("LOCK", "Y", 'I', 2, 20)));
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
// their headers exist: every payment reaches its header.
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
      Item it = I("BUSY", invoices[k % kInvoices], 'P', 1000 * (station + 1) + k, station + 1.0, 20240110 + k);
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
