// What a close does with the options: the save, the box when it fails, and
// the ways out.
#include "close_rule.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zembra::form {
namespace {

const std::string kMessage = "/opt/zembra/bin/zembra.ini に書き込めません";
// The described first line, byte for byte, then the second paragraph.
const std::string kBox =
    kMessage + ".\n\nもう一度閉じると、保存できないときは設定を保存せずに終了します。";

// A save that fails while `failing` is set, counting its runs.
struct Save {
  bool failing = false;
  int runs = 0;
  void operator()() {
    ++runs;
    if (failing) throw std::runtime_error(kMessage);
  }
};

TEST(CloseRule, ASavedCloseCloses) {
  CloseRule rule;
  Save save;
  const CloseResult result = rule.Close([&] { save(); });
  EXPECT_TRUE(result.closes);
  EXPECT_FALSE(result.box_text);
  EXPECT_EQ(save.runs, 1);
}

// Each row: whether the save fails at the first, second and third close;
// what each close gives (closes, box shown), until the window has closed.
struct Row {
  const char* name;
  std::vector<bool> fails;
  std::vector<CloseResult> results;
};

TEST(CloseRule, AfterAFailedSave) {
  const Row rows[] = {
      // The first failure keeps the window with the box; the next close tries
      // again and, failing again, ends without a box.
      {"fails twice", {true, true}, {{false, kBox}, {true, std::nullopt}}},
      // The cause was mended before the second close: it saves and closes.
      {"fails then saves", {true, false}, {{false, kBox}, {true, std::nullopt}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CloseRule rule;
    Save save;
    for (std::size_t i = 0; i < row.fails.size(); ++i) {
      save.failing = row.fails[i];
      const CloseResult result = rule.Close([&] { save(); });
      EXPECT_EQ(result.closes, row.results[i].closes) << "close " << i + 1;
      EXPECT_EQ(result.box_text, row.results[i].box_text) << "close " << i + 1;
    }
    // Every close ran the whole save.
    EXPECT_EQ(save.runs, static_cast<int>(row.fails.size()));
  }
}

TEST(CloseRule, AtTheSessionsEndNothingIsSavedAndNoBoxShown) {
  for (const bool failed_before : {false, true}) {
    CloseRule rule;
    Save save;
    save.failing = true;
    if (failed_before) {
      EXPECT_FALSE(rule.Close([&] { save(); }).closes);
    }
    rule.SessionEnding();
    const CloseResult result = rule.Close([&] { save(); });
    EXPECT_TRUE(result.closes);
    EXPECT_FALSE(result.box_text);
    EXPECT_EQ(save.runs, failed_before ? 1 : 0);
  }
}

TEST(CloseRule, BoxTextKeepsTheErrorBoxRuleOnItsFirstLine) {
  EXPECT_EQ(FailedCloseText("x.ini に書き込めません"),
            "x.ini に書き込めません.\n\n" + std::string(kCloseAgainNote));
  EXPECT_EQ(FailedCloseText("ends in a point."),
            "ends in a point.\n\n" + std::string(kCloseAgainNote));
}

}  // namespace
}  // namespace zembra::form
