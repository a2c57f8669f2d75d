// The serial-number routines on a company's files: undoing and deleting
// movements with the serial's flag and date following, removing a document
// line's movements, deleting a serial with its movements. The serials and
// their movements are typed on the serial-number screen, or on a document
// line's serial-number list where the movements belong to a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/screenfields.h"
#include "core/sharedstate.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_serial.h"
#include "itemcompany.h"
#include "maint/serial/serial_routines.h"
#include "maint/serial/serial_screen.h"
#include "mastertyped.h"
#include "panelkit/util.h"
#include "records/doc_record.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "gridshown.h"
#include "screens.h"
#include "usersfolder.h"

namespace serialroutinestest {

struct Mv {
  const char* serial;
  char movement;
  int32_t date;
  int32_t link;
};

// A movement of P1 in its stored form (links to the lines included).
SerialNumMove Move(const Mv& m) {
  SerialNumMove r{};
  ItemCodeForm(r.itemCode, "P1");
  CodeStoredForm(r.serialNumber, m.serial, sizeof r.serialNumber - 1);
  r.source = 'P';
  r.docType = 'I';
  r.movement = m.movement;
  r.date = m.date;
  r.link = m.link;
  return r;
}

SerialNumRec Serial(const char* serial, char inStock, int32_t date) {
  SerialNumRec s{};
  const SerialNumMove key = Move({serial, 0, 0, 0});
  std::memcpy(&s, &key, kSerialKeySize);
  s.inStock = inStock;
  s.lastDate = date;
  return s;
}

TEST(SerialApply, AMovementOnTheSerialInMemory) {
  const struct {
    char inStock;
    char movement;
    int32_t date;
    char wantStock;
    int32_t wantDate;
  } cases[] = {
      {'Y', 'R', 20240301, 'N', 20240301},  // out of stock, the later date taken
      {'N', 'A', 20240105, 'Y', 20240110},  // back in; an earlier date never lowers it
      {'Y', 'A', 20240301, 'Y', 20240301},  // already in stock: only the date
      {'N', 'R', 20240101, 'N', 20240110},
      {'Y', 0, 20240301, 'Y', 20240110},    // no letter: nothing, not even the date
  };
  for (const auto& c : cases) {
    SerialNumRec s = Serial("S1", c.inStock, 20240110);
    SerialNumApplyMove(&s, Move({"S1", c.movement, c.date, 0}));
    EXPECT_EQ(s.inStock, c.wantStock) << c.inStock << int(c.movement);
    EXPECT_EQ(s.lastDate, c.wantDate) << c.inStock << int(c.movement);
  }
}

// A company made by File > New on 15 March 2024 whose product P1 carries
// serial numbers, typed on its screen.
class SerialRoutines : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(20240315);
    itemcompany::Made(dir_, "Serial Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SharedStateGet()->accessLevel = kAccessSupervisor;
    ASSERT_EQ(mastertyped::Product("P1", {{kProdFieldSerial, "Y"}}).serialFlag, 'Y');
  }
  void TearDown() override {
    NxFaultClear();
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }
  // A new serial of P1 typed on the serial-number screen with its movements
  // in date order, each row left as typed: an addition as merchandise
  // received, a removal as an invoice.
  static void Typed(const char* serial, std::vector<Mv> moves) {
    std::stable_sort(moves.begin(), moves.end(), [](const Mv& a, const Mv& b) { return a.date < b.date; });
    std::string keys = std::string("\"P1\" Enter \"") + serial + "\" Enter Enter ";
    for (const Mv& m : moves) {
      char date[16];
      std::snprintf(date, sizeof date, "%02d%02d%02d", m.date / 100 % 100, m.date % 100, m.date / 10000 % 100);
      keys += std::string(m.movement == kSerialMoveOut ? "\"I\" Enter" : "Enter") + " \"D" +
              std::to_string(m.date % 10000) + "\" Enter Enter \"" + date + "\" Enter Enter ";
    }
    const size_t before = Moves().size();
    ScreenRecorder typed(keys + "F10 Esc Esc");
    EditSerialNumbers();
    ASSERT_EQ(Moves().size(), before + moves.size()) << typed.All();
  }
  // Every serial deleted with its movements, as the screen's delete does.
  static void Emptied() {
    FileHandle serials = company::Opened(kSerialNumberFile);
    FileHandle moves = company::Opened(kSerialDetailFile);
    SerialNumRec s{};
    char key[nx::kMaxKeyLength] = {};
    while (NxRead(nx::kOpGetFirst, serials.get(), key, &s, sizeof s) == 0) {
      SerialNumMove work{};
      PostResult result{};
      ASSERT_EQ(SerialNumDelete(serials.get(), moves.get(), &s, &work, &result, 0), 0);
    }
    ASSERT_TRUE(Moves().empty());
  }
  // A line of P1 on a document of the kind dated date, as its window leaves
  // it, the numbers typed on the line's serial-number list: the line's link.
  static int32_t Line(int kind, int32_t date, const std::vector<const char*>& numbers) {
    TagBiPoHeader header{};
    DocHeaderInit(&header, kind, 0, false);
    const BiPoHeaderKey key = DocHeaderKeyBuild(kind, "100", 0);
    std::memcpy(&header, &key, sizeof key);
    CustVendCodeForm(header.custVendCode, kind == kDocInvoice ? "C1" : "V1");
    header.docDate = date;
    TagBiPoDetail line{};
    line.DocType = 'I';
    ItemCodeForm(line.ItemCode, "P1");
    line.QtyShipped = double(numbers.size());
    std::string keys;
    for (const char* n : numbers) keys += std::string("\"") + n + "\" Enter ";
    ScreenRecorder typed(keys + "F10");
    FileHandle products = company::Opened(kProductFile), services = company::Opened(kServiceFile);
    EXPECT_EQ(SerialNumEntry(&line, &header, nullptr, kSerialSourceDocument, kind, products.get(), services.get()), 1);
    EXPECT_NE(line.SerialLink, 0) << typed.All();
    return line.SerialLink;
  }
  static std::vector<SerialNumRec> Serials() { return All<SerialNumRec>(kSerialNumberFile); }
  static std::vector<SerialNumMove> Moves() { return All<SerialNumMove>(kSerialDetailFile); }
  // The stored serial of the number; null when there is none.
  static std::optional<SerialNumRec> Stored(const char* serial) {
    for (const SerialNumRec& r : Serials())
      if (FieldTextOf(r.serialNumber, sizeof r.serialNumber) == serial) return r;
    return std::nullopt;
  }
  // The handle on the stored movement of m's serial and date, read into *out.
  static void On(int16_t moves, const Mv& m, SerialNumMove* out) {
    char key[nx::kMaxKeyLength] = {};
    for (int st = NxRead(nx::kOpGetFirst, moves, key, out, sizeof *out); st == 0;
         st = NxRead(nx::kOpGetNext, moves, key, out, sizeof *out))
      if (FieldTextOf(out->serialNumber, sizeof out->serialNumber) == m.serial && out->date == m.date) return;
    ADD_FAILURE() << "no movement of " << m.serial << " on " << m.date;
  }

  // Deletes the stored movement m through SerialNumDeleteMove.
  int DeleteMove(const Mv& m, int deleteWhenLast) {
    FileHandle serials = company::Opened(kSerialNumberFile);
    FileHandle moves = company::Opened(kSerialDetailFile);
    SerialNumMove stored{};
    On(moves.get(), m, &stored);
    SerialNumRec serial{};
    return SerialNumDeleteMove(serials.get(), moves.get(), deleteWhenLast, &serial, &stored);
  }
};

// Each row: a serial's movements typed (the stock flag and date they leave
// before), the one removed, and what the serial is afterwards (gone when
// inStock is 0); another serial typed where one is named.
// A serial opened again shows all its movements at once, not only the row the
// cursor lands on.
TEST_F(SerialRoutines, ASerialOpenedAgainShowsEveryMovement) {
  Typed("S1", {{"S1", 'A', 20240105, 0}, {"S1", 'R', 20240301, 0}});
  FormProbe keys("\"P1\" Enter \"S1\" Enter Enter Esc Esc Esc");
  int listedAt = -1;
  keys.probe = [&](int at, TagForm* form) {
    if (form->mode == 2 && listedAt < 0) listedAt = at;
  };
  EditSerialNumbers();
  ASSERT_GE(listedAt, 0) << keys.All();
  ASSERT_LT(size_t(listedAt), keys.Seen().size());
  const std::string& listed = keys.Seen()[listedAt];
  const gridshown::Grid grid = gridshown::Read(listed, {"Source", "Document", "Movement"}, "F10 OK");
  const struct {
    const char* document;
    const char* date;
    const char* movement;
  } want[] = {{"D105", "01/05/24", "Add"}, {"D301", "03/01/24", "Remove"}, {"", "", ""}};
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grid.Under(i, "Document"), want[i].document) << listed;
    if (*want[i].document) {
      EXPECT_EQ(grid.Under(i, "Date"), want[i].date) << listed;
    }
    EXPECT_EQ(grid.Under(i, "Movement"), want[i].movement) << listed;
  }
}

TEST_F(SerialRoutines, DeletingAMovementUndoesItOnTheSerial) {
  const struct {
    const char* name;
    std::vector<Mv> moves;  // S1's; the first is removed
    const char* other;      // another serial with an addition of 1 January 2023
    int deleteWhenLast;
    char inStock;
    int32_t date;
  } cases[] = {
      {"last, delete-when-last 1", {{"S1", 'A', 20240105, 0}}, nullptr, 1, 0, 0},
      {"last, kept, a later serial on file", {{"S1", 'A', 20240105, 0}}, "S2", 0, 'N', 0},
      {"last, kept, an earlier serial on file", {{"S1", 'A', 20240105, 0}}, "S0", 0, 'N', 0},
      {"last, kept, file then empty", {{"S1", 'R', 20240105, 0}}, nullptr, 0, 'Y', 20240105},
      {"the latest: date from the rest", {{"S1", 'R', 20240301, 0}, {"S1", 'A', 20240105, 0}, {"S1", 'A', 20231201, 0}},
       nullptr, 1, 'Y', 20240105},
      {"an older one: date kept", {{"S1", 'R', 20240105, 0}, {"S1", 'A', 20240301, 0}}, nullptr, 1, 'Y', 20240301},
      {"an 'A' on a serial out of stock", {{"S1", 'A', 20240105, 0}, {"S1", 'R', 20240301, 0}}, nullptr, 1, 'N',
       20240301},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Emptied();
    Typed("S1", c.moves);
    if (c.other) Typed(c.other, {{c.other, 'A', 20230101, 0}});
    const size_t moves = Moves().size();
    EXPECT_EQ(DeleteMove(c.moves[0], c.deleteWhenLast), 0);
    EXPECT_EQ(Moves().size(), moves - 1);
    const std::optional<SerialNumRec> serial = Stored("S1");
    if (c.inStock == 0) {
      EXPECT_FALSE(serial.has_value());
    } else {
      ASSERT_TRUE(serial.has_value());
      EXPECT_EQ(serial->inStock, c.inStock);
      EXPECT_EQ(serial->lastDate, c.date);
    }
    if (c.other) {
      EXPECT_TRUE(Stored(c.other).has_value());
    }
  }
}

// A movement without a letter, as an older file may hold one: removing it
// leaves the serial as it was.
TEST_F(SerialRoutines, DeletingAMovementWithoutALetterLeavesTheSerial) {
  Typed("S1", {{"S1", 'A', 20240105, 0}});
  Insert(kSerialDetailFile, Move({"S1", 0, 20240301, 0}));  // an older file's movement: raw
  EXPECT_EQ(DeleteMove({"S1", 0, 20240301, 0}, 1), 0);
  EXPECT_EQ(Moves().size(), 1u);
  ASSERT_TRUE(Stored("S1").has_value());
  EXPECT_EQ(Stored("S1")->inStock, 'Y');
  EXPECT_EQ(Stored("S1")->lastDate, 20240105);
}

TEST_F(SerialRoutines, AFailedSerialUpdateKeepsTheMovement) {
  Typed("S1", {{"S1", 'R', 20240301, 0}, {"S1", 'A', 20240105, 0}});
  NxFaultSet("ZORSNUM.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  EXPECT_EQ(DeleteMove({"S1", 'R', 20240301, 0}, 1), nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(Moves().size(), 2u);
  EXPECT_EQ(Serials().at(0).inStock, 'N');
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORSNUM"));
}

TEST_F(SerialRoutines, MoveExistsKeepsTheHandlesPlace) {
  Typed("S1", {{"S1", 'A', 20240105, 0}});
  Typed("S3", {{"S3", 'A', 20240105, 0}});
  FileHandle moves = company::Opened(kSerialDetailFile);
  SerialNumMove m{};
  On(moves.get(), {"S3", 'A', 20240105, 0}, &m);
  const SerialNumRec s1 = Serial("S1", 'Y', 0), s2 = Serial("S2", 'Y', 0);
  EXPECT_EQ(SerialNumMoveExists(moves.get(), &s1), 1);
  EXPECT_EQ(SerialNumMoveExists(moves.get(), &s2), 0);
  int16_t path = -1, bias = 0;
  NxGetDefaults(moves.get(), &path, &bias);
  EXPECT_EQ(path, 0);
  // Still on S3's, the last: nothing is next.
  char key[nx::kMaxKeyLength] = {};
  EXPECT_EQ(NxRead(nx::kOpGetNext, moves.get(), key, &m, sizeof m), nx::kEndOfFile);
}

// A receiving's line took S1 in on 5 January, an invoice's line sold it
// with S9, never seen before, on 1 March.
TEST_F(SerialRoutines, DeleteInfoRemovesTheLinesMovementsAndClearsTheLink) {
  const int32_t received = Line(kDocReceiving, 20240105, {"S1"});
  const int32_t sold = Line(kDocInvoice, 20240301, {"S1", "S9"});
  ASSERT_EQ(Moves().size(), 3u);
  int32_t unused = sold + 5;
  EXPECT_EQ(SerialNumDeleteInfo(&unused), nx::kKeyNotFound);
  EXPECT_EQ(unused, sold + 5);
  EXPECT_EQ(SerialNumDeleteInfo(nullptr), 0);

  int32_t link = sold;
  const int st = SerialNumDeleteInfo(&link);
  EXPECT_TRUE(st == nx::kKeyNotFound || st == nx::kEndOfFile) << st;
  EXPECT_EQ(link, 0);
  const auto moves = Moves();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].link, received);
  // S9 lost its only movement and goes; S1 is back in stock, dated by the rest.
  const auto serials = Serials();
  ASSERT_EQ(serials.size(), 1u);
  EXPECT_EQ(serials[0].inStock, 'Y');
  EXPECT_EQ(serials[0].lastDate, 20240105);
}

// One receiving's line took S1 and S2 in.
TEST_F(SerialRoutines, DeleteInfoStopsAtAMovementAPeerHoldsLocked) {
  const int32_t received = Line(kDocReceiving, 20240301, {"S1", "S2"});
  const std::string path = FilePath(kSerialDetailFile);
  Peer peer([path](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.OpenPath(path.c_str()) == 0);
    SerialNumMove m = Move({"S2", 0, 0, 0});
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), &m, &m, sizeof m) == 0);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'L');
  int32_t link = received;
  EXPECT_EQ(SerialNumDeleteInfo(&link), nx::kRecordLocked);
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(link, received);
  EXPECT_EQ(Moves().size(), 2u);
  EXPECT_EQ(Serials().size(), 2u);
  EXPECT_TRUE(ReportedOn(nx::kRecordLocked, "ZORSNDT"));
}

TEST_F(SerialRoutines, DeleteTakesTheSerialWithItsMovementsOrNothing) {
  Typed("S1", {{"S1", 'A', 20240301, 0}, {"S1", 'R', 20240105, 0}});
  Typed("S2", {{"S2", 'A', 20240301, 0}});
  FileHandle serials = company::Opened(kSerialNumberFile);
  FileHandle moves = company::Opened(kSerialDetailFile);
  SerialNumRec s = Serial("S1", 0, 0);
  char key[kSerialKeySize];
  std::memcpy(key, &s, sizeof key);
  ASSERT_EQ(NxRead(nx::kOpGetEqual, serials.get(), key, &s, sizeof s), 0);
  SerialNumMove work{};
  PostResult result{};

  {  // Declined: nothing goes.
    ScreenRecorder keys({kPkKeyEsc});
    EXPECT_EQ(SerialNumDelete(serials.get(), moves.get(), &s, &work, &result, 1), kSerialDeclined);
    EXPECT_TRUE(keys.SawMessage(kMsgSerialDeleteQuestion));
    EXPECT_EQ(Moves().size(), 3u);
  }
  // The serial's delete fails: its movements stay too.
  NxFaultSet("ZORSNUM.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  EXPECT_EQ(SerialNumDelete(serials.get(), moves.get(), &s, &work, &result, 0), nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(result.fileId, kSerialNumberFile);
  EXPECT_EQ(result.operation, nx::kOpDelete);
  EXPECT_EQ(std::memcmp(result.keyText, &s, kSerialKeySize), 0);
  EXPECT_EQ(Moves().size(), 3u);
  EXPECT_EQ(Serials().size(), 2u);

  ASSERT_EQ(NxRead(nx::kOpGetEqual, serials.get(), key, &s, sizeof s), 0);
  EXPECT_EQ(SerialNumDelete(serials.get(), moves.get(), &s, &work, &result, 0), 0);
  const auto left = Moves();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(FieldTextOf(left[0].serialNumber, sizeof left[0].serialNumber), "S2");
  ASSERT_EQ(Serials().size(), 1u);
  EXPECT_EQ(std::string(Serials()[0].serialNumber, 2), "S2");
}

// A movement written from the screen's grid: the movement and the serial's
// flag and date land together; a changed letter undoes the stored one first.
TEST_F(SerialRoutines, SavingAMovementWritesTheSerialWithIt) {
  Typed("S1", {{"S1", 'A', 20240105, 0}});
  FileHandle serials = company::Opened(kSerialNumberFile);
  FileHandle moves = company::Opened(kSerialDetailFile);
  SerialNumRec s = Serials().at(0);

  SerialNumMove out = Moves().at(0);
  out.movement = 'R';
  out.date = 20240301;
  uint32_t at = 0;
  ASSERT_EQ(SerialMoveSave(serials.get(), moves.get(), &s, &out, nullptr, &at), 0);
  EXPECT_NE(at, 0u);
  EXPECT_EQ(Serials().at(0).inStock, 'N');
  EXPECT_EQ(Serials().at(0).lastDate, 20240301);
  EXPECT_EQ(s.inStock, 'N');

  // The same row turned into an addition: the removal is undone, then the
  // addition leaves it in stock.
  SerialNumMove stored = out;
  ASSERT_EQ(NxRead(nx::kOpGetDirect, moves.get(), &at, &stored, sizeof stored), 0);
  SerialNumMove in = stored;
  in.movement = 'A';
  ASSERT_EQ(SerialMoveSave(serials.get(), moves.get(), &s, &in, &stored, nullptr), 0);
  EXPECT_EQ(Serials().at(0).inStock, 'Y');
  SerialNumMove now{};
  ASSERT_EQ(NxRead(nx::kOpGetDirect, moves.get(), &at, &now, sizeof now), 0);
  EXPECT_EQ(now.movement, 'A');

  // A failed serial update leaves neither the new movement nor the flag.
  SerialNumMove again = out;
  again.date = 20240401;
  NxFaultSet("ZORSNUM.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  EXPECT_EQ(SerialMoveSave(serials.get(), moves.get(), &s, &again, nullptr, &at), nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(Moves().size(), 2u);
  EXPECT_EQ(Serials().at(0).inStock, 'Y');
  EXPECT_EQ(s.inStock, 'Y');
  EXPECT_EQ(s.lastDate, 20240301);
}

// A stored movement corrected: the serial's date follows the latest
// movement once the one that gave it is moved back; other corrections only
// raise it. The movement dated `stored` is corrected, the other stays.
TEST_F(SerialRoutines, ACorrectedMovementKeepsTheSerialsDateRight) {
  const struct {
    const char* name;
    int32_t other, stored;  // dates of links 1 and 2, both additions
    char letter;            // link 2's letter afterwards
    int32_t date;           // link 2's date afterwards
    char wantStock;
    int32_t wantDate;
  } cases[] = {
      {"latest moved before the other", 20240105, 20240301, 'A', 20240101, 'Y', 20240105},
      {"latest moved back, still latest", 20240105, 20240301, 'A', 20240201, 'Y', 20240201},
      {"older moved back", 20240301, 20240105, 'A', 20240101, 'Y', 20240301},
      {"older moved past the latest", 20240301, 20240105, 'A', 20240401, 'Y', 20240401},
      {"latest turned into a removal and moved back", 20240105, 20240301, 'R', 20240101, 'N', 20240105},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Emptied();
    Typed("S1", {{"S1", 'A', c.other, 0}, {"S1", 'A', c.stored, 0}});
    FileHandle serials = company::Opened(kSerialNumberFile);
    FileHandle moves = company::Opened(kSerialDetailFile);
    SerialNumMove stored{};
    On(moves.get(), {"S1", 'A', c.stored, 0}, &stored);
    SerialNumRec s = Serials().at(0);
    ASSERT_EQ(s.lastDate, std::max(c.other, c.stored));
    SerialNumMove corrected = stored;
    corrected.movement = c.letter;
    corrected.date = c.date;
    ASSERT_EQ(SerialMoveSave(serials.get(), moves.get(), &s, &corrected, &stored, nullptr), 0);
    EXPECT_EQ(Serials().at(0).inStock, c.wantStock);
    EXPECT_EQ(Serials().at(0).lastDate, c.wantDate);
    EXPECT_EQ(s.lastDate, c.wantDate) << "the caller's copy as written";
  }
}

TEST_F(SerialRoutines, AMovementAPeerChangedIsShownNotOverwritten) {
  Typed("S1", {{"S1", 'A', 20240105, 0}});
  FileHandle serials = company::Opened(kSerialNumberFile);
  FileHandle moves = company::Opened(kSerialDetailFile);
  SerialNumRec s = Serials().at(0);
  SerialNumMove stored{};
  char key[kSerialKeySize];
  std::memcpy(key, &s, sizeof key);
  ASSERT_EQ(NxRead(nx::kOpGetEqual, moves.get(), key, &stored, sizeof stored), 0);
  const std::string path = FilePath(kSerialDetailFile);
  // Another station's change, written raw as that station's program would.
  Peer peer([path](Peer&) {
    FileHandle h;
    PEER_CHECK(h.OpenPath(path.c_str()) == 0);
    SerialNumMove m = Move({"S1", 0, 0, 0});
    PEER_CHECK(NxRead(nx::kOpGetEqual, h.get(), &m, &m, sizeof m) == 0);
    std::snprintf(m.docNumber, sizeof m.docNumber, "PEER");
    PEER_CHECK(NxWrite(nx::kOpUpdate, h.get(), nullptr, &m, sizeof m) == 0);
    return 0;
  });
  ASSERT_EQ(peer.Join(), 0);
  SerialNumMove mine = stored;
  std::snprintf(mine.docNumber, sizeof mine.docNumber, "MINE");
  EXPECT_EQ(SerialMoveSave(serials.get(), moves.get(), &s, &mine, &stored, nullptr), nx::kConflict);
  EXPECT_STREQ(mine.docNumber, "PEER");
  EXPECT_STREQ(Moves().at(0).docNumber, "PEER");
  EXPECT_TRUE(ReportedOn(nx::kConflict, "ZORSNDT"));
}

}  // namespace serialroutinestest
