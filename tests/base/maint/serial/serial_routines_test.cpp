// The serial-number routines on a company's files: undoing and deleting
// movements with the serial's flag and date following, removing a document
// line's movements, deleting a serial with its movements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "maint/serial/serial_routines.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "screens.h"
#include "usersfolder.h"

namespace serialroutinestest {

// The parts of a movement that the tests vary; Move fills in the rest. Tables of cases stay short
// this way, and a movement can be named again later by the same values.
struct Mv {
  const char* serial;
  // 'A' puts the serial in stock and 'R' takes it out. 0 stands for a movement without a letter,
  // which changes nothing on the serial.
  char movement;
  // Year, month and day as one number, so that comparing integers orders the dates: 20240105 is
  // below 20240301.
  int32_t date;
  // The document line the movement belongs to. Several movements may share a link, and 0 is used
  // where a test needs none.
  int32_t link;
};

// Movements and serials as document lines leave them (links to the lines
// included): the documents are not linked into this program.
SerialNumMove Move(const Mv& m) {
  SerialNumMove r{};
  // The code is filled with blanks to 14 characters, and the serial below to 20. Keys are matched
  // on these bytes, so every record and search key must be padded alike. All movements share one
  // item, which leaves the serial to tell them apart.
  std::snprintf(r.itemCode, sizeof r.itemCode, "%-14s", "P1");
  std::snprintf(r.serialNumber, sizeof r.serialNumber, "%-20s", m.serial);
  r.source = 'P';
  r.docType = 'I';
  r.movement = m.movement;
  r.date = m.date;
  r.link = m.link;
  return r;
}

SerialNumRec Serial(const char* serial, char inStock, int32_t date) {
  SerialNumRec s{};
  // Move is used only for its padded key; the zero letter, date and link are never copied.
  const SerialNumMove key = Move({serial, 0, 0, 0});
  // Relies on both record types beginning with the same item code and serial number,
  // kSerialKeySize bytes in all.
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
    // Each case starts from 20240110. A movement with a letter leaves the later of the two dates:
    // 20240301 replaces it, 20240105 does not.
    SerialNumRec s = Serial("S1", c.inStock, 20240110);
    SerialNumApplyMove(&s, Move({"S1", c.movement, c.date, 0}));
    // The letter is printed as a number because one case has 0, which would not show as a
    // character.
    EXPECT_EQ(s.inStock, c.wantStock) << c.inStock << int(c.movement);
    EXPECT_EQ(s.lastDate, c.wantDate) << c.inStock << int(c.movement);
  }
}

class SerialRoutines : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it must be looked for
    // here before files are created in a folder that may not be ready.
    if (HasFatalFailure()) return;
    Create({kSerialNumberFile, kSerialDetailFile});
  }
  // Writes the movements straight to the file without touching any serial. A test must store the
  // serial with a flag and date that fit them.
  void Put(const std::vector<Mv>& moves) {
    for (const Mv& m : moves) Insert(kSerialDetailFile, Move(m));
  }
  static void Empty(int file) {
    FileHandle h = company::Opened(file);
    char key[64];
    char record[80];
    // Reads the first record again after each delete until none is left. The fatal assertion
    // matters: it leaves the function when a delete fails, where the loop would otherwise meet the
    // same record forever.
    while (NxRead(nx::kOpGetFirst, h.get(), key, record, sizeof record) == 0)
      ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, nullptr, 0), 0);
  }
  static std::vector<SerialNumRec> Serials() { return All<SerialNumRec>(kSerialNumberFile); }
  static std::vector<SerialNumMove> Moves() { return All<SerialNumMove>(kSerialDetailFile); }

  // Deletes the stored movement m through SerialNumDeleteMove.
  int DeleteMove(const Mv& m, int deleteWhenLast) {
    FileHandle serials = company::Opened(kSerialNumberFile);
    FileHandle moves = company::Opened(kSerialDetailFile);
    // The search below is by link, so the handle is switched to that key first.
    NxSetDefaults(moves.get(), kSerialMoveKeyLink, -1);
    SerialNumMove stored{};
    int32_t link = m.link;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(NxRead(nx::kOpGetEqual, moves.get(), &link, &stored, sizeof stored), 0);
    // Passed in empty: the routine has to find the serial from the movement itself.
    SerialNumRec serial{};
    return SerialNumDeleteMove(serials.get(), moves.get(), deleteWhenLast, &serial, &stored);
  }
};

// Each row: the serial as stored, its movements, the one removed, and what
// the serial is afterwards (gone when inStock is 0).
TEST_F(SerialRoutines, DeletingAMovementUndoesItOnTheSerial) {
  const struct {
    const char* name;
    SerialNumRec before;
    std::vector<Mv> moves;  // the first is removed
    // With 1 the serial goes together with its last movement; with 0 it stays, with that movement
    // undone.
    int deleteWhenLast;
    char inStock;
    // For a serial kept without movements the date becomes 0 when other serials still have some,
    // but stays as it was when the movement file is left empty.
    int32_t date;
  } cases[] = {
      {"last, delete-when-last 1", Serial("S1", 'Y', 20240105), {{"S1", 'A', 20240105, 1}}, 1, 0, 0},
      {"last, kept, a later serial on file", Serial("S1", 'Y', 20240105),
       {{"S1", 'A', 20240105, 1}, {"S2", 'A', 20230101, 9}}, 0, 'N', 0},
      {"last, kept, an earlier serial on file", Serial("S1", 'Y', 20240105),
       {{"S1", 'A', 20240105, 1}, {"S0", 'A', 20230101, 9}}, 0, 'N', 0},
      {"last, kept, file then empty", Serial("S1", 'N', 20240105), {{"S1", 'R', 20240105, 1}}, 0, 'Y', 20240105},
      {"the latest: date from the rest", Serial("S1", 'N', 20240301),
       {{"S1", 'R', 20240301, 2}, {"S1", 'A', 20240105, 1}, {"S1", 'A', 20231201, 3}}, 1, 'Y', 20240105},
      {"an older one: date kept", Serial("S1", 'Y', 20240301),
       {{"S1", 'R', 20240105, 1}, {"S1", 'A', 20240301, 2}}, 1, 'Y', 20240301},
      {"an 'A' on a serial out of stock", Serial("S1", 'N', 20240301),
       {{"S1", 'A', 20240105, 1}, {"S1", 'R', 20240301, 2}}, 1, 'N', 20240301},
      {"no letter: serial untouched", Serial("S1", 'Y', 20240301),
       {{"S1", 0, 20240301, 1}, {"S1", 'A', 20240105, 2}}, 1, 'Y', 20240301},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the two files, so both are cleared first; records left by the case before
    // would upset the counts.
    Empty(kSerialNumberFile);
    Empty(kSerialDetailFile);
    Insert(kSerialNumberFile, c.before);
    Put(c.moves);
    EXPECT_EQ(DeleteMove(c.moves[0], c.deleteWhenLast), 0);
    EXPECT_EQ(Moves().size(), c.moves.size() - 1);
    const auto serials = Serials();
    if (c.inStock == 0) {
      EXPECT_TRUE(serials.empty());
    } else {
      ASSERT_EQ(serials.size(), 1u);
      EXPECT_EQ(serials[0].inStock, c.inStock);
      // In the case of the latest removal, 20240301 goes and 20240105 and 20231201 remain, so the
      // serial takes 20240105.
      EXPECT_EQ(serials[0].lastDate, c.date);
    }
  }
}

TEST_F(SerialRoutines, AFailedSerialUpdateKeepsTheMovement) {
  Insert(kSerialNumberFile, Serial("S1", 'N', 20240301));
  Put({{"S1", 'R', 20240301, 1}, {"S1", 'A', 20240105, 2}});
  // Set after the test data is stored, so that the fault meets the routine's own write and not the
  // inserts above.
  NxFaultSet("ZORSNUM.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  EXPECT_EQ(DeleteMove({"S1", 'R', 20240301, 1}, 1), nx::kDiskFull);
  NxFaultClear();
  // The movement must survive when its serial cannot be written. Otherwise the flag would still
  // show a removal that is no longer on file.
  EXPECT_EQ(Moves().size(), 2u);
  EXPECT_EQ(Serials().at(0).inStock, 'N');
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORSNUM"));
}

TEST_F(SerialRoutines, MoveExistsKeepsTheHandlesPlace) {
  // Link 3 is the highest, so a handle standing on it has nothing after it; the last check depends
  // on this.
  Put({{"S1", 'A', 20240105, 1}, {"S3", 'A', 20240105, 3}});
  FileHandle moves = company::Opened(kSerialDetailFile);
  NxSetDefaults(moves.get(), kSerialMoveKeyLink, -1);
  SerialNumMove m{};
  int32_t link = 3;
  ASSERT_EQ(NxRead(nx::kOpGetEqual, moves.get(), &link, &m, sizeof m), 0);
  // S2 falls between the two stored serials. A search that merely lands on the next key would find
  // S3 and must not take it for S2.
  const SerialNumRec s1 = Serial("S1", 'Y', 0), s2 = Serial("S2", 'Y', 0);
  EXPECT_EQ(SerialNumMoveExists(moves.get(), &s1), 1);
  EXPECT_EQ(SerialNumMoveExists(moves.get(), &s2), 0);
  int16_t path = -1, bias = 0;
  NxGetDefaults(moves.get(), &path, &bias);
  EXPECT_EQ(path, kSerialMoveKeyLink);
  // Still on link 3: the next on the link path is past it.
  EXPECT_EQ(NxRead(nx::kOpGetNext, moves.get(), &link, &m, sizeof m), nx::kEndOfFile);
}

TEST_F(SerialRoutines, DeleteInfoRemovesTheLinesMovementsAndClearsTheLink) {
  Insert(kSerialNumberFile, Serial("S1", 'N', 20240301));
  Insert(kSerialNumberFile, Serial("S2", 'Y', 20240301));
  Put({{"S1", 'R', 20240301, 5}, {"S1", 'A', 20240105, 4}, {"S2", 'A', 20240301, 5}});
  int32_t unused = 7;
  // A link without movements gives key not found and keeps its value, while a null pointer counts
  // as nothing to do and gives 0.
  EXPECT_EQ(SerialNumDeleteInfo(&unused), nx::kKeyNotFound);
  EXPECT_EQ(unused, 7);
  EXPECT_EQ(SerialNumDeleteInfo(nullptr), 0);

  int32_t link = 5;
  const int st = SerialNumDeleteInfo(&link);
  // A finished run does not return 0 but the status that ended the search for further movements.
  // Callers must accept both of these as success.
  EXPECT_TRUE(st == nx::kKeyNotFound || st == nx::kEndOfFile) << st;
  EXPECT_EQ(link, 0);
  const auto moves = Moves();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].link, 4);
  // S2 lost its only movement and goes; S1 is back in stock, dated by the rest.
  const auto serials = Serials();
  ASSERT_EQ(serials.size(), 1u);
  EXPECT_EQ(serials[0].inStock, 'Y');
  EXPECT_EQ(serials[0].lastDate, 20240105);
}

TEST_F(SerialRoutines, DeleteInfoStopsAtAMovementAPeerHoldsLocked) {
  Insert(kSerialNumberFile, Serial("S1", 'Y', 20240301));
  Insert(kSerialNumberFile, Serial("S2", 'Y', 20240301));
  Put({{"S1", 'A', 20240301, 5}, {"S2", 'A', 20240301, 5}});
  const std::string path = FilePath(kSerialDetailFile);
  Peer peer([path](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.OpenPath(path.c_str()) == 0);
    // The key lies at the front of the record, so one buffer serves as the search key and receives
    // the record.
    SerialNumMove m = Move({"S2", 0, 0, 0});
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), &m, &m, sizeof m) == 0);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'Q');
    return 0;
  });
  // Waits until the peer reports its lock. Without this the delete could run first and find
  // nothing locked.
  ASSERT_EQ(peer.Recv(), 'L');
  int32_t link = 5;
  EXPECT_EQ(SerialNumDeleteInfo(&link), nx::kRecordLocked);
  peer.Send('Q');
  EXPECT_EQ(peer.Join(), 0);
  // S1's movement was not locked, yet it stays as well, and the link is kept so that the call can
  // be repeated.
  EXPECT_EQ(link, 5);
  EXPECT_EQ(Moves().size(), 2u);
  EXPECT_EQ(Serials().size(), 2u);
  EXPECT_TRUE(ReportedOn(nx::kRecordLocked, "ZORSNDT"));
}

TEST_F(SerialRoutines, DeleteTakesTheSerialWithItsMovementsOrNothing) {
  Insert(kSerialNumberFile, Serial("S1", 'Y', 20240301));
  Insert(kSerialNumberFile, Serial("S2", 'Y', 20240301));
  Put({{"S1", 'A', 20240301, 1}, {"S1", 'R', 20240105, 2}, {"S2", 'A', 20240301, 3}});
  FileHandle serials = company::Opened(kSerialNumberFile);
  FileHandle moves = company::Opened(kSerialDetailFile);
  SerialNumRec s = Serial("S1", 0, 0);
  char key[kSerialKeySize];
  // The key is copied out because the read fills s, which would otherwise be key and target at
  // once.
  std::memcpy(key, &s, sizeof key);
  ASSERT_EQ(NxRead(nx::kOpGetEqual, serials.get(), key, &s, sizeof s), 0);
  SerialNumMove work{};
  PostResult result{};

  {  // Declined: nothing goes.
    // The last argument of 1 asks the question, which Escape declines. The calls below pass 0 and
    // run without any keys.
    ScreenRecorder keys({kPkKeyEsc});
    EXPECT_EQ(SerialNumDelete(serials.get(), moves.get(), &s, &work, &result, 1), kSerialDeclined);
    EXPECT_TRUE(keys.SawMessage(kMsgSerialDeleteQuestion));
    EXPECT_EQ(Moves().size(), 3u);
  }
  // The serial's delete fails: its movements stay too.
  NxFaultSet("ZORSNUM.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  EXPECT_EQ(SerialNumDelete(serials.get(), moves.get(), &s, &work, &result, 0), nx::kDiskFull);
  NxFaultClear();
  // The result names the file, operation and key that failed, so the caller can tell the serial's
  // delete from a movement's.
  EXPECT_EQ(result.fileId, kSerialNumberFile);
  EXPECT_EQ(result.operation, nx::kOpDelete);
  EXPECT_EQ(std::memcmp(result.keyText, &s, kSerialKeySize), 0);
  EXPECT_EQ(Moves().size(), 3u);
  EXPECT_EQ(Serials().size(), 2u);

  // Reads S1 once more after the failed attempt, so that the handle and s stand on the stored
  // serial for the next one.
  ASSERT_EQ(NxRead(nx::kOpGetEqual, serials.get(), key, &s, sizeof s), 0);
  EXPECT_EQ(SerialNumDelete(serials.get(), moves.get(), &s, &work, &result, 0), 0);
  const auto left = Moves();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].link, 3);
  ASSERT_EQ(Serials().size(), 1u);
  EXPECT_EQ(std::string(Serials()[0].serialNumber, 2), "S2");
}

// A movement written from the screen's grid: the movement and the serial's
// flag and date land together; a changed letter undoes the stored one first.
TEST_F(SerialRoutines, SavingAMovementWritesTheSerialWithIt) {
  Insert(kSerialNumberFile, Serial("S1", 'Y', 20240105));
  FileHandle serials = company::Opened(kSerialNumberFile);
  FileHandle moves = company::Opened(kSerialDetailFile);
  SerialNumRec s = Serial("S1", 'Y', 20240105);

  SerialNumMove out = Move({"S1", 'R', 20240301, 0});
  uint32_t at = 0;
  // A null stored movement means a new one is inserted, and its record address comes back in at.
  ASSERT_EQ(SerialMoveSave(serials.get(), moves.get(), &s, &out, nullptr, &at), 0);
  EXPECT_NE(at, 0u);
  EXPECT_EQ(Serials().at(0).inStock, 'N');
  EXPECT_EQ(Serials().at(0).lastDate, 20240301);
  EXPECT_EQ(s.inStock, 'N');

  // The same row turned into an addition: the removal is undone, then the
  // addition leaves it in stock.
  SerialNumMove stored = out;
  // Fetches the row by that address, so that stored holds exactly what is on file; the save
  // compares against it before it overwrites.
  ASSERT_EQ(NxRead(nx::kOpGetDirect, moves.get(), &at, &stored, sizeof stored), 0);
  SerialNumMove in = stored;
  in.movement = 'A';
  ASSERT_EQ(SerialMoveSave(serials.get(), moves.get(), &s, &in, &stored, nullptr), 0);
  EXPECT_EQ(Serials().at(0).inStock, 'Y');
  EXPECT_EQ(Moves().at(0).movement, 'A');

  // A failed serial update leaves neither the new movement nor the flag.
  SerialNumMove again = Move({"S1", 'R', 20240401, 0});
  NxFaultSet("ZORSNUM.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  EXPECT_EQ(SerialMoveSave(serials.get(), moves.get(), &s, &again, nullptr, &at), nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(Moves().size(), 1u);
  EXPECT_EQ(Serials().at(0).inStock, 'Y');
  // The caller's copy must not run ahead of the file: after the failure it still shows in stock
  // and 20240301, not 20240401.
  EXPECT_EQ(s.inStock, 'Y');
  EXPECT_EQ(s.lastDate, 20240301);
}

// A stored movement corrected: the serial's date follows the latest
// movement once the one that gave it is moved back; other corrections only
// raise it. Link 2 is corrected, link 1 stays.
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
    Empty(kSerialNumberFile);
    Empty(kSerialDetailFile);
    // The serial starts with the later of the two dates, as it would after both additions had been
    // applied.
    Insert(kSerialNumberFile, Serial("S1", 'Y', std::max(c.other, c.stored)));
    Put({{"S1", 'A', c.other, 1}, {"S1", 'A', c.stored, 2}});
    FileHandle serials = company::Opened(kSerialNumberFile);
    FileHandle moves = company::Opened(kSerialDetailFile);
    NxSetDefaults(moves.get(), kSerialMoveKeyLink, -1);
    SerialNumMove stored{};
    int32_t link = 2;
    ASSERT_EQ(NxRead(nx::kOpGetEqual, moves.get(), &link, &stored, sizeof stored), 0);
    SerialNumRec s = Serials().at(0);
    SerialNumMove corrected = stored;
    corrected.movement = c.letter;
    corrected.date = c.date;
    ASSERT_EQ(SerialMoveSave(serials.get(), moves.get(), &s, &corrected, &stored, nullptr), 0);
    // The letter is applied as a change and not replayed by date. In the last case the removal is
    // dated 20240101, before the addition of 20240105, and the serial still ends out of stock.
    EXPECT_EQ(Serials().at(0).inStock, c.wantStock);
    EXPECT_EQ(Serials().at(0).lastDate, c.wantDate);
    EXPECT_EQ(s.lastDate, c.wantDate) << "the caller's copy as written";
  }
}

TEST_F(SerialRoutines, AMovementAPeerChangedIsShownNotOverwritten) {
  Insert(kSerialNumberFile, Serial("S1", 'Y', 20240105));
  Put({{"S1", 'A', 20240105, 1}});
  FileHandle serials = company::Opened(kSerialNumberFile);
  FileHandle moves = company::Opened(kSerialDetailFile);
  SerialNumRec s = Serial("S1", 'Y', 20240105);
  SerialNumMove stored{};
  char key[kSerialKeySize];
  std::memcpy(key, &s, sizeof key);
  // Read before the peer runs, so that stored is out of date by the time of the save.
  ASSERT_EQ(NxRead(nx::kOpGetEqual, moves.get(), key, &stored, sizeof stored), 0);
  const std::string path = FilePath(kSerialDetailFile);
  Peer peer([path](Peer&) {
    FileHandle h;
    PEER_CHECK(h.OpenPath(path.c_str()) == 0);
    SerialNumMove m = Move({"S1", 0, 0, 0});
    PEER_CHECK(NxRead(nx::kOpGetEqual, h.get(), &m, &m, sizeof m) == 0);
    std::snprintf(m.docNumber, sizeof m.docNumber, "PEER");
    PEER_CHECK(NxWrite(nx::kOpUpdate, h.get(), nullptr, &m, sizeof m) == 0);
    return 0;
  });
  // The peer must have finished its update before the save, or there would be no difference to
  // detect.
  ASSERT_EQ(peer.Join(), 0);
  SerialNumMove mine = stored;
  std::snprintf(mine.docNumber, sizeof mine.docNumber, "MINE");
  EXPECT_EQ(SerialMoveSave(serials.get(), moves.get(), &s, &mine, &stored, nullptr), nx::kConflict);
  // On a conflict the caller's record is replaced by the one on file, so the typed number is gone
  // from it and the screen can show the peer's.
  EXPECT_STREQ(mine.docNumber, "PEER");
  EXPECT_STREQ(Moves().at(0).docNumber, "PEER");
  EXPECT_TRUE(ReportedOn(nx::kConflict, "ZORSNDT"));
}

}  // namespace serialroutinestest
