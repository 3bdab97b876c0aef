// The options file: where it lies, loading, saving, and what a failed save leaves.
#include "settings_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "profile_text.h"
#include "settings_place.h"
#include "temporary_folder.h"
#include "utf16_text.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

namespace zembra {

void PrintTo(const TOptions& o, std::ostream* os) {
  *os << "{OnTop " << o.OnTop << ", SpaceSeparated " << o.SpaceSeparated << ", Width "
      << (o.Width == TPatternWidth::pw32 ? "pw32" : "pw64") << "}";
}

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

constexpr TOptions kDefaults{};
constexpr TOptions kAllOff{false, false, TPatternWidth::pw64};

const std::string kDefaultFile = "[Zembra]\nVersion=1.1b\n[OPTION]\nOPT_01=1\nOPT_02=0\nOPT_03=1\n";

class SettingsFile : public testing::Test {
 protected:
  fs::path path(const fs::path& name = "zembra.ini") const { return dir_.path() / name; }

  std::vector<std::string> entries() const { return dir_.entries(); }

  static std::string message_for(const fs::path& file) {
    return PathToUtf8(fs::absolute(file).make_preferred()) + " に書き込めません";
  }

  // Runs a save that must fail and checks the message it carries.
  static void expect_save_fails(const TOptions& options, const fs::path& file) {
    try {
      SaveOptions(options, file);
      ADD_FAILURE() << "the save did not fail";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), message_for(file));
      EXPECT_EQ(e.path(), fs::absolute(file).make_preferred());
    }
  }

  TemporaryFolder dir_;
};

#if !defined(_WIN32)
// Limits the size of any file this process writes, as a full disk would; root
// is held to it too. Writes past the limit fail with EFBIG instead of a signal.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};
#endif

// ---- Where the file lies ----

struct BesideCase {
  const char* name;
  fs::path program;
  fs::path settings;
};

class SettingsBeside : public testing::TestWithParam<BesideCase> {};

TEST_P(SettingsBeside, Program) {
  const fs::path folder = fs::path("opt") / "zembra";
  EXPECT_EQ(SettingsFileBeside(folder / GetParam().program), folder / GetParam().settings);
}

// The last four characters of the name go, whatever they are; a name of four
// characters or fewer keeps its settings in its own folder under its own name.
INSTANTIATE_TEST_SUITE_P(
    Names, SettingsBeside,
    testing::Values(BesideCase{"WindowProgram", "zembra-gui", "zembra.ini"},
                    BesideCase{"WindowsProgram", "zembra.exe", "zembra.ini"},
                    BesideCase{"AnyFourCharacters", "zembra.bin", "zembra.ini"},
                    BesideCase{"FiveCharacters", "zembr", "z.ini"},
                    BesideCase{"FourCharacters", "zemb", "zemb.ini"},
                    BesideCase{"TwoCharacters", "zg", "zg.ini"},
                    BesideCase{"Japanese", fs::path(u8"設定ツール"), fs::path(u8"設.ini")},
                    BesideCase{"ShortJapanese", fs::path(u8"設定"), fs::path(u8"設定.ini")}
#if !defined(_WIN32)
                    ,
                    // Bytes that are not UTF-8 count one character each.
                    BesideCase{"Latin1", "caf\xE9-gui", "caf\xE9.ini"},
                    BesideCase{"ShortLatin1", "\xE9\xE9", "\xE9\xE9.ini"}
#endif
                    ),
    [](const testing::TestParamInfo<BesideCase>& case_info) {
      return std::string(case_info.param.name);
    });

TEST(SettingsFilePath, IsBesideThisProgramInAFolderItCanWrite) {
  // This test program is settings_file_test(.exe), in a build folder: its
  // last four characters go, ".ini" comes.
  const fs::path path = SettingsFilePath();
  EXPECT_TRUE(path.is_absolute());
#if defined(_WIN32)
  EXPECT_EQ(path.filename(), "settings_file_test.ini");
#else
  EXPECT_EQ(path.filename(), "settings_file_.ini");
#endif
}

TEST_F(SettingsFile, TheConfigurationFolderWhenTheProgramsFolderIsMissing) {
  const fs::path program = path("gone") / "zembra-gui";
  const fs::path config = path("config");
  EXPECT_EQ(ChooseSettingsFile(path("zembra-gui"), config), path("zembra.ini"));
  EXPECT_EQ(ChooseSettingsFile(program, config), SettingsFileInConfig(config));
#if defined(_WIN32)
  EXPECT_EQ(SettingsFileInConfig(config), config / "Zembra" / "zembra.ini");
#else
  EXPECT_EQ(SettingsFileInConfig(config), config / "zembra" / "zembra.ini");
#endif
  // Without a configuration folder the save fails beside the program and says where.
  EXPECT_EQ(ChooseSettingsFile(program, {}), path("gone") / "zembra.ini");
}

// ---- Loading ----

TEST_F(SettingsFile, MissingOrEmptyFileGivesTheDefaults) {
  EXPECT_EQ(LoadOptions(path()), kDefaults);
  EXPECT_EQ(LoadOptions(path("no/such/folder/zembra.ini")), kDefaults);
  write_bytes(path(), "");
  EXPECT_EQ(LoadOptions(path()), kDefaults);
  EXPECT_EQ(kDefaults, (TOptions{true, false, TPatternWidth::pw32}));
}

struct LoadCase {
  const char* name;
  std::string file;
  TOptions options;
};

class LoadOptionsFrom : public SettingsFile, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadOptionsFrom, File) {
  write_bytes(path(), GetParam().file);
  EXPECT_EQ(LoadOptions(path()), GetParam().options);
}

INSTANTIATE_TEST_SUITE_P(
    HandWritten, LoadOptionsFrom,
    testing::Values(
        LoadCase{"Sample", kDefaultFile, kDefaults},
        LoadCase{"AllOff", "[OPTION]\nOPT_01=0\nOPT_02=0\nOPT_03=0\n", kAllOff},
        LoadCase{"SpacedOnly", "[OPTION]\nOPT_02=1\n", {true, true, TPatternWidth::pw32}},
        // Words are not integers: each key keeps its own default.
        LoadCase{"WordsGiveDefaults", "[OPTION]\nOPT_01=no\nOPT_02=true\nOPT_03=off\n", kDefaults},
        LoadCase{"EmptyWidthIs32", "[OPTION]\nOPT_03=\n", kDefaults},
        LoadCase{"OneBadKeyOthersRead",
                 "[OPTION]\nOPT_01=1.0\nOPT_02=$1\nOPT_03=-0\n",
                 {true, true, TPatternWidth::pw64}},
        LoadCase{"CaseBlanksAndCrlf",
                 "[Zembra]\r\nVersion=0.1\r\n[ option ]\r\n  opt_01 = 0  \r\n",
                 {false, false, TPatternWidth::pw32}},
        LoadCase{"CrLineEnds",
                 "[Zembra]\rVersion=1.1b\r[OPTION]\rOPT_01=0\rOPT_02=1\rOPT_03=0\r",
                 {false, true, TPatternWidth::pw64}},
        LoadCase{"Utf16",
                 utf16le(u"[OPTION]\r\nOPT_01=0\r\nOPT_02=1\r\n"),
                 {false, true, TPatternWidth::pw32}},
        // Encodings that are not read give the defaults.
        LoadCase{"Utf16BigEndian",
                 "\xFE\xFF\0[\0O\0P\0T\0I\0O\0N\0]\0\n\0O\0P\0T\0_\0000\0001\0=\0000\0\n"s,
                 kDefaults},
        LoadCase{"NoSection", "OPT_01=0\nOPT_02=1\n", kDefaults},
        LoadCase{"OtherSection", "[Options]\nOPT_01=0\n", kDefaults},
        // Only the first 2047 characters of a value are seen.
        LoadCase{"LongValueIsCut",
                 "[OPTION]\nOPT_01=" + std::string(3000, '0') + "1\n",
                 {false, false, TPatternWidth::pw32}}),
    [](const testing::TestParamInfo<LoadCase>& case_info) {
      return std::string(case_info.param.name);
    });

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, LoadOptionsFrom,
    testing::Values(LoadCase{"NulBytes",
                             "\0\0[OPTION]\0\nA=\0\0\n[OPTION]\nOPT_02=1\0\nOPT_03=0\n"s,
                             {true, false, TPatternWidth::pw64}},
                    LoadCase{"BinaryWithoutLineEnds",
                             [] {
                               std::string junk = random_bytes(1 << 16, 1);
                               std::erase(junk, '\n');
                               return junk;
                             }(),
                             kDefaults},
                    LoadCase{"MegabytesOfBinaryThenOptions",
                             random_bytes(4 << 20, 2) + "\n[OPTION]\nOPT_01=0\nOPT_03=0\n",
                             kAllOff},
                    LoadCase{"VeryLongLines",
                             std::string(1 << 20, 'a') +
                                 "\n[OPTION]\nOPT_02=" + std::string(1 << 20, ' ') + "1",
                             {true, true, TPatternWidth::pw32}},
                    LoadCase{"OnlyLineEnds", std::string(1 << 20, '\n'), kDefaults},
                    LoadCase{"UnclosedSections", std::string(1 << 16, '['), kDefaults}),
    [](const testing::TestParamInfo<LoadCase>& case_info) {
      return std::string(case_info.param.name);
    });

TEST_F(SettingsFile, SomethingThatIsNotAFileLoadsAsDefaults) {
  ASSERT_TRUE(fs::create_directory(path()));
  EXPECT_EQ(LoadOptions(path()), kDefaults);
#if !defined(_WIN32)
  // A pipe would block a plain read until someone writes to it.
  const fs::path fifo = path("pipe.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(LoadOptions(fifo), kDefaults);
#endif
}

// ---- Saving ----

TEST_F(SettingsFile, NewFileWithDefaultsIsTheSample) {
  SaveOptions(kDefaults, path());
  EXPECT_EQ(read_bytes(path()), kDefaultFile);
  EXPECT_EQ(entries(), std::vector<std::string>{"zembra.ini"});
}

TEST_F(SettingsFile, EveryCombinationReadsBackAfterASave) {
  for (const bool on_top : {false, true}) {
    for (const bool spaced : {false, true}) {
      for (const TPatternWidth width : {TPatternWidth::pw32, TPatternWidth::pw64}) {
        const TOptions options{on_top, spaced, width};
        SaveOptions(options, path());
        EXPECT_EQ(LoadOptions(path()), options);
      }
    }
  }
  EXPECT_EQ(read_bytes(path()), "[Zembra]\nVersion=1.1b\n[OPTION]\nOPT_01=1\nOPT_02=1\nOPT_03=0\n");
}

TEST_F(SettingsFile, SaveKeepsForeignSectionsCommentsAndCrlf) {
  write_bytes(path(),
              "; my notes\r\n"
              "\r\n"
              "[Other]\r\n"
              "key = value\r\n"
              "[OPTION]\r\n"
              "OPT_02 = 1\r\n"
              "Extra=yes\r\n"
              "strange line\r\n");
  SaveOptions(kDefaults, path());
  EXPECT_EQ(read_bytes(path()),
            "; my notes\r\n"
            "\r\n"
            "[Other]\r\n"
            "key = value\r\n"
            "[OPTION]\r\n"
            "OPT_02 = 0\r\n"
            "Extra=yes\r\n"
            "strange line\r\n"
            "OPT_01=1\r\n"
            "OPT_03=1\r\n"
            "[Zembra]\r\n"
            "Version=1.1b\r\n");
}

TEST_F(SettingsFile, SaveKeepsCrLineEnds) {
  write_bytes(path(), "[OPTION]\rOPT_02=1\r");
  SaveOptions(kDefaults, path());
  EXPECT_EQ(read_bytes(path()), "[OPTION]\rOPT_02=0\rOPT_01=1\rOPT_03=1\r[Zembra]\rVersion=1.1b\r");
  EXPECT_EQ(LoadOptions(path()), kDefaults);
}

TEST_F(SettingsFile, SaveKeepsUtf16) {
  write_bytes(path(), utf16le(u"; \u8A2D\u5B9A\r\n[OPTION]\r\nOPT_02=1\r\n"));
  SaveOptions(kAllOff, path());
  EXPECT_EQ(read_bytes(path()), utf16le(u"; \u8A2D\u5B9A\r\n[OPTION]\r\nOPT_02=0\r\nOPT_01=0\r\n"
                                        u"OPT_03=0\r\n[Zembra]\r\nVersion=1.1b\r\n"));
  EXPECT_EQ(LoadOptions(path()), kAllOff);
}

// A file in an encoding that is not read would come out in two encodings
// after a save: it is kept byte for byte and the save fails.
TEST_F(SettingsFile, FileInAnEncodingNotReadIsKeptAndTheSaveFails) {
  const std::string files[] = {
      "\xFE\xFF\0[\0O\0P\0T\0I\0O\0N\0]\0\n"s,
      "\xFF\xFE\0\0[\0\0\0O\0\0\0P\0\0\0T\0\0\0"s,
      utf16le(u"[OPTION]\r\nOPT_02=1\r\n") + "\n",
  };
  for (const std::string& file : files) {
    write_bytes(path(), file);
    expect_save_fails(kDefaults, path());
    EXPECT_EQ(read_bytes(path()), file);
    EXPECT_EQ(entries(), std::vector<std::string>{"zembra.ini"});
  }
}

TEST_F(SettingsFile, SaveReplacesValuesWhereTheyStand) {
  write_bytes(path(), "[OPTION]\nOPT_03=0\nOPT_02=yes\nOPT_01=0\n[Zembra]\nVersion=0.9\n");
  SaveOptions(kDefaults, path());
  EXPECT_EQ(read_bytes(path()), "[OPTION]\nOPT_03=1\nOPT_02=0\nOPT_01=1\n[Zembra]\nVersion=1.1b\n");
}

TEST_F(SettingsFile, PathWithBlanksAndNonAsciiCharacters) {
  ASSERT_TRUE(fs::create_directory(path(u8"設定 フォルダ")));
  const fs::path file = path(u8"設定 フォルダ/zem bra ü.ini");
  SaveOptions(kAllOff, file);
  EXPECT_EQ(LoadOptions(file), kAllOff);
}

TEST_F(SettingsFile, SaveToAFolderFailsWithThePath) {
  ASSERT_TRUE(fs::create_directory(path()));
  write_bytes(path("zembra.ini/inside"), "kept");
  expect_save_fails(kDefaults, path());
  EXPECT_TRUE(fs::is_directory(path()));
  EXPECT_EQ(read_bytes(path("zembra.ini/inside")), "kept");
  EXPECT_EQ(entries(), std::vector<std::string>{"zembra.ini"});
}

TEST_F(SettingsFile, SaveIntoAMissingFolderFailsWithThePath) {
  const fs::path file = path(u8"gone 消えた/zembra.ini");
  expect_save_fails(kDefaults, file);
  EXPECT_TRUE(entries().empty());
}

#if defined(_WIN32)

TEST_F(SettingsFile, ReadOnlyFileIsKeptAndTheSaveFails) {
  const std::string old_file = "[OPTION]\r\nOPT_02=1\r\n";
  write_bytes(path(), old_file);
  ASSERT_NE(SetFileAttributesW(path().c_str(), FILE_ATTRIBUTE_READONLY), 0);
  expect_save_fails(kDefaults, path());
  EXPECT_EQ(read_bytes(path()), old_file);
  EXPECT_EQ(entries(), std::vector<std::string>{"zembra.ini"});
  ASSERT_NE(SetFileAttributesW(path().c_str(), FILE_ATTRIBUTE_NORMAL), 0);
  SaveOptions(kDefaults, path());
  EXPECT_EQ(LoadOptions(path()), kDefaults);
}

TEST_F(SettingsFile, MessageForTheWideMessageBox) {
  const fs::path folder = path(L"\u8A2D\u5B9A \U0001F600");
  ASSERT_TRUE(fs::create_directory(folder));
  ASSERT_TRUE(fs::create_directory(folder / "zembra.ini"));
  try {
    SaveOptions(kDefaults, folder / "zembra.ini");
    ADD_FAILURE() << "the save did not fail";
  } catch (const Exception& e) {
    EXPECT_EQ(Utf8ToWide(e.what()),
              folder.native() + L"\\zembra.ini \u306B\u66F8\u304D\u8FBC\u3081\u307E\u305B\u3093");
  }
}

#endif  // defined(_WIN32)

#if !defined(_WIN32)

TEST_F(SettingsFile, NonUtf8FolderName) {
  // A folder name in Latin-1, as an old archive may unpack it: the bytes are
  // used as they are, and the message shows the byte it cannot spell.
  const fs::path folder = path("caf\xE9");
  ASSERT_TRUE(fs::create_directory(folder));
  SaveOptions(kAllOff, folder / "zembra.ini");
  EXPECT_EQ(LoadOptions(folder / "zembra.ini"), kAllOff);
  EXPECT_EQ(read_bytes(folder / "zembra.ini"),
            "[Zembra]\nVersion=1.1b\n[OPTION]\nOPT_01=0\nOPT_02=0\nOPT_03=0\n");
  EXPECT_EQ(PathToUtf8(folder / "x.ini"), PathToUtf8(dir_.path()) + "/caf\uFFFD/x.ini");
  const fs::path blocked = folder / "zembra.ini" / "zembra.ini";
  expect_save_fails(kDefaults, blocked);
}

TEST_F(SettingsFile, SaveWritesThroughASymbolicLink) {
  ASSERT_TRUE(fs::create_directory(path("real")));
  write_bytes(path("real/target.ini"), "[Other]\nx=1\n");
  // A relative link, resolved from the link's own folder.
  ASSERT_EQ(symlink("real/target.ini", path().c_str()), 0);
  SaveOptions(kDefaults, path());
  EXPECT_TRUE(fs::is_symlink(path()));
  EXPECT_EQ(read_bytes(path("real/target.ini")), "[Other]\nx=1\n" + kDefaultFile);
  EXPECT_EQ(std::distance(fs::directory_iterator(path("real")), fs::directory_iterator()), 1);
}

class SaveKeepsMode : public SettingsFile, public testing::WithParamInterface<mode_t> {};

TEST_P(SaveKeepsMode, OfTheOldFile) {
  const mode_t mode = GetParam();
  if ((mode & S_IWUSR) == 0 && geteuid() != 0) {
    GTEST_SKIP() << "only root can save over a write-protected file";
  }
  write_bytes(path(), "[OPTION]\n");
  ASSERT_EQ(chmod(path().c_str(), mode), 0);
  SaveOptions(kDefaults, path());
  struct stat st {};
  ASSERT_EQ(stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode);
}

// Root sees every file as writable, so a plain copy of permissions as the user
// sees them would make a read-only file writable after a save by root; set-id
// bits are not among those permissions at all.
INSTANTIATE_TEST_SUITE_P(Modes, SaveKeepsMode,
                         testing::Values(0600, 0640, 0604, 0666, 0444, 02640));

TEST_F(SettingsFile, FailedSaveLeavesTheOldFileWhole) {
  // Larger than the limit below, so the first write of the save fails midway.
  std::string old_file = "; hand-written\n[Mine]\n";
  for (int i = 0; i < 500; ++i) old_file += "key" + std::to_string(i) + "=some value\n";
  old_file += "[OPTION]\nOPT_01=0\n";
  write_bytes(path(), old_file);
  {
    const FileSizeLimit limit(4096);
    expect_save_fails(kDefaults, path());
  }
  EXPECT_EQ(read_bytes(path()), old_file);
  EXPECT_EQ(entries(), std::vector<std::string>{"zembra.ini"});
}

TEST_F(SettingsFile, FailedSaveWritesNothing) {
  // The whole new file (45 bytes) does not fit: no part of it is written.
  {
    const FileSizeLimit limit(30);
    expect_save_fails(kDefaults, path());
  }
  EXPECT_TRUE(entries().empty());
  // The next save writes the whole file.
  SaveOptions(kDefaults, path());
  EXPECT_EQ(read_bytes(path()), kDefaultFile);
}

TEST_F(SettingsFile, KilledSaveLeavesOldOrNewFileWhole) {
  // A large file makes each save take long enough to be caught midway.
  std::string body = "[Mine]\n";
  for (int i = 0; i < 40000; ++i) body += "key" + std::to_string(i) + "=some value\n";
  write_bytes(path(), body);
  SaveOptions(kDefaults, path());
  const std::string on = read_bytes(path());
  SaveOptions(kAllOff, path());
  const std::string off = read_bytes(path());
  // A save is one change of the file: it holds the old options or the new.
  const std::vector<std::string> whole_files = {on, off};

  std::mt19937 rng(7);
  for (int round = 0; round < 10; ++round) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      for (bool flip = false;; flip = !flip) SaveOptions(flip ? kDefaults : kAllOff, path());
    }
    usleep(static_cast<useconds_t>(1000 + rng() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string now = read_bytes(path());
    EXPECT_NE(std::find(whole_files.begin(), whole_files.end(), now), whole_files.end())
        << "size " << now.size() << " after round " << round;
  }
}

// Runs `body` in a child process whose address space is limited to
// `bytes`; the child's exit code is `body`'s result (0 for success).
int in_child_with_memory_limit(rlim_t bytes, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(90);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Runs `body` in a child process as a user whom file permissions bind: the
// user nobody (65534) when the tests run as root. The child's exit code is
// `body`'s result; 77 when the user cannot be changed.
int as_unprivileged_user(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(77);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(SettingsFile, ReadOnlyProgramFolder) {
  // The program's folder cannot be written by the user; what the settings
  // file there is like decides where the settings go.
  const fs::path program = path("bin") / "zembra-gui";
  const fs::path beside = path("bin") / "zembra.ini";
  const fs::path config = path("config");
  ASSERT_TRUE(fs::create_directory(path("bin")));
  ASSERT_TRUE(fs::create_directory(config));
  const auto give_to_user = [](const fs::path& p) {
    if (geteuid() == 0) {
      ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    }
  };
  give_to_user(config);
  const struct {
    const char* name;
    std::optional<mode_t> file_mode;  // nullopt: no file
    bool settings_beside;
  } rows[] = {
      {"no file", std::nullopt, false},
      {"a file the user may write", 0644, true},
      {"a write-protected file", 0444, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(beside);
    if (row.file_mode) {
      write_bytes(beside, "; kept\n[OPTION]\nOPT_02=1\n");
      give_to_user(beside);
      ASSERT_EQ(chmod(beside.c_str(), *row.file_mode), 0);
    }
    ASSERT_EQ(chmod(path("bin").c_str(), 0555), 0);
    const int result = as_unprivileged_user([&] {
      const fs::path chosen = ChooseSettingsFile(program, config);
      if (chosen != (row.settings_beside ? beside : SettingsFileInConfig(config))) return 1;
      // The save succeeds where the settings go; in the folder the user may
      // not write, over the file they may.
      fs::create_directories(chosen.parent_path());
      SaveOptions(kAllOff, chosen);
      return LoadOptions(chosen) == kAllOff ? 0 : 2;
    });
    ASSERT_EQ(chmod(path("bin").c_str(), 0755), 0);
    if (result == 77) GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(result, 0);
    if (row.settings_beside) {
      EXPECT_EQ(read_bytes(beside),
                "; kept\n[OPTION]\nOPT_02=0\nOPT_01=0\nOPT_03=0\n[Zembra]\nVersion=1.1b\n");
      EXPECT_EQ(std::distance(fs::directory_iterator(path("bin")), fs::directory_iterator()), 1);
    }
    fs::remove_all(config / "zembra");
  }
}

// Where the address sanitizer runs, it reserves more address space than any
// limit below.
#if defined(__SANITIZE_ADDRESS__)
#define ZEMBRA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEMBRA_ASAN 1
#endif
#endif

// `size` bytes of zeros (a sparse file: one line without a line end), then
// `tail`.
void write_sparse(const fs::path& file, std::uint64_t size, const std::string& tail) {
  std::ofstream out(file, std::ios::binary);
  out.seekp(static_cast<std::streamoff>(size - 1));
  out.put('\0');
  out << tail;
}

TEST_F(SettingsFile, LoadOfAGigabyteFileUnderAMemoryLimit) {
#if defined(ZEMBRA_ASAN)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
  write_sparse(path(), std::uint64_t{1} << 30, "\n[OPTION]\nOPT_01=0\nOPT_03=0\n");
  // Far less memory than the file's size.
  EXPECT_EQ(in_child_with_memory_limit(rlim_t{64} << 20,
                                       [&] { return LoadOptions(path()) == kAllOff ? 0 : 1; }),
            0);
}

TEST_F(SettingsFile, SaveOfALargeFileUnderAMemoryLimit) {
#if defined(ZEMBRA_ASAN)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
  // Twice the memory the save may use: the new file is written beside the
  // old one, a piece at a time.
  write_sparse(path(), std::uint64_t{128} << 20, "\n[OPTION]\nOPT_01=0\nOPT_03=0\n");
  const auto size = fs::file_size(path());
  EXPECT_EQ(in_child_with_memory_limit(rlim_t{64} << 20,
                                       [&] {
                                         SaveOptions(kDefaults, path());
                                         return 0;
                                       }),
            0);
  // OPT_02 and the section Zembra are added.
  EXPECT_EQ(fs::file_size(path()), size + 31);
  EXPECT_EQ(LoadOptions(path()), kDefaults);
  EXPECT_EQ(entries(), std::vector<std::string>{"zembra.ini"});
}

#endif  // !defined(_WIN32)

}  // namespace
}  // namespace zembra
