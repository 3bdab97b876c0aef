// Any byte stream through batch mode: as many output lines as input lines,
// each of three tab-separated fields of UTF-8 without controls, and each the line
// that the one-text conversion of its input line gives, escaped. The first
// input byte picks the field, the width, the spacing, the decimal separator,
// the size of the pieces the stream arrives in and how long a decimal line
// is held before it streams.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch.h"
#include "escape.h"
#include "field_model.h"
#include "fuzz_check.h"
#include "utf8.h"

using namespace zembra;
using namespace zembra::cli;

namespace {

// What the batch converter writes for `input`, fed in pieces of `piece` bytes.
std::string run_batch(const Options& options, char separator, std::size_t hold_limit,
                      std::string input, std::size_t piece) {
  // One in-memory file for all runs, emptied before each.
  static const int fd = memfd_create("batch_fuzz", 0);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0);
  {
    OutputBuffer out(fd);
    BatchConverter converter(options, separator, out, hold_limit);
    for (std::size_t at = 0; at < input.size(); at += piece) {
      converter.Feed(input.data() + at, std::min(piece, input.size() - at));
    }
    converter.Finish();
    out.Flush();
    FUZZ_CHECK(out.error() == 0);
  }
  std::string output(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  FUZZ_CHECK(pread(fd, output.data(), output.size(), 0) == static_cast<ssize_t>(output.size()));
  return output;
}

// The lines of batch input: a LF ends a line and a CR just before it is
// dropped; a CR at the very end ends the last line as a CRLF would; a last
// line without either is a line too.
template <typename Line>
void for_each_line(std::string_view input, Line line) {
  const bool last_cr = input.ends_with('\r');
  if (last_cr) input.remove_suffix(1);
  while (!input.empty() || last_cr) {
    const std::size_t feed = input.find('\n');
    const bool ends = feed != std::string_view::npos;
    std::string_view text = input.substr(0, ends ? feed : input.size());
    if (ends && text.ends_with('\r')) text.remove_suffix(1);
    line(text);
    if (!ends) break;
    input.remove_prefix(feed + 1);
    if (input.empty() && !last_cr) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned pick = data[0];
  Options options;
  options.source = pick % 3 == 0   ? FieldSource::decimal
                   : pick % 3 == 1 ? FieldSource::hex
                                   : FieldSource::memory;
  options.width = (pick & 4u) != 0 ? FloatFormat::bits64 : FloatFormat::bits32;
  options.spaced = (pick & 8u) != 0;
  constexpr std::size_t kPieces[] = {1, 3, 64, 1 << 20};
  const std::size_t piece = kPieces[(pick >> 4) & 3u];
  const std::size_t hold_limit = (pick & 64u) != 0 ? 4 : BatchConverter::kDefaultHoldLimit;
  const char separator = (pick & 128u) != 0 ? ',' : '.';
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string output = run_batch(options, separator, hold_limit, std::string(input), piece);

  // Three fields a line, of well-formed UTF-8 without a control character.
  std::size_t tabs = 0;
  Utf8Decoder decoder;
  for (const char c : output) {
    const auto byte = static_cast<unsigned char>(c);
    const Utf8Decoder::Step step = decoder.Feed(byte);
    FUZZ_CHECK(step != Utf8Decoder::Step::broken && step != Utf8Decoder::Step::invalid);
    if (step == Utf8Decoder::Step::complete) FUZZ_CHECK(!IsC1Control(decoder.code_point()));
    if (step != Utf8Decoder::Step::ascii) continue;
    if (c == '\n') {
      FUZZ_CHECK(tabs == 2);
      tabs = 0;
    } else if (c == '\t') {
      ++tabs;
    } else {
      FUZZ_CHECK(byte >= 0x20 && byte < 0x7F);
    }
  }
  FUZZ_CHECK(!decoder.End());
  FUZZ_CHECK(output.empty() || output.back() == '\n');

  // Line for line what the one-text conversion gives.
  std::string expected;
  for_each_line(input, [&](std::string_view line) {
    const FieldTexts fields =
        ConvertFieldText(options.source, line, options.width, options.spaced, separator);
    expected +=
        Escaped(fields.decimal) + '\t' + Escaped(fields.hex) + '\t' + Escaped(fields.memory) + '\n';
  });
  FUZZ_CHECK(output == expected);
  return 0;
}
