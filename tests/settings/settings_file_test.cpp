// The options file: where it lies, loading, saving, and what a failed save leaves.
#include "settings_file.h"

#include <algorithm>
#include <csignal>
#include <random>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "profile_text.h"
#include "utf16_text.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zembra {

void PrintTo(const TOptions& o, std::ostream* os) {
  *os << "{OnTop " << o.OnTop << ", SpaceSeparated " << o.SpaceSeparated << ", Width "
      << (o.Width == TPatternWidth::pw32 ? "pw32" : "pw64") << "}";
}

namespace {

using namespace std::string_literals;

constexpr TOptions kDefaults{};
constexpr TOptions kAllOff{false, false, TPatternWidth::pw64};

const std::string kDefaultFile = "[Zembra]\nVersion=1.1b\n[OPTION]\nOPT_01=1\nOPT_02=0\nOPT_03=1\n";

class SettingsFile : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const QString& name = QStringLiteral("zembra.ini")) const {
    return dir_.filePath(name);
  }

  static void write_bytes(const QString& file, const std::string& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
  }

  static std::string read_bytes(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return "<cannot be read>";
    return f.readAll().toStdString();
  }

  QStringList entries() const {
    return QDir(dir_.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  static std::string message_for(const QString& file) {
    return (QFileInfo(file).absoluteFilePath() + QStringLiteral(" に書き込めません")).toStdString();
  }

  // Runs a save that must fail and checks the message it carries.
  static void expect_save_fails(const TOptions& options, const QString& file) {
    try {
      SaveOptions(options, file);
      ADD_FAILURE() << "the save did not fail";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), message_for(file));
    }
  }

  QTemporaryDir dir_;
};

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

TEST(SettingsFilePath, IsTheExecutablePathWithItsLastFourCharactersReplaced) {
  // This test program is settings_file_test: "test" goes, ".ini" comes.
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  const QString expected = exe.left(exe.size() - 4) + QStringLiteral(".ini");
  EXPECT_EQ(SettingsFilePath(), expected);
  EXPECT_TRUE(SettingsFilePath().endsWith(QStringLiteral("/settings_file_.ini")));
  EXPECT_TRUE(QFileInfo(SettingsFilePath()).isAbsolute());
}

// ---- Loading ----

TEST_F(SettingsFile, MissingOrEmptyFileGivesTheDefaults) {
  EXPECT_EQ(LoadOptions(path()), kDefaults);
  EXPECT_EQ(LoadOptions(dir_.filePath(QStringLiteral("no/such/folder/zembra.ini"))), kDefaults);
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
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("zembra.ini")));
  EXPECT_EQ(LoadOptions(path()), kDefaults);
  // A pipe would block a plain read until someone writes to it.
  const QString fifo = path(QStringLiteral("pipe.ini"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_EQ(LoadOptions(fifo), kDefaults);
}

// ---- Saving ----

TEST_F(SettingsFile, NewFileWithDefaultsIsTheSample) {
  SaveOptions(kDefaults, path());
  EXPECT_EQ(read_bytes(path()), kDefaultFile);
  EXPECT_EQ(entries(), QStringList{QStringLiteral("zembra.ini")});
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
    EXPECT_EQ(entries(), QStringList{QStringLiteral("zembra.ini")});
  }
}

TEST_F(SettingsFile, SaveReplacesValuesWhereTheyStand) {
  write_bytes(path(), "[OPTION]\nOPT_03=0\nOPT_02=yes\nOPT_01=0\n[Zembra]\nVersion=0.9\n");
  SaveOptions(kDefaults, path());
  EXPECT_EQ(read_bytes(path()), "[OPTION]\nOPT_03=1\nOPT_02=0\nOPT_01=1\n[Zembra]\nVersion=1.1b\n");
}

TEST_F(SettingsFile, PathWithBlanksAndNonAsciiCharacters) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("設定 フォルダ")));
  const QString file = path(QStringLiteral("設定 フォルダ/zem bra ü.ini"));
  SaveOptions(kAllOff, file);
  EXPECT_EQ(LoadOptions(file), kAllOff);
}

TEST_F(SettingsFile, SaveWritesThroughASymbolicLink) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("real")));
  write_bytes(path(QStringLiteral("real/target.ini")), "[Other]\nx=1\n");
  // A relative link, resolved from the link's own folder.
  ASSERT_EQ(symlink("real/target.ini", QFile::encodeName(path()).constData()), 0);
  SaveOptions(kDefaults, path());
  EXPECT_TRUE(QFileInfo(path()).isSymLink());
  EXPECT_EQ(read_bytes(path(QStringLiteral("real/target.ini"))), "[Other]\nx=1\n" + kDefaultFile);
  EXPECT_EQ(QDir(path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("target.ini")});
}

class SaveKeepsMode : public SettingsFile, public testing::WithParamInterface<mode_t> {};

TEST_P(SaveKeepsMode, OfTheOldFile) {
  const mode_t mode = GetParam();
  if ((mode & S_IWUSR) == 0 && geteuid() != 0) {
    GTEST_SKIP() << "only root can save over a write-protected file";
  }
  write_bytes(path(), "[OPTION]\n");
  ASSERT_EQ(chmod(QFile::encodeName(path()).constData(), mode), 0);
  SaveOptions(kDefaults, path());
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(path()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode);
}

// Root sees every file as writable, so a plain copy of permissions as the user
// sees them would make a read-only file writable after a save by root; set-id
// bits are not among those permissions at all.
INSTANTIATE_TEST_SUITE_P(Modes, SaveKeepsMode,
                         testing::Values(0600, 0640, 0604, 0666, 0444, 02640));

// ---- Failed saves ----

TEST_F(SettingsFile, SaveToAFolderFailsWithThePath) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("zembra.ini")));
  write_bytes(path(QStringLiteral("zembra.ini/inside")), "kept");
  expect_save_fails(kDefaults, path());
  EXPECT_TRUE(QFileInfo(path()).isDir());
  EXPECT_EQ(read_bytes(path(QStringLiteral("zembra.ini/inside"))), "kept");
  EXPECT_EQ(entries(), QStringList{QStringLiteral("zembra.ini")});
}

TEST_F(SettingsFile, SaveIntoAMissingFolderFailsWithThePath) {
  const QString file = path(QStringLiteral("gone 消えた/zembra.ini"));
  expect_save_fails(kDefaults, file);
  EXPECT_TRUE(entries().isEmpty());
}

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
  EXPECT_EQ(entries(), QStringList{QStringLiteral("zembra.ini")});
}

TEST_F(SettingsFile, WritesBeforeTheFailingOneStay) {
  // The version alone (22 bytes) fits; the file with OPT_01 (40 bytes) does not.
  {
    const FileSizeLimit limit(30);
    expect_save_fails(kDefaults, path());
  }
  EXPECT_EQ(read_bytes(path()), "[Zembra]\nVersion=1.1b\n");
  EXPECT_EQ(entries(), QStringList{QStringLiteral("zembra.ini")});
  // The next save starts again from the first write.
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
  // Each of the four writes of a save is atomic on its own: between two saves
  // of these options only OPT_01 and OPT_03 change, OPT_01 first.
  const std::vector<std::string> whole_files = {
      on, off, profile_write(on, "OPTION", "OPT_01", "0").value(),
      profile_write(off, "OPTION", "OPT_01", "1").value()};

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

}  // namespace
}  // namespace zembra
