// Any byte stream through batch mode's JSON Lines, with a hold limit so small
// that nearly every line streams through its scratch file, against the same
// stream held line by line in memory: the two must be the same bytes. Each
// input line gives one object on one line, and the output is well-formed
// UTF-8 with no control character but the line feeds. The first input byte
// picks the field, the width, the spacing, the decimal separator and the size
// of the pieces the stream arrives in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch.h"
#include "fuzz_check.h"
#include "utf8.h"

using namespace zembra;
using namespace zembra::cli;

namespace {

std::string run_json(const Options& options, char separator, std::size_t hold_limit,
                     std::string input, std::size_t piece) {
  std::string output;
  {
    OutputBuffer out(output);
    BatchConverter converter(options, separator, out, hold_limit);
    for (std::size_t at = 0; at < input.size(); at += piece) {
      converter.Feed(input.data() + at, std::min(piece, input.size() - at));
    }
    converter.Finish();
    FUZZ_CHECK(converter.failure().empty());
  }
  return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned pick = data[0];
  Options options;
  options.json = true;
  options.source = pick % 3 == 0   ? FieldSource::decimal
                   : pick % 3 == 1 ? FieldSource::hex
                                   : FieldSource::memory;
  constexpr FloatFormat kWidths[] = {FloatFormat::bits32, FloatFormat::bits64, FloatFormat::bits16,
                                     FloatFormat::bits80};
  options.width = kWidths[(pick >> 2) & 3u];
  options.spaced = (pick & 16u) != 0;
  constexpr std::size_t kPieces[] = {1, 5, 64, 1 << 20};
  const std::size_t piece = kPieces[(pick >> 5) & 3u];
  const char separator = (pick & 128u) != 0 ? ',' : '.';
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string streamed = run_json(options, separator, 4, input, piece);
  const std::string held = run_json(options, separator, std::size_t{1} << 30, input, piece);
  FUZZ_CHECK(streamed == held);

  // One object a line, as many lines as the input has (a CR at the very end
  // ends the last line as a line feed would).
  std::string_view lines = input;
  if (lines.ends_with('\r')) lines.remove_suffix(1);
  std::size_t expected = 0;
  for (const char c : lines) expected += c == '\n';
  if (!lines.empty() && lines.back() != '\n') {
    ++expected;
  } else if (input.ends_with('\r')) {
    ++expected;  // an empty last line, ended by the CR
  }
  std::size_t objects = 0;
  bool line_start = true;
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < streamed.size(); ++i) {
    const auto c = static_cast<unsigned char>(streamed[i]);
    if (line_start) FUZZ_CHECK(std::string_view(streamed).substr(i).starts_with("{\"input\":\""));
    line_start = c == '\n';
    if (c == '\n') {
      FUZZ_CHECK(streamed[i - 1] == '}');
      ++objects;
    }
    const Utf8Decoder::Step step = decoder.Feed(c);
    FUZZ_CHECK(step != Utf8Decoder::Step::broken && step != Utf8Decoder::Step::invalid);
    if (step == Utf8Decoder::Step::ascii) FUZZ_CHECK((c >= 0x20 && c < 0x7F) || c == '\n');
    if (step == Utf8Decoder::Step::complete) FUZZ_CHECK(!IsC1Control(decoder.code_point()));
  }
  FUZZ_CHECK(!decoder.End());
  FUZZ_CHECK(objects == expected);
  return 0;
}
