// The serial-number list of a line run headless: links made and kept, the
// movements and serial records written row by row, a changed or removed
// row, the code checks, F3 and F5, and two stations opening lists at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "docs/doc_serial.h"
#include "docs/doc_session_fixture.h"
#include "mastertyped.h"
#include "maint/serial/serial_screen.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "records/doc_record.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"
#include "records/serial_record.h"
#include "screens.h"

namespace docserialentrytest {

std::string Text(const char* s, size_t n) {
  std::string t(s, strnlen(s, n));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// The stored serial record of the number, found by its text.
SerialNumRec StoredSerial(const char* number) {
  for (const SerialNumRec& r : company::CompanyFolder::All<SerialNumRec>(kSerialNumberFile))
    if (Text(r.serialNumber, sizeof r.serialNumber) == number) return r;
  ADD_FAILURE() << "no serial " << number;
  return {};
}

// Waits at its first key read until the other station says go, then types.
class HeldKeys : public ScreenRecorder {
 public:
  HeldKeys(Peer& peer, const std::string& script) : ScreenRecorder(script), peer_(peer) {}
  int32_t ReadKey() override {
    if (!held_) {
      held_ = true;
      peer_.Send('W');
      peer_.Recv();
    }
    return ScreenRecorder::ReadKey();
  }

 private:
  Peer& peer_;
  bool held_ = false;
};

// A company whose serialised product P1 and service SV1, and P3, are typed
// on their screens (P2 carries no serial numbers), and a receiving's header
// as its window leaves it.
class SerialEntry : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    Create({kSerialNumberFile});
    ASSERT_EQ(mastertyped::Product("P1", {{kProdFieldSerial, "Y"}}).serialFlag, 'Y');
    ASSERT_NE(mastertyped::Product("P2", {{kProdFieldDescription, "Item P2"}}).serialFlag, 'Y');
    ASSERT_EQ(mastertyped::Product("P3", {{kProdFieldSerial, "Y"}}).serialFlag, 'Y');
    ASSERT_EQ(mastertyped::Service("SV1", {{kServFieldDescription, "Repair"}, {kServFieldSerial, "Y"}}).serialFlag,
              'Y');
    DocHeaderInit(&header_, kDocReceiving, 0, false);
    const BiPoHeaderKey key = DocHeaderKeyBuild(kDocReceiving, "100", 0);
    std::memcpy(&header_, &key, sizeof key);
    CustVendCodeForm(header_.custVendCode, "V1");
    header_.docDate = 20240315;
  }
  static TagBiPoDetail Line(double quantity, int32_t link = 0) {
    TagBiPoDetail l{};
    l.DocType = 'I';
    ItemCodeForm(l.ItemCode, "P1");
    l.QtyShipped = quantity;
    l.SerialLink = link;
    return l;
  }
  // The numbers typed on the list of a new line of P1 of the kind: its link.
  int32_t Listed(int kind, const std::vector<const char*>& numbers) {
    std::string keys;
    for (const char* n : numbers) keys += std::string("\"") + n + "\" Enter ";
    TagBiPoDetail line = Line(double(numbers.size()));
    EXPECT_EQ(Run(keys + "F10", &line, kind), 1);
    EXPECT_NE(line.SerialLink, 0) << seen_;
    return line.SerialLink;
  }
  int32_t Received(const std::vector<const char*>& numbers) { return Listed(kDocReceiving, numbers); }
  int32_t Sold(const std::vector<const char*>& numbers) { return Listed(kDocInvoice, numbers); }
  // Runs the list of the line on the caller's product and service handles.
  int Run(ScreenRecorder& keys, TagBiPoDetail* line, int kind) {
    FileHandle products = company::Opened(kProductFile), services = company::Opened(kServiceFile);
    const int r = SerialNumEntry(line, &header_, nullptr, kSerialSourceDocument, kind, products.get(), services.get());
    seen_ = keys.All();
    return r;
  }
  int Run(const std::string& script, TagBiPoDetail* line, int kind) {
    ScreenRecorder keys(script);
    return Run(keys, line, kind);
  }
  static std::vector<SerialNumMove> Moves() { return All<SerialNumMove>(kSerialDetailFile); }
  static std::vector<SerialNumMove> Moves(int32_t link) {
    std::vector<SerialNumMove> out;
    for (const SerialNumMove& m : Moves())
      if (m.link == link) out.push_back(m);
    return out;
  }
  static std::string Numbers(const std::vector<SerialNumMove>& moves) {
    std::string out;
    for (const SerialNumMove& m : moves) out += Text(m.serialNumber, sizeof m.serialNumber) + m.movement + " ";
    return out;
  }
  // Each serial record as "number:inStock".
  static std::string Serials() {
    std::string out;
    for (const SerialNumRec& r : All<SerialNumRec>(kSerialNumberFile))
      out += Text(r.serialNumber, sizeof r.serialNumber) + ":" + r.inStock + " ";
    return out;
  }
  TagBiPoHeader header_{};
  std::string seen_;
};

TEST_F(SerialEntry, ANewLineTakesTheNextLinkAndEachRowWritesItsSerial) {
  // A movement typed on the serial-number screen belongs to no line.
  {
    ScreenRecorder typed(
        "\"P1\" Enter \"H1\" Enter \"Y\" Enter Enter \"D9\" Enter \"V1\" Enter \"010124\" Enter Enter Esc Esc");
    EditSerialNumbers();
    ASSERT_EQ(Numbers(Moves(0)), "H1A ") << typed.All();
  }
  TagBiPoDetail received = Line(2);
  ASSERT_EQ(Run("\"S1\" Enter \"S2\" Enter F10", &received, kDocReceiving), 1);
  EXPECT_EQ(received.SerialLink, 1) << seen_;
  EXPECT_EQ(Numbers(Moves(1)), "S1A S2A ");
  EXPECT_EQ(Serials(), "H1:Y S1:Y S2:Y ");
  const SerialNumMove m = Moves(1).at(0);
  EXPECT_EQ(m.source, 'P');
  EXPECT_EQ(m.docType, 'I');
  EXPECT_EQ(FieldTrimmedOf(m.docNumber, sizeof m.docNumber), "100");
  EXPECT_EQ(Text(m.custVendCode, sizeof m.custVendCode), "V1");
  EXPECT_EQ(m.date, 20240315);

  // Selling one received and one never seen: the new one is made out of stock.
  TagBiPoDetail sold = Line(2);
  ASSERT_EQ(Run("\"S1\" Enter \"S9\" Enter F10", &sold, kDocInvoice), 1);
  EXPECT_EQ(sold.SerialLink, 2) << seen_;
  EXPECT_EQ(Numbers(Moves(2)), "S1R S9R ");
  EXPECT_EQ(Serials(), "H1:Y S1:N S2:Y S9:N ");
  EXPECT_EQ(Numbers(Moves(0)), "H1A ");
}

TEST_F(SerialEntry, EscAfterRowsKeepsTheNewLinkAndWithoutRowsTheLineHasNone) {
  TagBiPoDetail line = Line(2);
  ASSERT_EQ(Run("\"S1\" Enter \"S2\" Enter Esc Enter", &line, kDocReceiving), 1);
  EXPECT_EQ(line.SerialLink, 1) << seen_;
  EXPECT_EQ(Numbers(Moves(line.SerialLink)), "S1A S2A ");

  TagBiPoDetail empty = Line(2);
  ASSERT_EQ(Run("Esc Enter", &empty, kDocReceiving), 1);
  EXPECT_EQ(empty.SerialLink, 0) << seen_;
  // Esc answered No stays in the list.
  TagBiPoDetail stays = Line(2);
  ASSERT_EQ(Run("Esc Right Enter \"S5\" F10", &stays, kDocReceiving), 1);
  EXPECT_EQ(Numbers(Moves(stays.SerialLink)), "S5A ") << seen_;
}

TEST_F(SerialEntry, ChangingAStoredRowsSerialMovesItsMovementAndRecord) {
  const int32_t link = Received({"S1"});
  TagBiPoDetail line = Line(1, link);
  ASSERT_EQ(Run("\"S3\" Enter F10", &line, kDocReceiving), 1);
  EXPECT_EQ(line.SerialLink, link);
  EXPECT_EQ(Numbers(Moves()), "S3A ") << seen_;
  // S1 had no other movement: its record went with it.
  EXPECT_EQ(Serials(), "S3:Y ");
}

// The old movement goes and the new one comes in one step: a failed insert
// keeps the stored row whole, and trying again moves it then.
TEST_F(SerialEntry, AFailedChangeOfAStoredRowKeepsItAndATryAgainMovesIt) {
  TagBiPoDetail line = Line(1, Received({"S1"}));
  NxFaultSet("ZORSNDT.DB", nx::kFaultWrite, 2, nx::kDiskFull);
  HookRecorder keys("\"S3\" Enter Enter Enter F10");
  keys.hookAt = 4;
  keys.hook = [this] {
    EXPECT_EQ(Numbers(Moves()), "S1A ");
    EXPECT_EQ(Serials(), "S1:Y ");
  };
  ASSERT_EQ(Run(keys, &line, kDocReceiving), 1);
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORSNDT")) << seen_;
  EXPECT_EQ(Numbers(Moves()), "S3A ") << seen_;
  EXPECT_EQ(Serials(), "S3:Y ");
}

TEST_F(SerialEntry, DeletingARowRenumbersTheRowsAfterItButNotTheNextNew) {
  const int32_t link = Received({"S1", "S2", "S3", "S4"});
  TagBiPoDetail line = Line(4, link);
  ScreenRecorder keys("Down F6 Ctrl+End");
  ASSERT_EQ(Run(keys, &line, kDocReceiving), 1);
  EXPECT_EQ(Numbers(Moves(link)), "S1A S3A S4A ");
  EXPECT_EQ(Serials(), "S1:Y S3:Y S4:Y ");
  const std::string last = keys.Seen().back();
  EXPECT_NE(last.find(" 2  S3"), std::string::npos) << last;
  EXPECT_NE(last.find(" 3  S4"), std::string::npos) << last;
  EXPECT_NE(last.find(" 5"), std::string::npos) << last;
}

TEST_F(SerialEntry, VisibleRowsFollowTheQuantity) {
  for (const auto& [qty, rows] : {std::pair{0.0, 2}, {-3.0, 2}, {5.0, 5}, {25.0, 10}}) {
    TagBiPoDetail line = Line(qty);
    FormProbe keys("Esc Enter");
    int shown = -1, bottom = -1;
    keys.probe = [&](int, TagForm* form) {
      if (shown >= 0) return;
      shown = PkGridVisibleRows(form->sections[1].fields);
      int t, l, r, f;
      PkWindowRect(&form->window, &t, &l, &bottom, &r, &f);
    };
    ASSERT_EQ(Run(keys, &line, kDocInvoice), 1);
    EXPECT_EQ(shown, rows) << qty;
    EXPECT_LE(bottom, kPkLastWindowRow) << qty;
  }
}

TEST_F(SerialEntry, TheCodeMustBeASerialisedProductOrService) {
  const struct {
    const char* code;
    int message;  // 0: accepted
  } cases[] = {{"SV1", 0}, {"P3", 0}, {"P2", 1339}, {"ZZ", 1337}, {" ", 35}};
  int32_t link = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TagBiPoDetail line = Line(1);
    ScreenRecorder keys(std::string("\"S1\" Tab \"") + c.code + "\" Enter Esc Enter");
    FileHandle products = company::Opened(kProductFile), services = company::Opened(kServiceFile);
    // The caller's place in its product file is kept.
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, "P2");
    TagProduct p{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, products.get(), key, &p, sizeof p), 0);
    uint32_t before = 0, after = 0;
    ASSERT_EQ(NxPosition(nx::kOpGetPosition, products.get(), &before), 0);
    ASSERT_EQ(SerialNumEntry(&line, &header_, nullptr, kSerialSourceDocument, kDocReceiving, products.get(),
                             services.get()),
              1);
    ASSERT_EQ(NxPosition(nx::kOpGetPosition, products.get(), &after), 0);
    EXPECT_EQ(after, before);
    if (c.message) {
      EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
      EXPECT_EQ(line.SerialLink, 0);
    } else {
      ASSERT_NE(line.SerialLink, link);
      link = line.SerialLink;
      ASSERT_EQ(Moves(link).size(), 1u) << keys.All();
      EXPECT_EQ(Text(Moves(link)[0].itemCode, 15), c.code);
    }
  }
}

// F3 repeats the row above; the second write of the same serial meets the
// record another station changed since the first: it is read again and the
// movement applied to what that station left.
TEST_F(SerialEntry, ASerialChangedElsewhereIsReadAgainAndTheRowStillWritten) {
  TagBiPoDetail line = Line(2);
  HookRecorder keys("\"S1\" Enter F3 Enter F10");
  keys.hookAt = 4;
  // Another station's save of S1, as it leaves the record.
  keys.hook = [] {
    FileHandle serials = company::Opened(kSerialNumberFile);
    SerialNumRec r = StoredSerial("S1");
    char key[kSerialKeySize];
    std::memcpy(key, &r, sizeof key);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, serials.get(), key, &r, sizeof r), 0);
    r.inStock = 'N';
    r.lastDate = 20250101;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, serials.get(), nullptr, &r, sizeof r), 0);
  };
  ASSERT_EQ(Run(keys, &line, kDocReceiving), 1);
  // Accepted at once, not refused and written again.
  EXPECT_FALSE(ReportedOn(nx::kConflict, "ZORSNUM")) << seen_;
  EXPECT_EQ(Numbers(Moves(line.SerialLink)), "S1A S1A ") << seen_;
  const auto serials = All<SerialNumRec>(kSerialNumberFile);
  ASSERT_EQ(serials.size(), 1u);
  EXPECT_EQ(serials[0].inStock, 'Y');
  EXPECT_EQ(serials[0].lastDate, 20250101);
}

TEST_F(SerialEntry, F5OffersOnlyTheNumbersTheMovementCanTake) {
  Received({"OUT7", "IN8"});
  Sold({"OUT7"});
  TagBiPoDetail received = Line(1);
  ScreenRecorder keys("F5 Enter F10");
  ASSERT_EQ(Run(keys, &received, kDocReceiving), 1);
  EXPECT_FALSE(keys.Saw("IN8")) << seen_;
  EXPECT_EQ(Numbers(Moves(received.SerialLink)), "OUT7A ") << seen_;
  EXPECT_EQ(Serials(), "IN8:Y OUT7:Y ");
}

TEST_F(SerialEntry, AnInventoryTransactionWritesItsOwnLettersAndANewLink) {
  const int32_t stored = Received({"S0"});
  ProdTranRec t{};
  ItemCodeForm(t.ProductCode, "P1");
  DocNumberPut(t.TranNumber, "T55");
  std::snprintf(t.Reference, sizeof t.Reference, "REF");
  t.TranDate = 20240320;
  t.Quantity = -3;
  TagBiPoDetail blank{};
  ScreenRecorder keys("\"S1\" Enter F10");
  FileHandle products = company::Opened(kProductFile), services = company::Opened(kServiceFile);
  ASSERT_EQ(SerialNumEntry(&blank, nullptr, &t, kSerialSourceInventory, '5', products.get(), services.get()), 1);
  const auto moves = Moves(stored + 1);
  ASSERT_EQ(moves.size(), 1u) << keys.All();
  EXPECT_EQ(moves[0].source, 'O');
  EXPECT_EQ(moves[0].docType, '5');
  EXPECT_EQ(moves[0].movement, 'R');
  EXPECT_EQ(FieldTrimmedOf(moves[0].docNumber, 11), "T55");
  EXPECT_EQ(Text(moves[0].custVendCode, 11), "REF");
  EXPECT_EQ(moves[0].date, 20240320);
}

// A row whose serial record cannot be written leaves no movement either;
// the rows written before stay and the cursor stays on the row.
TEST_F(SerialEntry, AMovementIsWrittenOnlyWithItsSerialRecord) {
  TagBiPoDetail line = Line(2);
  NxFaultSet("ZORSNUM.DB", nx::kFaultWrite, 2, nx::kDiskFull);
  ScreenRecorder keys("\"S1\" Enter \"S2\" Enter Esc Enter");
  ASSERT_EQ(Run(keys, &line, kDocReceiving), 1);
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORSNUM")) << seen_;
  EXPECT_EQ(line.SerialLink, 1);
  EXPECT_EQ(Numbers(Moves()), "S1A ");
  EXPECT_EQ(Serials(), "S1:Y ");
}

TEST_F(SerialEntry, ALineWhoseMovementsCannotBeReadOpensNoList) {
  const int32_t link = Received({"S1"});
  TagBiPoDetail line = Line(1, link);
  NxFaultSet("ZORSNDT.DB", nx::kFaultRead, 1, nx::kIoError);
  ScreenRecorder keys("Esc Enter");
  EXPECT_EQ(Run(keys, &line, kDocReceiving), 0);
  NxFaultClear();
  EXPECT_EQ(keys.Waits(), 0u);
  EXPECT_EQ(line.SerialLink, link);
}

// F5 on the code: a product chosen from the list must carry serial numbers.
TEST_F(SerialEntry, AProductChosenOnTheCodeMustBeSerialised) {
  TagBiPoDetail line = Line(1);
  ScreenRecorder keys("\"S1\" Tab F5 Enter Down Enter Esc Esc Enter");
  ASSERT_EQ(Run(keys, &line, kDocReceiving), 1);
  EXPECT_TRUE(keys.SawMessage(1077)) << seen_;
  EXPECT_TRUE(keys.SawMessage(1340)) << seen_;
  EXPECT_EQ(line.SerialLink, 0);
}

// Both lists are open, each having made link 1; the one written second
// finds it taken and takes the next.
TEST_F(SerialEntry, TwoStationsOpeningListsAtOnceGetDifferentLinks) {
  Peer other([this](Peer& p) {
    TagBiPoDetail line = Line(1);
    HeldKeys keys(p, "\"B1\" Enter F10");
    PEER_CHECK(Run(keys, &line, kDocReceiving) == 1);
    return int(line.SerialLink);
  });
  ASSERT_EQ(other.Recv(), 'W');
  TagBiPoDetail line = Line(1);
  ASSERT_EQ(Run("\"A1\" Enter F10", &line, kDocReceiving), 1);
  other.Send('G');
  const int otherLink = other.Join();
  EXPECT_EQ(line.SerialLink, 1);
  EXPECT_EQ(otherLink, 2);
  EXPECT_EQ(Numbers(Moves(1)), "A1A ");
  EXPECT_EQ(Numbers(Moves(2)), "B1A ");
}

// The list left without numbers on a document's line: the quantity typed is
// refused, and the stock it moved on the way goes back with it.
class SerialLineTest : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    Create({kSerialNumberFile});
    ASSERT_EQ(mastertyped::Product("P5", {{kProdFieldSerial, "Y"},
                                          {kProdFieldPrice, "9"},
                                          {kProdFieldStandardCost, "2"},
                                          {kProdFieldAverageCost, "2"},
                                          {kProdFieldLastCost, "2"}})
                  .serialFlag,
              'Y');
  }
  static TagProduct P5() {
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (Text(p.code, sizeof p.code) == "P5") return p;
    return {};
  }
};

TEST_F(SerialLineTest, LeavingTheListWithoutNumbersTakesTheQuantityBackAndMovesNoStock) {
  // Stock for the invoice, received with its numbers.
  Typed(kDocReceiving, "V1",
        "\"P5\" Enter Enter " + DocSessionFixture::Typed("2") + " Enter \"S1\" Enter \"S2\" Enter F10 Enter " +
            DocSessionFixture::Typed("2.00") + " End ");
  const struct {
    int kind;
    const char* party;
    int lineFile;
  } cases[] = {{kDocReceiving, "V1", kDocReceivingLineFile}, {kDocInvoice, "C1", kDocInvoiceLineFile}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const TagProduct before = P5();
    const TagBiPoHeader h =
        Typed(c.kind, c.party, "\"P5\" Enter Enter " + DocSessionFixture::Typed("3") + " Enter Esc Enter End ");
    const TagProduct after = P5();
    EXPECT_NEAR(after.quantityOnHand, before.quantityOnHand, 1e-9);
    EXPECT_NEAR(after.quantityCommitted, before.quantityCommitted, 1e-9);
    EXPECT_NEAR(after.quantityOnOrder, before.quantityOnOrder, 1e-9);
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(c.lineFile)) {
      if (std::memcmp(&l, &h, kBiPoHeaderKeySize) != 0) continue;
      EXPECT_NEAR(l.QtyShipped, 0, 1e-9) << "the refused quantity";
    }
  }
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace docserialentrytest
