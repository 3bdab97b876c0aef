/*
 * Checks the conversion between a pattern's hexadecimal text and its bytes in memory order, lowest
 * byte first. One table serves both directions: its hex column is the input of the first and the
 * expected result of the second, with and without spaces. The remaining tests cover pasted text,
 * which is reversed only when its length without blanks fits the width and otherwise comes back as
 * it was.
 */
#include "memory_order.h"

#include <gtest/gtest.h>

#include <string>

namespace zembra {
namespace {

constexpr auto pw32 = TPatternWidth::pw32;
constexpr auto pw64 = TPatternWidth::pw64;

// The spaced form puts one blank between pairs and none at the end, so pw32 takes 8 + 3 = 11
// characters and pw64 takes 16 + 7 = 23.
struct OrderCase {
  TPatternWidth width;
  const char* hex;
  const char* spaced;
  const char* unspaced;
};

constexpr OrderCase kOrderCases[] = {
    {pw32, "3F800000", "00 00 80 3F", "0000803F"},
    {pw32, "12345678", "78 56 34 12", "78563412"},
    {pw32, "ABCDEF01", "01 EF CD AB", "01EFCDAB"},
    {pw32, "80000000", "00 00 00 80", "00000080"},
    {pw32, "00000000", "00 00 00 00", "00000000"},
    {pw64, "3FF0000000000000", "00 00 00 00 00 00 F0 3F", "000000000000F03F"},
    {pw64, "400921F9F01B866E", "6E 86 1B F0 F9 21 09 40", "6E861BF0F9210940"},
    {pw64, "0123456789ABCDEF", "EF CD AB 89 67 45 23 01", "EFCDAB8967452301"},
    {pw64, "0000000000000000", "00 00 00 00 00 00 00 00", "0000000000000000"},
};

TEST(HexToMemoryOrder, ReversesWholePairs) {
  for (const auto& c : kOrderCases) {
    EXPECT_EQ(HexToMemoryOrder(c.hex, c.width, true), c.spaced) << c.hex;
    EXPECT_EQ(HexToMemoryOrder(c.hex, c.width, false), c.unspaced) << c.hex;
    // Ties the length function to the text really produced, so the two cannot drift apart.
    EXPECT_EQ(HexToMemoryOrder(c.hex, c.width, true).size(),
              static_cast<std::size_t>(MemoryOrderLength(c.width, true)));
  }
}

TEST(HexToMemoryOrder, CopiesCharactersUnchecked) {
  // The caller guarantees the length only; case and content pass through.
  EXPECT_EQ(HexToMemoryOrder("3f80000a", pw32, false), "0a00803f");
}

TEST(MemoryOrderToHex, UndoesHexToMemoryOrderWithOrWithoutSpaces) {
  for (const auto& c : kOrderCases) {
    EXPECT_EQ(MemoryOrderToHex(c.spaced, c.width), c.hex) << c.spaced;
    EXPECT_EQ(MemoryOrderToHex(c.unspaced, c.width), c.hex) << c.unspaced;
  }
}

struct PasteCase {
  TPatternWidth width;
  std::string clipboard;
  std::string result;
};

TEST(MemoryOrderToHex, PastesAnyOtherTextUnchanged) {
  // Blanks are dropped wherever they stand, even inside a pair, before the length is compared.
  // Tabs and line ends are not blanks: "00 00 80 3F\r\n" counts ten characters, not eight, and
  // stays whole. Eight blanks alone count as zero characters.
  const PasteCase cases[] = {
      {pw32, "0 0 0 0 8 0 3 F ", "3F800000"},
      {pw32, "00 00 80 3f", "3f800000"},  // the field, not the transform, upper-cases
      {pw32, "ABCDEFGH", "GHEFCDAB"},     // reversed even though not hexadecimal
      {pw32, "   0000803F   ", "3F800000"},
      {pw32, "00 00 80 3F\r\n", "00 00 80 3F\r\n"},
      {pw32, "00\t00\t80\t3F", "00\t00\t80\t3F"},
      {pw32, "00 00 00 00 00 00 F0 3F", "00 00 00 00 00 00 F0 3F"},
      {pw32, "0000803", "0000803"},
      {pw32, "", ""},
      {pw32, "        ", "        "},
      {pw64, "0000803F", "0000803F"},
      {pw64, "6E 86 1B F0 F9 21 09 40", "400921F9F01B866E"},
      // A full-width space is not a blank: it stays and counts toward the length.
      {pw32,
       "00\xE3\x80\x80"
       "0080",
       "00\xE3\x80\x80"
       "0080"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MemoryOrderToHex(c.clipboard, c.width), c.result) << c.clipboard;
  }
}

TEST(MemoryOrderToHex, HandlesAWholeMemoryDump) {
  std::string dump;
  // Each round adds eight digits, so the dump far exceeds the sixteen that pw64 needs. It must
  // come back with its blanks intact, the trailing one included.
  for (int i = 0; i < (1 << 20); ++i) dump += "DE AD BE EF ";
  EXPECT_EQ(MemoryOrderToHex(dump, pw64), dump);
  // Blanks around the pattern do not count, however many there are.
  const std::string padded = std::string(1 << 22, ' ') + "6E861BF0F9210940" + std::string(7, ' ');
  EXPECT_EQ(MemoryOrderToHex(padded, pw64), "400921F9F01B866E");
}

}  // namespace
}  // namespace zembra
