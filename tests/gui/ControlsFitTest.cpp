// A form's controls in a client shorter than they reach: the memo gives
// way and the controls below it move up, as far as the memo can give.
#include "gui/ControlsFit.h"

#include <gtest/gtest.h>

namespace {

// The information window as stored: the memo, and the link below it.
const QRect kMemo(40, 24, 409, 401);
const QRect kLink(176, 440, 123, 20);

TEST(ControlsFitTest, TheMemoGivesWaySoTheLinkStaysInTheClient) {
  struct Row {
    const char* name;
    int giving, clientHeight;
    QRect memo, link;
  };
  const Row rows[] = {
      {"room enough", 0, 480, kMemo, kLink},
      {"just enough", 0, 462, kMemo, kLink},
      {"five pixels short (mutter, scale 1.5)", 0, 455, QRect(40, 24, 409, 394), QRect(176, 433, 123, 20)},
      {"nothing gives way", -1, 300, kMemo, kLink},
      {"the memo gives down to its minimum", 0, 100,
       QRect(40, 24, 409, controls_fit::kMinimumHeight), QRect(176, 440 - (401 - controls_fit::kMinimumHeight), 123, 20)},
  };
  for (const Row& row : rows) {
    const auto fitted = controls_fit::Fitted({kMemo, kLink}, row.giving, row.clientHeight);
    ASSERT_EQ(fitted.size(), 2u) << row.name;
    EXPECT_EQ(fitted[0], row.memo) << row.name;
    EXPECT_EQ(fitted[1], row.link) << row.name;
  }
}

TEST(ControlsFitTest, ControlsBesideOrAboveTheMemoStay) {
  const QRect title(40, 4, 200, 16), beside(460, 300, 30, 150), below(40, 430, 100, 20);
  const auto fitted = controls_fit::Fitted({title, kMemo, beside, below}, 1, 440);
  EXPECT_EQ(fitted[0], title);
  EXPECT_EQ(fitted[1], QRect(40, 24, 409, 389));  // 450 + 2 - 440 = 12 pixels given
  EXPECT_EQ(fitted[2], beside);                   // it starts beside the memo
  EXPECT_EQ(fitted[3], below.translated(0, -12));
}

}  // namespace
