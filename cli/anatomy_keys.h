// The anatomy's keys in one table: the text lines of --explain, the JSON
// objects and --help all take their names and order from it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "anatomy.h"
#include "output.h"

namespace zembra::cli {

struct AnatomyKey {
  std::string_view name;
  // The value as text; none where the anatomy has none (at 80 bits no
  // integers, for a NaN no neighbours, ...).
  std::optional<std::string> (*value)(const Anatomy&, FloatFormat);
  // JSON writes the value as a bare number (else as a string).
  bool json_number;
};

extern const std::array<AnatomyKey, 13> kAnatomyKeys;

// The anatomy as labelled lines, "name: value", "none" for what is absent.
void WriteAnatomyLines(OutputBuffer& out, const Anatomy& anatomy, FloatFormat format);

// The anatomy's keys, each preceded by a comma; absent values are null.
void WriteAnatomyJson(OutputBuffer& out, const Anatomy& anatomy, FloatFormat format);

}  // namespace zembra::cli
