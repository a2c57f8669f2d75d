// The cash, ledger and receivables/payables transaction records on real
// files: every key built from a record reads that record back, the lines of
// one transaction are exactly those under its 18-byte prefix, and the rules
// the helpers keep (sources, flags, line numbers).
// The first records are written raw on purpose: the key-form routines' own
// cases (numbers that meet, codes that share a prefix), each record made by
// the routine under test; the keys are then tried on transactions the
// program's saves stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "checkreg_company.h"
#include "company.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "posting/cash/cash_post.h"
#include "records/gltran_record.h"
#include "records/cash_record.h"
#include "records/gltran_record.h"
#include "records/recpay_record.h"

namespace txnrecords {

template <typename T>
void Text(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}
#define SET(field, text) Text<void>(field, sizeof field, text)

TagCashHeader CashHeader(char kind, const char* recur, const char* number) {
  TagCashHeader h{};
  const CashTranKey key = CashTranKeyMake(recur, number);
  std::memcpy(&h, &key, sizeof key);
  SET(h.bankAccount, "1000");
  h.kind = kind;
  h.source = kCashSourceGL;
  h.payeeType = kCashPayeeGL;
  h.amount = 12.5;
  return h;
}

TagCashDetail CashLine(const TagCashHeader& h, int16_t number, const char* account) {
  TagCashDetail l = CashLineNew(h);
  l.lineNumber = number;
  SET(l.account, account);
  return l;
}

TagLedgerDetail LedgerLine(const GLTranKey& key, int16_t number, const char* account) {
  TagLedgerDetail l{};
  std::memcpy(&l, &key, sizeof key);
  l.lineNumber = number;
  SET(l.account, account);
  l.side = kGLSideDebit;
  l.amount = number * 1.5;
  return l;
}

// The line numbers read from the prefix with get-greater-or-equal and
// get-next while the first 18 bytes still match.
template <typename T>
std::vector<int16_t> LinesUnder(int file, const void* prefix) {
  std::vector<int16_t> numbers;
  FileHandle h;
  EXPECT_EQ(h.Open(file), 0);
  char kb[256] = {};
  std::memcpy(kb, prefix, 18);
  T line{};
  for (int16_t st = NxRead(nx::kOpGetGreaterOrEqual, h.get(), kb, &line, sizeof line);
       st == 0 && std::memcmp(&line, prefix, 18) == 0; st = NxRead(nx::kOpGetNext, h.get(), kb, &line, sizeof line))
    numbers.push_back(line.lineNumber);
  return numbers;
}

class TxnRecords : public company::CompanyFolder {
 protected:
  // Reads with get-equal on the key (keySize bytes, the rest of the buffer
  // zero); true when the record read equals want byte for byte.
  template <typename T>
  bool ReadsBack(int file, const void* key, size_t keySize, const T& want) {
    FileHandle h;
    if (h.Open(file) != 0) return false;
    char kb[256] = {};
    std::memcpy(kb, key, keySize);
    T got{};
    const int16_t st = NxRead(nx::kOpGetEqual, h.get(), kb, &got, sizeof got);
    h.Close();
    return st == 0 && std::memcmp(&got, &want, sizeof got) == 0;
  }
};

TEST_F(TxnRecords, EveryKeyBuiltFromARecordReadsItBack) {
  Create({kCashHeaderFile, kCashLineFile, kRecurCashHeaderFile, kRecurCashLineFile, kGLHeaderFile, kGLLineFile,
          kRecurGLHeaderFile, kRecurGLLineFile, kRecHeaderFile, kRecLineFile, kPayHeaderFile, kPayLineFile});
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"check in ZORCHTH",
       [&] {
         TagCashHeader a = CashHeader('P', nullptr, "1234"), b = CashHeader('P', nullptr, "12345");
         Insert(kCashHeaderFile, b);
         Insert(kCashHeaderFile, a);
         const CashTranKey typed = CashTranKeyMake("", " 1234 ");
         EXPECT_TRUE(ReadsBack(kCashHeaderFile, &typed, sizeof typed, a)) << "typed and stored numbers meet";
         const CashTranKey own = CashTranKeyOf(a);
         EXPECT_TRUE(ReadsBack(CashHeaderFile('P'), &own, sizeof own, a));
       }},
      {"recurring check in ZORCHRH",
       [&] {
         TagCashHeader a = CashHeader('r', "RENT", "1"), b = CashHeader('r', "LEASE", "1");
         Insert(kRecurCashHeaderFile, a);
         Insert(kRecurCashHeaderFile, b);
         const CashTranKey key = CashTranKeyMake("RENT", "1");
         EXPECT_EQ(key.recurCode[4], 0) << "zero-filled after the code";
         EXPECT_STREQ(key.transNumber, "         1");
         EXPECT_TRUE(ReadsBack(CashHeaderFile('r'), &key, sizeof key, a));
         const CashTranKey other = CashTranKeyMake("LEASE", "1");
         EXPECT_TRUE(ReadsBack(kRecurCashHeaderFile, &other, sizeof other, b)) << "same number, other code";
       }},
      {"cash lines in ZORCHTD and ZORCHRD",
       [&] {
         for (char kind : {'P', 'r'}) {
           TagCashHeader h = CashHeader(kind, kind == 'r' ? "RENT" : nullptr, "77");
           TagCashHeader other = CashHeader(kind, kind == 'r' ? "RENT" : nullptr, "78");
           const int file = CashLineFile(kind);
           Insert(file, CashLine(other, 0, "6000"));
           Insert(file, CashLine(h, 1, "6100"));
           Insert(file, CashLine(h, 0, "6000"));
           Insert(file, CashLine(h, 2, "C"));
           const TagCashDetail second = CashLine(h, 1, "6100");
           CashDetailKey key{CashTranKeyOf(second), second.lineNumber};
           EXPECT_TRUE(ReadsBack(file, &key, sizeof key, second)) << kind;
           const CashDetailKey start = CashLinesStart(h);
           EXPECT_EQ(LinesUnder<TagCashDetail>(file, &start), (std::vector<int16_t>{0, 1, 2})) << kind;
           EXPECT_TRUE(CashLineOfHeader(second, h));
           EXPECT_FALSE(CashLineOfHeader(CashLine(other, 0, "6000"), h));
         }
       }},
      {"journal entry in ZORGLTH and its lines in ZORGLTD",
       [&] {
         TagGLHeader a{}, b{};
         const GLTranKey ka = GLTranKeyMake("GJ", "12"), kb = GLTranKeyMake("GJ", "13");
         std::memcpy(&a, &ka, sizeof ka);
         std::memcpy(&b, &kb, sizeof kb);
         a.postedFlag = b.postedFlag = kGLNotPosted;
         Insert(kGLHeaderFile, b);
         Insert(kGLHeaderFile, a);
         const GLTranKey typed = GLTranKeyMake("GJ", "12");
         EXPECT_STREQ(typed.transNumber, "        12");
         EXPECT_EQ(std::string(typed.journalCode, 6), "GJ    ");
         TagGLHeader got{};
         FileHandle h;
         ASSERT_EQ(h.Open(kGLHeaderFile), 0);
         char keyBuf[64] = {};
         std::memcpy(keyBuf, &typed, sizeof typed);
         ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), keyBuf, &got, sizeof got), 0);
         h.Close();
         EXPECT_EQ(std::memcmp(got.journalCode, a.journalCode, kGLTranKeySize), 0);
         EXPECT_NE(got.tranKey, 0) << "the record manager numbers a header inserted with 0";
         EXPECT_TRUE(ReadsBack(kGLHeaderFile, &typed, sizeof typed, got));
         for (int16_t n : {20, 15}) Insert(kGLLineFile, LedgerLine(ka, n, "1000"));
         Insert(kGLLineFile, LedgerLine(kb, 15, "1000"));
         const TagLedgerDetail line = LedgerLine(ka, 20, "1000");
         GLLineKey lk{};
         std::memcpy(&lk, &line, sizeof lk);
         EXPECT_TRUE(ReadsBack(kGLLineFile, &lk, sizeof lk, line));
         const GLLineKey start = GLLinesStart(ka);
         EXPECT_EQ(LinesUnder<TagLedgerDetail>(kGLLineFile, &start), (std::vector<int16_t>{15, 20}));
       }},
      {"recurring journal entry in ZORGLRH and its lines in ZORGLRD",
       [&] {
         TagGLRecurHeader a{}, b{};
         const GLTranKey ka = GLRecurKeyMake("MON", "1"), kb = GLRecurKeyMake("MONT", "1");
         std::memcpy(&a, &ka, sizeof ka);
         std::memcpy(&b, &kb, sizeof kb);
         SET(a.journalCode, "GJ");
         a.alwaysN = 'N';
         a.kind = kGLRecurKindFlat;
         a.limitKind = kGLRecurLimitTimes;
         a.timesLimit = 12;
         Insert(kRecurGLHeaderFile, b);
         Insert(kRecurGLHeaderFile, a);
         EXPECT_EQ(ka.journalCode[3], 0) << "zero after the code";
         EXPECT_TRUE(ReadsBack(kRecurGLHeaderFile, &ka, sizeof ka, a));
         Insert(kRecurGLLineFile, LedgerLine(ka, 15, "6000"));
         Insert(kRecurGLLineFile, LedgerLine(kb, 15, "6000"));
         const GLLineKey start = GLLinesStart(ka);
         EXPECT_EQ(LinesUnder<TagLedgerDetail>(kRecurGLLineFile, &start), (std::vector<int16_t>{15}));
       }},
      {"receivables and payables headers and their lines",
       [&] {
         for (bool receivables : {true, false}) {
           const int headers = receivables ? kRecHeaderFile : kPayHeaderFile;
           const int lines = receivables ? kRecLineFile : kPayLineFile;
           TagRecPayHeader a = RecPayHeaderNew(20260101), b = RecPayHeaderNew(20260101);
           GLNumberAlign(a.transNumber, "501");
           GLNumberAlign(b.transNumber, "5010");
           SET(a.custVendCode, "ACME");
           Insert(headers, b);
           Insert(headers, a);
           char key[kTransNumberSize];
           GLNumberAlign(key, "501");
           EXPECT_TRUE(ReadsBack(headers, key, sizeof key, a)) << receivables;
           const GLTranKey tran = GLTranKeyMake(receivables ? "AR" : "AP", a.transNumber);
           for (int16_t n : {10, 0, 5}) Insert(lines, LedgerLine(tran, n, "1100"));
           Insert(lines, LedgerLine(GLTranKeyMake(receivables ? "AR" : "AP", b.transNumber), 0, "1100"));
           const GLLineKey start = GLLinesStart(tran);
           EXPECT_EQ(LinesUnder<TagLedgerDetail>(lines, &start), (std::vector<int16_t>{0, 5, 10})) << receivables;
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
  }
}

// ---- Keys against what the saves wrote -------------------------------------------------

// A company made by File > New (the register company): checks typed on
// Checks, journal entries saved through the ledger writer and receivables
// invoices typed on their screen; the keys built from the numbers as a user
// types them read back what the saves stored, and each transaction's lines
// are exactly those under its prefix.
class SavedRecords : public regtest::RegisterCompany {
 protected:
  // The number as typed: trimmed, with blanks around as a user may leave.
  static std::string Typed(const char* stored, size_t size) {
    std::string n(stored, strnlen(stored, size));
    n.erase(0, n.find_first_not_of(' '));
    n.erase(n.find_last_not_of(' ') + 1);
    return " " + n + " ";
  }
  template <typename T>
  static std::vector<int16_t> Numbers(const std::vector<T>& lines) {
    std::vector<int16_t> out;
    for (const T& l : lines) out.push_back(l.lineNumber);
    std::sort(out.begin(), out.end());
    return out;
  }
  template <typename T>
  static bool Reads(int file, const void* key, size_t size, const T& want) {
    FileHandle h = company::Opened(file);
    char kb[256] = {};
    std::memcpy(kb, key, size);
    T got{};
    return NxRead(nx::kOpGetEqual, h.get(), kb, &got, sizeof got) == 0 && std::memcmp(&got, &want, sizeof got) == 0;
  }
};

TEST_F(SavedRecords, KeysFromTypedNumbersReadWhatTheSavesStored) {
  {
    SCOPED_TRACE("checks");
    const TagCashHeader a = TypedCash(kCashKindCheck, "12.50", {{"4000", "10"}, {"4900", "2.50"}});
    const TagCashHeader b = TypedCash(kCashKindCheck, "7", {{"4000", "7"}}, "1045");
    ASSERT_FALSE(HasFailure());
    for (const TagCashHeader& h : {a, b}) {
      const TagCashHeader stored = StoredCash(h);
      const CashTranKey typed = CashTranKeyMake("", Typed(h.transNumber, sizeof h.transNumber).c_str());
      EXPECT_TRUE(Reads(kCashHeaderFile, &typed, sizeof typed, stored));
      const CashTranKey own = CashTranKeyOf(stored);
      EXPECT_TRUE(Reads(CashHeaderFile(stored.kind), &own, sizeof own, stored));
      const CashDetailKey start = CashLinesStart(stored);
      EXPECT_EQ(LinesUnder<TagCashDetail>(kCashLineFile, &start), Numbers(CashLinesOf(h)));
      for (const TagCashDetail& l : CashLinesOf(h)) EXPECT_TRUE(CashLineOfHeader(l, stored));
    }
    EXPECT_FALSE(CashLineOfHeader(CashLinesOf(b).at(0), a));
  }
  {
    SCOPED_TRACE("journal entries");
    const TagGLHeader a = SavedEntry({{"1000", kGLSideDebit, 15}, {"4000", kGLSideCredit, 10}, {"4900", kGLSideCredit, 5}});
    const TagGLHeader b = SavedEntry({{"1000", kGLSideDebit, 4}, {"4000", kGLSideCredit, 4}});
    for (const auto& [h, count] : {std::pair{a, 3u}, std::pair{b, 2u}}) {
      const GLTranKey typed = GLTranKeyMake("GJ", Typed(h.transNumber, sizeof h.transNumber).c_str());
      EXPECT_TRUE(Reads(kGLHeaderFile, &typed, sizeof typed, ReadBack<TagGLHeader>(kGLHeaderFile, &h, kGLTranKeySize)));
      std::vector<TagLedgerDetail> lines;
      for (const TagLedgerDetail& l : Lines(kGLLineFile))
        if (GLLineOf(l, typed)) lines.push_back(l);
      EXPECT_EQ(lines.size(), count);
      const GLLineKey start = GLLinesStart(typed);
      EXPECT_EQ(LinesUnder<TagLedgerDetail>(kGLLineFile, &start), Numbers(lines));
    }
  }
  {
    SCOPED_TRACE("receivables invoices");
    Parties();
    const TagRecPayHeader a = TypedRecPay(true, 'I', "501", 100, "4000");
    const TagRecPayHeader b = TypedRecPay(true, 'I', "5010", 60, "4000");
    ASSERT_FALSE(HasFailure());
    for (const TagRecPayHeader& h : {a, b}) {
      char key[kTransNumberSize] = {};
      GLNumberAlign(key, Typed(h.transNumber, sizeof h.transNumber).c_str());
      EXPECT_TRUE(Reads(kRecHeaderFile, key, sizeof key, h));
      const GLTranKey tran = GLTranKeyMake("AR", h.transNumber);
      const GLLineKey start = GLLinesStart(tran);
      EXPECT_EQ(LinesUnder<TagLedgerDetail>(kRecLineFile, &start), Numbers(LinesOf(kRecLineFile, h)));
      EXPECT_FALSE(LinesOf(kRecLineFile, h).empty());
    }
  }
}

// ---- Rules the helpers keep ------------------------------------------------------------

TEST(CashRules, SourceFollowsThePayeeAndItsBalanceMethod) {
  const struct {
    char payee, method, source;
  } cases[] = {
      {'V', 'C', 'G'}, {'V', 'O', 'P'}, {'V', 'B', 'P'}, {'C', 'C', 'G'}, {'C', 'O', 'R'}, {'G', 0, 'G'}, {'G', 'O', 'G'},
  };
  for (const auto& c : cases) EXPECT_EQ(CashSourceFor(c.payee, c.method), c.source) << c.payee << c.method;
}

TEST(CashRules, ANewLineCarriesItsHeadersKeyPayeeKindAndSource) {
  TagCashHeader h = CashHeader('P', nullptr, "42");
  SET(h.custVendCode, "V100");
  h.source = kCashSourcePayables;
  h.amount = 99;
  const TagCashDetail l = CashLineNew(h);
  EXPECT_EQ(std::memcmp(&l, &h, kCashKeySize), 0);
  EXPECT_STREQ(l.custVendCode, "V100");
  EXPECT_EQ(l.kind, 'P');
  EXPECT_EQ(l.source, 'P');
  EXPECT_EQ(l.amount, 0.0);
  EXPECT_EQ(l.lineNumber, 0);
}

TEST(CashRules, PostedAndDeletedFlags) {
  TagCashHeader h = CashHeader('R', nullptr, "7");
  for (char posted : {'Y', 'y', '\1'}) {
    h.posted = posted;
    EXPECT_TRUE(CashIsPosted(h)) << int(posted);
  }
  h.posted = 'N';
  EXPECT_FALSE(CashIsPosted(h));
  EXPECT_FALSE(CashIsDeleted(h));
  CashMarkDeleted(&h);
  EXPECT_STREQ(h.reference, "DELETED");
  EXPECT_EQ(h.deleted, 'Y');
  EXPECT_EQ(h.posted, 'N') << "posted flag unchanged";
  EXPECT_TRUE(CashIsDeleted(h));
}

TEST(GLRules, PostedOnlyWithYDeletedByFlagOrReference) {
  TagGLHeader h{};
  for (char flag : {'N', 'n', '\0'}) {
    h.postedFlag = flag;
    EXPECT_FALSE(GLIsPosted(h));
    EXPECT_STREQ(GLPostedText(h), "Not Posted");
  }
  h.postedFlag = 'Y';
  EXPECT_STREQ(GLPostedText(h), "Posted");
  EXPECT_FALSE(GLIsDeleted(h));
  SET(h.reference, "DELETED");
  EXPECT_TRUE(GLIsDeleted(h)) << "the reference alone counts";
  TagLedgerDetail comment{};
  SET(comment.account, "C");
  EXPECT_TRUE(GLLineIsComment(comment));
}

TEST(GLRules, LineNumbers) {
  EXPECT_EQ(GLLineNumberNext(kGLLineNoneRead), 15) << "a new entry's first line";
  EXPECT_EQ(GLLineNumberNext(15), 20);
  bool renumber = false;
  EXPECT_EQ(GLLineNumberBetween(10, 15, &renumber), 12);
  EXPECT_EQ(GLLineNumberBetween(10, 12, &renumber), 11);
  EXPECT_FALSE(renumber);
  EXPECT_EQ(GLLineNumberBetween(10, 11, &renumber), 10) << "no gap: the predecessor's number";
  EXPECT_TRUE(renumber);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GLLineNumberRenumbered(i), 10 + 5 * i);
}

TEST(RecPayRules, ANewHeaderAndADeletedOne) {
  TagRecPayHeader h = RecPayHeaderNew(20260315);
  EXPECT_EQ(h.transType, 'I');
  EXPECT_EQ(h.posted, 'N');
  EXPECT_EQ(h.deleted, 'N');
  for (int32_t d : {h.transDate, h.originalDate, h.dueDate, h.discountDate}) EXPECT_EQ(d, 20260315);
  EXPECT_EQ(h.invoiceAmount, 0.0);
  EXPECT_EQ(h.transTotal, 0.0);
  GLNumberAlign(h.transNumber, "88");
  SET(h.custVendCode, "ACME");
  SET(h.invoiceNumber, "INV-1");
  SET(h.reference, "PO 17");
  h.openItemId = 9;
  h.glTranKey = 4;
  RecPayMarkDeleted(&h);
  EXPECT_TRUE(RecPayIsDeleted(h));
  EXPECT_STREQ(h.reference, "DELETED");
  EXPECT_EQ(h.openItemId, 0);
  EXPECT_EQ(h.glTranKey, 0);
  EXPECT_STREQ(h.transNumber, "        88");
  EXPECT_STREQ(h.custVendCode, "ACME");
  EXPECT_STREQ(h.invoiceNumber, "INV-1");
  h.posted = 'n';
  EXPECT_FALSE(RecPayIsPosted(h));
}

}  // namespace txnrecords
