// Any text through the reversed paste, and its result back to memory order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "memory_order.h"

using namespace zembra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string packed;
  for (const char c : text) {
    if (c != ' ') packed.push_back(c);
  }
  for (const auto width : {TPatternWidth::pw32, TPatternWidth::pw64}) {
    const std::string hex = MemoryOrderToHex(text, width);
    if (packed.size() != static_cast<std::size_t>(DigitCount(width))) {
      FUZZ_CHECK(hex == text);  // pasted unchanged, blanks and all
      continue;
    }
    FUZZ_CHECK(hex.size() == packed.size());
    // The pair permutation is its own inverse: back to memory order gives
    // the pasted text without its blanks, and the spaced form has the
    // blanks in their places.
    FUZZ_CHECK(HexToMemoryOrder(hex, width, false) == packed);
    const std::string spaced = HexToMemoryOrder(hex, width, true);
    FUZZ_CHECK(spaced.size() == static_cast<std::size_t>(MemoryOrderLength(width, true)));
    for (std::size_t i = 2; i < spaced.size(); i += 3) FUZZ_CHECK(spaced[i] == ' ');
    FUZZ_CHECK(MemoryOrderToHex(spaced, width) == hex);
  }
  return 0;
}
