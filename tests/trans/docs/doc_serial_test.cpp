// The movement, source letter and row count of the serial-number list.
#include <gtest/gtest.h>

#include "docs/doc_serial.h"

namespace docserialtest {

// For document kinds 2 and 5 a quantity of zero or more gives 'A' and a negative one 'R'; kinds 3
// and 4 answer the other way round, so quantity 0 gives 'A' for kind 2 but 'R' for kind 3. The
// inventory kinds fix the letter whatever the sign: '1' at -4 is still 'A' and '5' at 4 is 'R'. A
// kind that moves no serials gives 0, yet still has a source letter.
TEST(SerialLetters, MovementBySourceKindAndQuantity) {
  const struct {
    // The kind is a number for documents but a character code for inventory, so it has meaning
    // only together with the source.
    int source, kind;
    double qty;
    char move, letter;
  } cases[] = {
      {kSerialSourceDocument, 2, 0, 'A', 'P'},    {kSerialSourceDocument, 2, -1, 'R', 'P'},
      {kSerialSourceDocument, 5, 3, 'A', 'B'},    {kSerialSourceDocument, 5, -3, 'R', 'B'},
      {kSerialSourceDocument, 3, 0, 'R', 'P'},    {kSerialSourceDocument, 3, -2, 'A', 'P'},
      {kSerialSourceDocument, 4, 1, 'R', 'B'},    {kSerialSourceDocument, 4, -1, 'A', 'B'},
      {kSerialSourceDocument, 1, 5, 0, 'P'},      {kSerialSourceDocument, 7, 5, 0, 'B'},
      {kSerialSourceDocument, 18, 5, 0, 'B'},     {kSerialSourceInventory, '1', -4, 'A', 'I'},
      {kSerialSourceInventory, '2', 4, 'A', 'I'}, {kSerialSourceInventory, '5', 4, 'R', 'O'},
      {kSerialSourceInventory, '6', -4, 'R', 'O'}, {kSerialSourceInventory, '7', 1, 0, 'O'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SerialMoveLetter(c.source, c.kind, c.qty), c.move) << c.source << " " << c.kind << " " << c.qty;
    EXPECT_EQ(SerialSourceLetter(c.source, c.kind), c.letter) << c.source << " " << c.kind;
  }
}

// The sign is dropped, the fraction cut off and the result held between 2 and 10: 3.9 gives 3, -25
// gives 10 and 0 gives 2.
TEST(SerialLetters, RowsFollowTheQuantityFromTwoToTen) {
  const struct {
    double qty;
    int rows;
  } cases[] = {{0, 2}, {-5, 5}, {1, 2}, {3.9, 3}, {10, 10}, {25, 10}, {-25, 10}};
  for (const auto& c : cases) EXPECT_EQ(SerialListRows(c.qty), c.rows) << c.qty;
}

}  // namespace docserialtest

namespace docserialtest {

// The status mirrors the movement at a positive quantity: 'A' looks up 'N', 'R' looks up 'Y' and
// no movement looks up 'L'. No quantity is passed, so a negative one cannot turn the lookup round.
TEST(SerialLetters, TheLookupOffersNumbersOutOfStockForIncomingMovements) {
  const struct {
    int source, kind;
    char status;
  } cases[] = {
      {kSerialSourceDocument, 2, 'N'},    {kSerialSourceDocument, 5, 'N'},    {kSerialSourceDocument, 3, 'Y'},
      {kSerialSourceDocument, 4, 'Y'},    {kSerialSourceDocument, 1, 'L'},    {kSerialSourceInventory, '1', 'N'},
      {kSerialSourceInventory, '2', 'N'}, {kSerialSourceInventory, '5', 'Y'}, {kSerialSourceInventory, '6', 'Y'},
      {kSerialSourceInventory, '7', 'L'},
  };
  for (const auto& c : cases) EXPECT_EQ(SerialLookupStatus(c.source, c.kind), c.status) << c.source << " " << c.kind;
}

}  // namespace docserialtest
