// The table of transaction kinds: each kind's files and keys agree with the
// data-file table, and its fields read the members they name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "posting/trankind.h"

namespace {

// Each entry must sit at the index equal to its kind's value. Both file lookups must return the
// address of that very entry, not an equal copy, so two kinds sharing a header file or a line file
// would fail here.
TEST(TranKinds, FilesAndSizesAgreeWithTheDataFileTable) {
  for (int i = 0; i < kTranKindCount; ++i) {
    const TranKindDesc& k = kTranKinds[i];
    SCOPED_TRACE(kDataFiles[k.headerFile].name);
    EXPECT_EQ(static_cast<int>(k.kind), i);
    EXPECT_EQ(k.headerSize, kDataFiles[k.headerFile].recordLength);
    EXPECT_EQ(k.lineSize, kDataFiles[k.lineFile].recordLength);
    EXPECT_EQ(TranKindByHeaderFile(k.headerFile), &k);
    EXPECT_EQ(TranKindByLineFile(k.lineFile), &k);
    // The bytes that name a transaction lie inside the header's key 0.
    EXPECT_LE(k.lineTranAt + k.lineTran.size, k.headerKeySize);
    // A kind may lack some of these fields, so the width is checked only where Has() is true.
    for (RecField key : {k.glKey, k.regKey, k.lineRegKey, k.openItem, k.openItem2})
      if (key.Has()) {
        EXPECT_EQ(key.size, 4);
      }
    // Unlike the keys above, both marks are required of every kind, hence no Has() check.
    for (RecField mark : {k.posted, k.deleted}) EXPECT_EQ(mark.size, 1);
  }
}

// A header filled through its struct, then read back through the table.
struct Sample {
  // Selects the table entry used to read the two buffers, which hold raw record bytes because the
  // table's fields work from a record's start.
  TranKind kind;
  std::vector<char> header;
  std::vector<char> line;
};

// The numbers differ from field to field (11, 12, 13), so an entry pointing at the wrong member
// reads a wrong value. Copying 4 bytes of "C-1" includes its terminating zero, and h{} zeroes
// whatever is not set.
Sample CashSample() {
  TagCashHeader h{};
  std::memcpy(h.transNumber, "C-1", 4);
  std::memcpy(h.custVendCode, "CUST", 5);
  h.posted = 'Y';
  h.deleted = 'D';
  h.glTranKey = 11;
  h.regTranKey = 12;
  TagCashDetail l{};
  std::memcpy(l.transNumber, "C-1", 4);
  l.regTranKey = 13;
  // The pointer pair spans exactly one struct, and the vector copies those bytes, so the sample
  // outlives the locals.
  return {TranKind::kCash, {reinterpret_cast<char*>(&h), reinterpret_cast<char*>(&h + 1)},
          {reinterpret_cast<char*>(&l), reinterpret_cast<char*>(&l + 1)}};
}

Sample DocSample(TranKind kind) {
  TagBiPoHeader h{};
  h.docType = 'I';
  std::memcpy(h.docNumber, "C-1", 4);
  h.receiptNumber = 3;
  std::memcpy(h.custVendCode, "CUST", 5);
  h.posted = 'Y';
  h.deleted = 'D';
  h.glTranKey = 11;
  // Only an invoice gets 12. If the entry for another document kind named a regKey here, the test
  // would read 0 and fail.
  h.regTranKey = kind == TranKind::kInvoice ? 12 : 0;
  h.openItemId = 21;
  h.advOpenItemId = 22;
  TagBiPoDetail l{};
  // Copies the key from the front of the header, so both structs must begin with the same key
  // layout and the header's key members must be filled first.
  std::memcpy(&l, &h, kBiPoHeaderKeySize);
  return {kind, {reinterpret_cast<char*>(&h), reinterpret_cast<char*>(&h + 1)},
          {reinterpret_cast<char*>(&l), reinterpret_cast<char*>(&l + 1)}};
}

// The register key goes on the line (13), not the header. The header sets just one open item.
Sample RecPaySample(TranKind kind) {
  TagRecPayHeader h{};
  std::memcpy(h.transNumber, "C-1", 4);
  std::memcpy(h.custVendCode, "CUST", 5);
  h.posted = 'Y';
  h.deleted = 'D';
  h.glTranKey = 11;
  h.openItemId = 21;
  TagLedgerDetail l{};
  std::memcpy(l.transNumber, "C-1", 4);
  l.registerKey = 13;
  return {kind, {reinterpret_cast<char*>(&h), reinterpret_cast<char*>(&h + 1)},
          {reinterpret_cast<char*>(&l), reinterpret_cast<char*>(&l + 1)}};
}

// The journal code is set on both records along with the number, so that keys built from either
// can match.
Sample GLSample() {
  TagGLHeader h{};
  std::memcpy(h.journalCode, "GJ", 3);
  std::memcpy(h.transNumber, "C-1", 4);
  h.postedFlag = 'Y';
  h.deletedFlag = 'D';
  TagLedgerDetail l{};
  std::memcpy(l.journalCode, "GJ", 3);
  std::memcpy(l.transNumber, "C-1", 4);
  l.registerKey = 13;
  return {TranKind::kGL, {reinterpret_cast<char*>(&h), reinterpret_cast<char*>(&h + 1)},
          {reinterpret_cast<char*>(&l), reinterpret_cast<char*>(&l + 1)}};
}

// Only the number and the marks are filled. An optional field in this entry would read zero or
// empty and fail its check.
Sample AssemblySample() {
  TagAssmHeader h{};
  std::memcpy(h.TranNumber, "C-1", 4);
  h.PostedFlag = 'Y';
  h.DeletedFlag = 'D';
  TagAssmDetail l{};
  std::memcpy(l.TranNumber, "C-1", 4);
  return {TranKind::kAssembly, {reinterpret_cast<char*>(&h), reinterpret_cast<char*>(&h + 1)},
          {reinterpret_cast<char*>(&l), reinterpret_cast<char*>(&l + 1)}};
}

TEST(TranKinds, FieldsReadTheMembersTheyName) {
  const Sample samples[] = {CashSample(),
                            DocSample(TranKind::kInvoice),
                            DocSample(TranKind::kReceiving),
                            DocSample(TranKind::kOrder),
                            GLSample(),
                            RecPaySample(TranKind::kReceivables),
                            RecPaySample(TranKind::kPayables),
                            AssemblySample()};
  for (const Sample& s : samples) {
    const TranKindDesc& k = TranKindOf(s.kind);
    SCOPED_TRACE(kDataFiles[k.headerFile].name);
    const char* h = s.header.data();
    const char* l = s.line.data();
    EXPECT_EQ(std::string(k.number.In(h)), "C-1");
    EXPECT_EQ(std::string(k.lineNumber.In(l)), "C-1");
    EXPECT_EQ(k.posted.Flag(h), 'Y');
    EXPECT_EQ(k.deleted.Flag(h), 'D');
    // Optional fields are compared only where the entry has them; a kind without a party, such as
    // one whose sample leaves it unset, skips this.
    if (k.party.Has()) {
      EXPECT_EQ(std::string(k.party.In(h)), "CUST");
    }
    if (k.glKey.Has()) {
      EXPECT_EQ(k.glKey.Int(h), 11);
    }
    if (k.regKey.Has()) {
      EXPECT_EQ(k.regKey.Int(h), 12);
    }
    if (k.openItem.Has()) {
      EXPECT_EQ(k.openItem.Int(h), 21);
    }
    if (k.openItem2.Has()) {
      EXPECT_EQ(k.openItem2.Int(h), 22);
    }
    if (k.lineRegKey.Has()) {
      EXPECT_EQ(k.lineRegKey.Int(l), 13);
    }

    // The line leads to its header's key, and belongs to the header.
    char fromLine[nx::kMaxKeyLength + 1], fromHeader[nx::kMaxKeyLength + 1];
    // The comparison covers the whole buffers, so the bytes after the key must match too, not just
    // the key itself.
    TranKeyOfLine(k, l, fromLine, sizeof fromLine);
    TranKeyOfHeader(k, h, fromHeader, sizeof fromHeader);
    EXPECT_EQ(std::memcmp(fromLine, fromHeader, sizeof fromLine), 0);
    // The built key must equal the header's first headerKeySize bytes, which ties key 0 to the
    // start of the record.
    EXPECT_EQ(std::memcmp(fromHeader, h, static_cast<size_t>(k.headerKeySize)), 0);
    EXPECT_TRUE(TranLineOf(k, h, l));
  }
}

}  // namespace
