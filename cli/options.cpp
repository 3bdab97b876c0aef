#include "options.h"

namespace zembra::cli {
namespace {
ParsedCommandLine usage_error(std::string message) {
  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::usage_error;
  parsed.error = std::move(message);
  return parsed;
}

std::optional<TPatternWidth> width_from(std::string_view value) {
  if (value == "32") return TPatternWidth::pw32;
  if (value == "64") return TPatternWidth::pw64;
  return std::nullopt;
}

std::optional<Source> source_from(std::string_view name) {
  if (name == "decimal") return Source::decimal;
  if (name == "hex") return Source::hex;
  if (name == "memory") return Source::memory;
  return std::nullopt;
}
}  // namespace

std::string_view SourceName(Source source) noexcept {
  switch (source) {
    case Source::decimal: return "decimal";
    case Source::hex: return "hex";
    case Source::memory: return "memory";
  }
  return "";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::convert;
  bool have_source = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!options_ended && arg.size() > 2 && arg.substr(0, 2) == "--") {
      if (arg == "--help") {
        parsed.action = ParsedCommandLine::Action::help;
        return parsed;
      }
      if (arg == "--version") {
        parsed.action = ParsedCommandLine::Action::version;
        return parsed;
      }
      if (arg == "--spaces") {
        parsed.options.spaced = true;
        continue;
      }
      if (arg == "--width" || arg.substr(0, 8) == "--width=") {
        std::string_view value;
        if (arg == "--width") {
          if (i + 1 == args.size()) return usage_error("option '--width' needs a value, 32 or 64");
          value = args[++i];
        } else {
          value = arg.substr(8);
        }
        const auto width = width_from(value);
        if (!width) {
          return usage_error("invalid width '" + std::string(value) + "': use 32 or 64");
        }
        parsed.options.width = *width;
        continue;
      }
      return usage_error("unknown option '" + std::string(arg) + "'");
    }
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    if (!have_source) {
      const auto source = source_from(arg);
      if (!source) return usage_error("unknown command '" + std::string(arg) + "'");
      parsed.options.source = *source;
      have_source = true;
    } else if (!parsed.options.text) {
      parsed.options.text = std::string(arg);
    } else {
      return usage_error("too many arguments: give one text (quote a text that holds blanks)");
    }
  }
  if (!have_source) return usage_error("missing command: decimal, hex or memory");
  return parsed;
}

}  // namespace zembra::cli
