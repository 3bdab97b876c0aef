#include "options.h"

#include <getopt.h>

#include <array>

#include "escape.h"

namespace zembra::cli {
namespace {
constexpr std::string_view kWidths = "16, bf16, 32, 64 or 80";

ParsedCommandLine usage_error(std::string message) {
  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::usage_error;
  parsed.error = std::move(message);
  return parsed;
}

// A text of the user's inside single quotes, escaped.
std::string quoted(std::string_view text) {
  std::string out(1, '\'');
  out += Escaped(text);
  out += '\'';
  return out;
}

std::optional<FloatFormat> width_from(std::string_view value) {
  for (const FloatFormat f : {FloatFormat::bits16, FloatFormat::bf16, FloatFormat::bits32,
                              FloatFormat::bits64, FloatFormat::bits80}) {
    if (value == FormatName(f)) return f;
  }
  return std::nullopt;
}

std::optional<FieldSource> source_from(std::string_view name) {
  for (const FieldSource s : {FieldSource::decimal, FieldSource::hex, FieldSource::memory}) {
    if (name == SourceName(s)) return s;
  }
  return std::nullopt;
}

// The short options, each a letter; an argument that starts with "-" and
// one of them is an option, any other argument that starts with a single
// "-" is a text (a negative number, a lone "-"). The leading "-" makes
// getopt_long hand over the other arguments in order instead of moving them.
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

// The long options that `name` ("--wid", without any "=value") may mean:
// the one it spells out, else every one it is a prefix of.
std::vector<const option*> long_options_named(std::string_view name) {
  std::vector<const option*> found;
  name.remove_prefix(2);
  for (const option& opt : kLongOptions) {
    if (opt.name == nullptr) break;
    const std::string_view full = opt.name;
    if (full == name) return {&opt};
    if (full.starts_with(name)) found.push_back(&opt);
  }
  return found;
}

// Why getopt_long refused the option in `arg`: unknown, ambiguous, a value
// missing or one too many.
ParsedCommandLine option_error(const std::string& arg, int code, int letter) {
  if (!arg.starts_with("--")) {
    if (code == ':') {
      return usage_error("option '-" + std::string(1, static_cast<char>(letter)) +
                         "' needs a value: " + std::string(kWidths));
    }
    return usage_error("unknown option " + quoted(std::string("-") + static_cast<char>(letter)));
  }
  const std::size_t equals = arg.find('=');
  const std::string name = arg.substr(0, equals);
  const std::vector<const option*> meant = long_options_named(name);
  if (meant.size() > 1) {
    std::string names;
    for (std::size_t i = 0; i < meant.size(); ++i) {
      names += i == 0 ? "" : i + 1 == meant.size() ? " or " : ", ";
      names += "--" + std::string(meant[i]->name);
    }
    return usage_error("option " + quoted(name) + " is ambiguous: " + names);
  }
  if (meant.size() == 1) {
    const std::string full = "--" + std::string(meant[0]->name);
    // The BSD getopt_long (MinGW-w64's) also answers ':' for a value given
    // to an option that takes none: told apart by the "=".
    if (meant[0]->has_arg == no_argument && equals != std::string::npos) {
      return usage_error("option '" + full + "' takes no value");
    }
    if (code == ':')
      return usage_error("option '" + full + "' needs a value: " + std::string(kWidths));
  }
  return usage_error("unknown option " + quoted(name));
}

bool looks_numeric(std::string_view arg) {
  return arg.size() >= 2 && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}
}  // namespace

std::string_view SourceName(FieldSource source) noexcept {
  switch (source) {
    case FieldSource::decimal:
      return "decimal";
    case FieldSource::hex:
      return "hex";
    case FieldSource::memory:
      return "memory";
  }
  return "";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  // getopt_long works on argv and would read "-1.5" as the options -1, -.
  // and -5. Such texts are handed to it as empty placeholder strings, which
  // it passes over as plain arguments; each argv entry is told back to its
  // argument by its address (getopt_long hands out the argv pointers
  // themselves), so no byte of any argument is ever taken for a marker.
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.emplace_back("zembra-cli");
  bool ended = false;
  for (const std::string_view arg : args) {
    const bool option_like =
        !ended && arg.size() >= 2 && arg[0] == '-' &&
        (arg[1] == '-' || kShortLetters.find(arg[1]) != std::string_view::npos);
    if (!ended && arg == "--") {
      ended = true;
      storage.emplace_back(arg);
    } else if (arg.starts_with('-') && !option_like) {
      storage.emplace_back();
    } else {
      storage.emplace_back(arg);
    }
  }
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  // The argument that `s` (an argv entry, or a value inside one) stands for.
  const auto original = [&](const char* s) -> std::string {
    if (s == nullptr) return {};
    for (std::size_t k = 1; k < storage.size(); ++k) {
      if (argv[k] == s) return std::string(args[k - 1]);
    }
    return s;
  };

  ParsedCommandLine parsed;
  parsed.action = ParsedCommandLine::Action::convert;
  Options& o = parsed.options;
  bool have_source = false;
  const auto positional = [&](std::string text,
                              bool after_end) -> std::optional<ParsedCommandLine> {
    if (!have_source) {
      const auto source = source_from(text);
      if (!source) {
        // Before the command, "-x" can only have been meant as an option.
        if (!after_end && text.starts_with('-') && text.size() >= 2 && !looks_numeric(text)) {
          return usage_error("unknown option " + quoted(text));
        }
        return usage_error("unknown command " + quoted(text));
      }
      o.source = *source;
      have_source = true;
    } else if (!o.text) {
      o.text = std::move(text);
    } else {
      return usage_error("too many arguments: give one text (quote a text that holds blanks)");
    }
    return std::nullopt;
  };

  const int argc = static_cast<int>(argv.size() - 1);
  opterr = 0;
  optind = 0;  // start afresh: the tests parse many command lines in one process
  for (;;) {
    // In this mode getopt_long moves nothing, so the option comes from the
    // argument at optind (or, inside a cluster such as -sj, stays there).
    const auto at = static_cast<std::size_t>(optind == 0 ? 1 : optind);
    const int code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions.data(), nullptr);
    if (code == -1) break;
    std::optional<ParsedCommandLine> failed;
    switch (code) {
      case 1:
        failed = positional(original(optarg), false);
        break;
      case 'w': {
        const std::string value = original(optarg);
        const auto width = width_from(value);
        if (!width)
          return usage_error("invalid width " + quoted(value) + ": use " + std::string(kWidths));
        o.width = *width;
        break;
      }
      case 's':
        o.spaced = true;
        break;
      case 'j':
        o.json = true;
        break;
      case kExplain:
        o.explain = true;
        break;
      case kStrict:
        o.strict = true;
        break;
      case kLocaleSeparator:
        o.locale_separator = true;
        break;
      case 'h':
        parsed.action = ParsedCommandLine::Action::help;
        return parsed;
      case 'V':
        parsed.action = ParsedCommandLine::Action::version;
        return parsed;
      default:  // '?' or ':'
        return option_error(at < storage.size() ? original(argv[at]) : std::string(), code, optopt);
    }
    if (failed) return *failed;
  }
  // After "--": the rest are texts.
  for (int i = optind; i < argc; ++i) {
    if (auto failed = positional(original(argv[static_cast<std::size_t>(i)]), true)) {
      return *failed;
    }
  }
  if (!have_source) return usage_error("missing command: decimal, hex or memory");
  if (o.explain && !o.text && !o.json) {
    return usage_error(
        "option '--explain' needs a TEXT, or --json for standard input: a batch line keeps its "
        "three fields");
  }
  return parsed;
}

}  // namespace zembra::cli
