// JSON Lines: one object per text. A text up to the hold limit is held and
// answered whole; a longer one streams (long_text.h): its "input" is written
// as it comes, and the entered field's text is read back from the scratch
// file at the end.
#include "batch.h"

namespace zembra::cli {

JsonLine::JsonLine(const Options& options, char decimal_separator, OutputBuffer& out,
                   std::size_t hold_limit)
    : options_(options), out_(out), text_(options, decimal_separator, hold_limit, this) {}

void JsonLine::Begin() {
  out_.Write("{\"input\":");
  input_writer_.Begin();
}

void JsonLine::Piece(std::string_view piece) {
  input_writer_.Feed(piece);
}

std::optional<bool> JsonLine::Finish() {
  const LongText::Outcome outcome = text_.Finish();
  if (!failure().empty()) return std::nullopt;
  if (text_.streamed()) {
    input_writer_.End();
  } else {
    out_.Write("{\"input\":");
    WriteJsonString(out_, text_.held());
  }
  const auto field = [&](std::string_view name, std::string_view text, bool entered) {
    out_.Write(",\"");
    out_.Write(name);
    out_.Write("\":");
    if (!entered) return WriteJsonString(out_, text, true);
    JsonStringWriter writer(out_, true);
    writer.Begin();
    text_.WriteEntered(writer);
    writer.End();
  };
  const FollowingTexts& f = outcome.following;
  field("decimal", f.decimal(), outcome.entered_in_decimal);
  field("hex", f.hex(), outcome.entered_in_hex);
  field("memory", f.memory(), false);
  if (!failure().empty()) return std::nullopt;
  WriteJsonResult(out_, f.ok(), f.pattern(), options_.width, outcome.message);
  return f.ok();
}

void BatchConverter::json_piece(const char* data, std::size_t size, bool ends_line) {
  json_.Feed({data, size});
  if (!ends_line) return;
  const std::optional<bool> ok = json_.Finish();
  if (ok) note(*ok);
  json_.Reset();
}

}  // namespace zembra::cli
