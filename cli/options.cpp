#include "options.h"

#include <getopt.h>

#include <array>

namespace zembra::cli {
namespace {
constexpr std::string_view kWidths = "16, bf16, 32, 64 or 80";

ParsedCommandLine usage_error(std::string message) {
  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::usage_error;
  parsed.error = std::move(message);
  return parsed;
}

std::optional<FloatFormat> width_from(std::string_view value) {
  for (const FloatFormat f : {FloatFormat::bits16, FloatFormat::bf16, FloatFormat::bits32,
                              FloatFormat::bits64, FloatFormat::bits80}) {
    if (value == FormatName(f)) return f;
  }
  return std::nullopt;
}

std::optional<Source> source_from(std::string_view name) {
  if (name == "decimal") return Source::decimal;
  if (name == "hex") return Source::hex;
  if (name == "memory") return Source::memory;
  return std::nullopt;
}

// The short options, each a letter; an argument that starts with "-" and
// one of them is an option, any other argument that starts with a single
// "-" is a text (a negative number, a lone "-").
constexpr char kShortOptions[] = "-:w:sjhV";
constexpr std::string_view kShortLetters = "wsjhV";

enum LongOnly : int { kExplain = 256, kStrict, kLocaleSeparator };

constexpr std::array<option, 9> kLongOptions{{
    {"width", required_argument, nullptr, 'w'},
    {"spaces", no_argument, nullptr, 's'},
    {"json", no_argument, nullptr, 'j'},
    {"explain", no_argument, nullptr, kExplain},
    {"strict", no_argument, nullptr, kStrict},
    {"locale-separator", no_argument, nullptr, kLocaleSeparator},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
}};

// How an option was written, for messages: "--json" or "-j".
std::string spelled(const std::string& arg, int code) {
  if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-') return arg.substr(0, arg.find('='));
  return std::string("-") + static_cast<char>(code);
}
}  // namespace

std::string_view SourceName(Source source) noexcept {
  switch (source) {
    case Source::decimal:
      return "decimal";
    case Source::hex:
      return "hex";
    case Source::memory:
      return "memory";
  }
  return "";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  // getopt_long works on argv; the texts that start with "-" but are no
  // option are handed to it as placeholders ("\x01" and their index), so
  // that it takes them for plain arguments, and turned back afterwards.
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.emplace_back("zembra-cli");
  bool ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool option_like =
        !ended && arg.size() >= 2 && arg[0] == '-' &&
        (arg[1] == '-' || kShortLetters.find(arg[1]) != std::string_view::npos);
    if (!ended && arg == "--") ended = true;
    if (arg.size() >= 1 && arg[0] == '-' && !option_like && !(arg == "--" && ended)) {
      storage.push_back("\x01" + std::to_string(i));
    } else {
      storage.emplace_back(arg);
    }
  }
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  const auto original = [&](const char* s) -> std::string {
    if (s != nullptr && s[0] == '\x01') return std::string(args[std::stoul(s + 1)]);
    return s == nullptr ? std::string() : std::string(s);
  };

  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::convert;
  Options& o = parsed.options;
  bool have_source = false;
  bool seen_json = false, seen_explain = false, seen_strict = false, seen_locale = false;
  const auto positional = [&](std::string text) -> std::optional<ParsedCommandLine> {
    if (!have_source) {
      const auto source = source_from(text);
      if (!source) return usage_error("unknown command '" + text + "'");
      o.source = *source;
      have_source = true;
    } else if (!o.text) {
      o.text = std::move(text);
    } else {
      return usage_error("too many arguments: give one text (quote a text that holds blanks)");
    }
    return std::nullopt;
  };
  const auto once = [&](bool& seen, const std::string& name) -> std::optional<ParsedCommandLine> {
    if (seen) return usage_error("option '" + name + "' is given twice");
    seen = true;
    return std::nullopt;
  };

  const int argc = static_cast<int>(argv.size() - 1);
  opterr = 0;
  optind = 0;  // start afresh: the tests parse many command lines in one process
  for (;;) {
    // In this mode getopt_long moves nothing, so the option comes from the
    // argument at optind (or, inside a cluster such as -sj, stays there).
    const auto at = static_cast<std::size_t>(optind == 0 ? 1 : optind);
    int index = -1;
    const int code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions.data(), &index);
    if (code == -1) break;
    const std::string from = at < storage.size() ? original(argv[at]) : std::string();
    const std::string name = from.substr(0, from.find('='));
    // Long options are spelled out in full: no abbreviations.
    if (index >= 0 && name != "--" + std::string(kLongOptions[std::size_t(index)].name)) {
      return usage_error("unknown option '" + name + "'");
    }
    std::optional<ParsedCommandLine> failed;
    switch (code) {
      case 1:
        failed = positional(original(optarg));
        break;
      case 'w': {
        const std::string value = original(optarg);
        const auto width = width_from(value);
        if (!width)
          return usage_error("invalid width '" + value + "': use " + std::string(kWidths));
        o.width = *width;  // the last one given counts
        break;
      }
      case 's':
        o.spaced = true;
        break;
      case 'j':
        failed = once(seen_json, spelled(from, 'j'));
        o.json = true;
        break;
      case kExplain:
        failed = once(seen_explain, "--explain");
        o.explain = true;
        break;
      case kStrict:
        failed = once(seen_strict, "--strict");
        o.strict = true;
        break;
      case kLocaleSeparator:
        failed = once(seen_locale, "--locale-separator");
        o.locale_separator = true;
        break;
      case 'h':
        parsed.action = ParsedCommandLine::Action::help;
        return parsed;
      case 'V':
        parsed.action = ParsedCommandLine::Action::version;
        return parsed;
      case ':':
        // The BSD getopt_long (MinGW-w64's) also answers ':' for a value
        // given to an option that takes none: that is told apart below.
        if (from.rfind("--", 0) != 0 || from.find('=') == std::string::npos) {
          return usage_error("option '" + spelled(from, optopt) +
                             "' needs a value: " + std::string(kWidths));
        }
        [[fallthrough]];
      default:  // '?': an unknown option, or a value given to one that takes none
        if (from.rfind("--", 0) != 0) {
          return usage_error(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
        }
        if (from.find('=') != std::string::npos) {
          for (const option& opt : kLongOptions) {
            if (opt.name != nullptr && opt.has_arg == no_argument &&
                name == "--" + std::string(opt.name)) {
              return usage_error("option '" + name + "' takes no value");
            }
          }
        }
        return usage_error("unknown option '" + name + "'");
    }
    if (failed) return *failed;
  }
  // After "--": the rest are texts.
  for (int i = optind; i < argc; ++i) {
    if (auto failed = positional(original(argv[static_cast<std::size_t>(i)]))) return *failed;
  }
  if (!have_source) return usage_error("missing command: decimal, hex or memory");
  return parsed;
}

}  // namespace zembra::cli
