/*
 * Renders an Anatomy as text by walking one table whose entries pair a key with a captureless
 * lambda that returns the value or nothing. Both writers call the same lambdas in table order, so
 * an added entry shows up in both outputs; they differ only in how they escape a value and mark an
 * absent one. The array's size is also fixed in the header's declaration, so the two must change
 * together.
 */
#include "anatomy_keys.h"

#include "escape.h"
#include "hex_text.h"
#include "json_text.h"

namespace zembra::cli {
namespace {

// An absent pattern stays absent, so the writers, not this helper, choose how to show it.
std::optional<std::string> pattern_text(const std::optional<WidePattern>& p, FloatFormat format) {
  if (!p) return std::nullopt;
  return FormatWideHex(*p, format);
}

// Serves the unbiased exponent as well as both integers; std::to_string gives plain decimal digits
// with a leading minus for negatives.
template <typename T>
std::optional<std::string> number_text(const std::optional<T>& n) {
  if (!n) return std::nullopt;
  return std::to_string(*n);
}

}  // namespace

// int and uint go to JSON as strings: a reader that keeps JSON numbers as
// doubles would round a 64-bit pattern's integers.
const std::array<AnatomyKey, 13> kAnatomyKeys{{
    {"sign",
     [](const Anatomy& a, FloatFormat) -> std::optional<std::string> { return a.sign ? "1" : "0"; },
     true},
    {"exponent",
     [](const Anatomy& a, FloatFormat) -> std::optional<std::string> {
       return std::to_string(a.exponent_field);
     },
     true},
    {"exponent_unbiased",
     [](const Anatomy& a, FloatFormat) { return number_text(a.exponent_unbiased); }, true},
    {"fraction",
     [](const Anatomy& a, FloatFormat) -> std::optional<std::string> { return a.fraction; }, false},
    {"class",
     [](const Anatomy& a, FloatFormat) -> std::optional<std::string> {
       return std::string(ClassName(a.value_class));
     },
     false},
    {"payload", [](const Anatomy& a, FloatFormat) { return a.payload; }, false},
    {"exact", [](const Anatomy& a, FloatFormat) -> std::optional<std::string> { return a.exact; },
     false},
    {"shortest", [](const Anatomy& a, FloatFormat) { return a.shortest; }, false},
    {"roundtrip", [](const Anatomy& a, FloatFormat) { return a.roundtrip; }, false},
    {"next_up", [](const Anatomy& a, FloatFormat f) { return pattern_text(a.next_up, f); }, false},
    {"next_down", [](const Anatomy& a, FloatFormat f) { return pattern_text(a.next_down, f); },
     false},
    {"int", [](const Anatomy& a, FloatFormat) { return number_text(a.as_int); }, false},
    {"uint", [](const Anatomy& a, FloatFormat) { return number_text(a.as_uint); }, false},
}};

void WriteAnatomyLines(OutputBuffer& out, const Anatomy& anatomy, FloatFormat format) {
  for (const AnatomyKey& key : kAnatomyKeys) {
    out.Write(key.name);
    out.Write(": ");
    const std::optional<std::string> value = key.value(anatomy, format);
    if (value) {
      WriteEscaped(out, *value);
    } else {
      out.Write("none");
    }
    out.Put('\n');
  }
}

// Writes no braces: the caller must have opened the object and written a member already, since
// even the first key starts with a comma, as in ,"sign":1 for a negative value.
void WriteAnatomyJson(OutputBuffer& out, const Anatomy& anatomy, FloatFormat format) {
  for (const AnatomyKey& key : kAnatomyKeys) {
    out.Write(",\"");
    out.Write(key.name);
    out.Write("\":");
    const std::optional<std::string> value = key.value(anatomy, format);
    // Tested before json_number, because a numeric key such as exponent_unbiased can be absent too
    // and must not be dereferenced.
    if (!value) {
      out.Write("null");
    } else if (key.json_number) {
      // Needs no quoting or escaping: the entries that set the flag yield only digits, with at
      // most a leading minus.
      out.Write(*value);
    } else {
      WriteJsonString(out, *value);
    }
  }
}

}  // namespace zembra::cli
