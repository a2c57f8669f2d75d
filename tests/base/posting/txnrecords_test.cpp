// The cash, ledger and receivables/payables transaction records on real
// files: keys built from numbers and codes as typed read back what the
// screens and the ledger writer stored, the lines of one transaction are
// exactly those under its 18-byte prefix, and the rules the helpers keep
// (sources, flags, line numbers).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "checkreg_company.h"
#include "company.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "posting/cash/cash_post.h"
#include "records/cash_record.h"
#include "records/gltran_record.h"
#include "records/recpay_record.h"

namespace txnrecords {

// The whole field is zeroed before the copy, so no old bytes remain behind the text. At most size
// - 1 characters are copied, which leaves a terminating zero even when the text is too long.
template <typename T>
void Text(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}
// The field must be a real array. For a pointer, sizeof would give the pointer's own size and the
// text would be cut to fit that.
#define SET(field, text) Text<void>(field, sizeof field, text)

// Builds a header in memory for the rule tests. The key is copied over the first bytes of the
// record because the record begins with its key; recur may be null for a transaction that is not
// recurring.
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

// The line numbers read from the prefix with get-greater-or-equal and
// get-next while the first 18 bytes still match.
template <typename T>
std::vector<int16_t> LinesUnder(int file, const void* prefix) {
  std::vector<int16_t> numbers;
  FileHandle h;
  EXPECT_EQ(h.Open(file), 0);
  char kb[256] = {};
  // Only the 18 prefix bytes are taken from the start key. The rest of the buffer stays zero, so
  // the search begins ahead of the transaction's positive line numbers.
  std::memcpy(kb, prefix, 18);
  T line{};
  // Get-next goes on from the position the first read left on this handle, so both reads must use
  // the same one. The loop ends on a nonzero status, such as the end of the file, or on the first
  // record of another transaction, whose number is not added.
  for (int16_t st = NxRead(nx::kOpGetGreaterOrEqual, h.get(), kb, &line, sizeof line);
       st == 0 && std::memcmp(&line, prefix, 18) == 0; st = NxRead(nx::kOpGetNext, h.get(), kb, &line, sizeof line))
    numbers.push_back(line.lineNumber);
  return numbers;
}

// The key-form routines on the numbers and codes as a user types them: codes
// zero-filled (recurring) or in their stored form (journals), numbers
// right-aligned whatever blanks were typed around them.
TEST(KeyForms, CodesAndNumbersAsTyped) {
  // The number field holds ten characters: the typed blanks are dropped and 1234 gets six blanks
  // in front.
  const CashTranKey check = CashTranKeyMake("", " 1234 ");
  EXPECT_EQ(check.recurCode[0], 0);
  EXPECT_STREQ(check.transNumber, "      1234");
  // A null code and an empty one must give the same key. Comparing with memcmp also covers the
  // bytes behind the terminators, which a string comparison would not see.
  const CashTranKey bare = CashTranKeyMake(nullptr, "1234");
  EXPECT_EQ(std::memcmp(&check, &bare, sizeof check), 0);
  const CashTranKey recurring = CashTranKeyMake("RENT", "1");
  EXPECT_EQ(recurring.recurCode[4], 0) << "zero-filled after the code";
  EXPECT_STREQ(recurring.transNumber, "         1");
  const GLTranKey entry = GLTranKeyMake("GJ", "12");
  EXPECT_STREQ(entry.transNumber, "        12");
  // A journal code is filled with blanks to six characters, unlike a recurring code, so it is
  // taken by length and not up to a zero.
  EXPECT_EQ(std::string(entry.journalCode, 6), "GJ    ");
  const GLTranKey pattern = GLRecurKeyMake("MON", "1");
  EXPECT_EQ(pattern.journalCode[3], 0) << "zero after the code";
  // MON and MONT first differ at index 3, zero against T, so a code that begins another still gets
  // a key of its own.
  const GLTranKey longer = GLRecurKeyMake("MONT", "1");
  EXPECT_NE(std::memcmp(&pattern, &longer, sizeof pattern), 0);
  char number[kTransNumberSize];
  GLNumberAlign(number, " 501");
  EXPECT_STREQ(number, "       501");
}

// ---- Keys against what the saves wrote -------------------------------------------------

// A company made by File > New (the register company): checks typed on
// Checks, journal entries saved through the ledger writer and receivables
// and payables invoices typed on their screens; the keys built from the numbers as a user
// types them read back what the saves stored, and each transaction's lines
// are exactly those under its prefix.
class SavedRecords : public regtest::RegisterCompany {
 protected:
  // The number as typed: trimmed, with blanks around as a user may leave.
  static std::string Typed(const char* stored, size_t size) {
    // strnlen keeps the read inside the field even when no zero ends the number.
    std::string n(stored, strnlen(stored, size));
    // A stored "      1045" comes out as " 1045 ". If the field is all blanks, this erase empties
    // the string; the next search then finds nothing, npos + 1 wraps to 0 and there is nothing
    // left to remove.
    n.erase(0, n.find_first_not_of(' '));
    n.erase(n.find_last_not_of(' ') + 1);
    return " " + n + " ";
  }
  template <typename T>
  static std::vector<int16_t> Numbers(const std::vector<T>& lines) {
    // LinesUnder gives numbers in key order, while these lines may come in another, so they are
    // sorted before the two are compared. Duplicates are kept, so a number stored twice still
    // counts twice.
    std::vector<int16_t> out;
    for (const T& l : lines) out.push_back(l.lineNumber);
    std::sort(out.begin(), out.end());
    return out;
  }
  template <typename T>
  static bool Reads(int file, const void* key, size_t size, const T& want) {
    // The record is compared byte for byte, including whatever lies behind the text in its fields.
    // So want has to be the stored image; one that merely holds equal values could fail.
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
    // The two lines add up to the check, 10 + 2.50 = 12.50. A second check is on file so that a
    // scan running past its prefix could pick up a line that is not its own.
    const TagCashHeader a = TypedCash(kCashKindCheck, "12.50", {{"4000", "10"}, {"4900", "2.50"}});
    const TagCashHeader b = TypedCash(kCashKindCheck, "7", {{"4000", "7"}}, "1045");
    // A failed expectation in a helper does not end this function, so the test stops here before
    // it compares records that were not typed properly.
    ASSERT_FALSE(HasFailure());
    for (const TagCashHeader& h : {a, b}) {
      const TagCashHeader stored = StoredCash(h);
      const CashTranKey typed = CashTranKeyMake("", Typed(h.transNumber, sizeof h.transNumber).c_str());
      EXPECT_TRUE(Reads(kCashHeaderFile, &typed, sizeof typed, stored));
      // The same record must also be reached by the key taken from the stored header, in the file
      // its kind selects.
      const CashTranKey own = CashTranKeyOf(stored);
      EXPECT_TRUE(Reads(CashHeaderFile(stored.kind), &own, sizeof own, stored));
      const CashDetailKey start = CashLinesStart(stored);
      EXPECT_EQ(LinesUnder<TagCashDetail>(kCashLineFile, &start), Numbers(CashLinesOf(h)));
      for (const TagCashDetail& l : CashLinesOf(h)) EXPECT_TRUE(CashLineOfHeader(l, stored));
    }
    // at(0) throws if the check has no lines, where an index would read past the end of the
    // vector.
    EXPECT_FALSE(CashLineOfHeader(CashLinesOf(b).at(0), a));
  }
  {
    SCOPED_TRACE("journal entries");
    // Both entries balance: a debit of 15 against credits of 10 and 5, and 4 against 4. The counts
    // 3 and 2 in the loop are their numbers of lines.
    const TagGLHeader a = SavedEntry({{"1000", kGLSideDebit, 15}, {"4000", kGLSideCredit, 10}, {"4900", kGLSideCredit, 5}});
    const TagGLHeader b = SavedEntry({{"1000", kGLSideDebit, 4}, {"4000", kGLSideCredit, 4}});
    for (const auto& [h, count] : {std::pair{a, 3u}, std::pair{b, 2u}}) {
      const GLTranKey typed = GLTranKeyMake("GJ", Typed(h.transNumber, sizeof h.transNumber).c_str());
      const TagGLHeader stored = ReadBack<TagGLHeader>(kGLHeaderFile, &h, kGLTranKeySize);
      EXPECT_TRUE(Reads(kGLHeaderFile, &typed, sizeof typed, stored));
      EXPECT_NE(stored.tranKey, 0) << "the record manager numbers the header";
      // These lines are picked one by one with GLLineOf, without using key order, so they are an
      // independent check on the prefix scan below.
      std::vector<TagLedgerDetail> lines;
      for (const TagLedgerDetail& l : Lines(kGLLineFile))
        if (GLLineOf(l, typed)) lines.push_back(l);
      EXPECT_EQ(lines.size(), count);
      const GLLineKey start = GLLinesStart(typed);
      EXPECT_EQ(LinesUnder<TagLedgerDetail>(kGLLineFile, &start), Numbers(lines));
    }
  }
  Parties();
  for (bool receivables : {true, false}) {
    SCOPED_TRACE(receivables ? "receivables invoices" : "payables invoices");
    const int headers = receivables ? kRecHeaderFile : kPayHeaderFile;
    const int lines = receivables ? kRecLineFile : kPayLineFile;
    // Aligned right, 501 and 5010 become "       501" and "      5010", which differ from the
    // seventh character on. Aligned left, the first would be the beginning of the second.
    const TagRecPayHeader a = TypedRecPay(receivables, 'I', "501", 100, receivables ? "4000" : "5900");
    const TagRecPayHeader b = TypedRecPay(receivables, 'I', "5010", 60, receivables ? "4000" : "5900");
    ASSERT_FALSE(HasFailure());
    for (const TagRecPayHeader& h : {a, b}) {
      // An invoice header is read by its aligned number alone. Its lines are keyed by a code, AR
      // or AP, in front of the number, hence the separate key below.
      char key[kTransNumberSize] = {};
      GLNumberAlign(key, Typed(h.transNumber, sizeof h.transNumber).c_str());
      EXPECT_TRUE(Reads(headers, key, sizeof key, h));
      const GLTranKey tran = GLTranKeyMake(receivables ? "AR" : "AP", h.transNumber);
      const GLLineKey start = GLLinesStart(tran);
      EXPECT_EQ(LinesUnder<TagLedgerDetail>(lines, &start), Numbers(LinesOf(lines, h)));
      // Two empty lists would pass the comparison above, so the lines must also be there.
      EXPECT_FALSE(LinesOf(lines, h).empty());
    }
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Recurring checks and recurring journal entries typed on their screens
// under codes that share a prefix and the same sequence: each key built from
// the code and sequence as typed reads its own pattern, and its lines are
// exactly those under its prefix.
TEST_F(SavedRecords, RecurringPatternsUnderCodesThatShareAPrefix) {
  // The recurring commands are run at supervisor level. The level found here is put back once both
  // kinds of pattern have been checked.
  const int32_t level = SharedStateGet()->accessLevel;
  SharedStateGet()->accessLevel = kAccessSupervisor;
  {
    SCOPED_TRACE("recurring checks");
    // The longer code is typed first. With zero fill REN sorts ahead of RENT, so the order of
    // entry is not the key order.
    for (const char* code : {"RENT", "REN"}) {
      // The script enters sequence 1 and two lines, 4000 for 30 and 4900 for 20, which is where
      // the count of two lines per code below comes from.
      ScreenRecorder keys(std::string("\"") + code +
                          "\" Enter \"1\" Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter \"Rent\" Enter "
                          "\"REF\" Enter \"4000\" Tab Tab \"30\" Enter Enter Enter \"4900\" Tab Tab \"20\" Enter "
                          "Enter Enter F10 Esc");
      SharedStateGet()->command = kCmdRecurringChecks;
      EXPECT_EQ(TransMenuDispatch(""), 0);
      // Keys left over would mean that the screens closed before the whole script was typed.
      EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    }
    const std::vector<TagCashHeader> patterns = All<TagCashHeader>(kRecurCashHeaderFile);
    // Two headers show that the second code did not replace the first, although both use sequence
    // 1.
    ASSERT_EQ(patterns.size(), 2u);
    for (const char* code : {"RENT", "REN"}) {
      const CashTranKey key = CashTranKeyMake(code, " 1 ");
      const TagCashHeader stored = ReadBack<TagCashHeader>(kRecurCashHeaderFile, &key, sizeof key);
      EXPECT_STREQ(stored.recurCode, code);
      EXPECT_TRUE(Reads(CashHeaderFile(stored.kind), &key, sizeof key, stored)) << code;
      std::vector<TagCashDetail> own;
      for (const TagCashDetail& l : All<TagCashDetail>(kRecurCashLineFile))
        if (CashLineOfHeader(l, stored)) own.push_back(l);
      EXPECT_EQ(own.size(), 2u) << code;
      const CashDetailKey start = CashLinesStart(stored);
      EXPECT_EQ(LinesUnder<TagCashDetail>(kRecurCashLineFile, &start), Numbers(own)) << code;
    }
  }
  {
    SCOPED_TRACE("recurring journal entries");
    for (const char* code : {"MONT", "MON"}) {
      ScreenRecorder keys(std::string("\"") + code +
                          "\" Enter \"1\" Enter \"GJ\" Enter Enter Enter \"12\" Enter \"4000\" Enter \"Line 1\" Enter "
                          "\"10\" Enter \"1000\" Enter \"Line 2\" Enter Enter \"10\" F10 Esc");
      SharedStateGet()->command = kCmdRecurringJournalEntries;
      EXPECT_EQ(TransMenuDispatch(""), 0);
      EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    }
    ASSERT_EQ(All<TagGLRecurHeader>(kRecurGLHeaderFile).size(), 2u);
    for (const char* code : {"MONT", "MON"}) {
      const GLTranKey key = GLRecurKeyMake(code, " 1 ");
      const TagGLRecurHeader stored = ReadBack<TagGLRecurHeader>(kRecurGLHeaderFile, &key, sizeof key);
      EXPECT_TRUE(Reads(kRecurGLHeaderFile, &key, sizeof key, stored)) << code;
      // The record begins with its key, so its first bytes must equal the key built from the typed
      // code and sequence.
      EXPECT_EQ(std::memcmp(&stored, &key, sizeof key), 0) << code;
      std::vector<TagLedgerDetail> own;
      for (const TagLedgerDetail& l : Lines(kRecurGLLineFile))
        if (std::memcmp(&l, &key, kGLTranKeySize) == 0) own.push_back(l);
      EXPECT_EQ(own.size(), 2u) << code;
      const GLLineKey start = GLLinesStart(key);
      EXPECT_EQ(LinesUnder<TagLedgerDetail>(kRecurGLLineFile, &start), Numbers(own)) << code;
    }
  }
  SharedStateGet()->accessLevel = level;
  EXPECT_BOOKS_AGREE(dir_);
}

// ---- Rules the helpers keep ------------------------------------------------------------

TEST(CashRules, SourceFollowsThePayeeAndItsBalanceMethod) {
  // Method C gives source G for customers and vendors alike. With the other methods listed, a
  // vendor gives P and a customer R. Payee G gives G whatever the method, even when it is zero.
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
  // The header's amount is not zero, so the zero expected on the line shows that the amount is not
  // carried over.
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
  // Three values count as posted for cash: Y, y and the byte 1.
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
  // The deleted flag is still zero here, so only the reference can make the entry count as
  // deleted.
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
  // The new number is the midpoint, rounded down: (10 + 15) / 2 gives 12 and (10 + 12) / 2 gives
  // 11. Between 10 and 11 it falls back on 10, which is taken, so the renumber flag is set.
  EXPECT_EQ(GLLineNumberBetween(10, 15, &renumber), 12);
  EXPECT_EQ(GLLineNumberBetween(10, 12, &renumber), 11);
  EXPECT_FALSE(renumber);
  EXPECT_EQ(GLLineNumberBetween(10, 11, &renumber), 10) << "no gap: the predecessor's number";
  EXPECT_TRUE(renumber);
  // Renumbering gives 10, 15, 20, 25. It starts at 10, while the first line of a new entry gets
  // 15.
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
  // Both links are set to nonzero values first, so that the zeros after the deletion prove they
  // were cleared. The number, code and invoice number must survive it.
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
