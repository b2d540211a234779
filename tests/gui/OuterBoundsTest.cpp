// Where a window goes under a window manager: the outer bounds applied with
// the frame guessed, corrected once when the real frame is known, and never
// again until new bounds are set.
#include "gui/OuterBounds.h"

#include <gtest/gtest.h>

namespace {

using Placement = OuterBounds::Placement;

const QRect kMain(375, 154, 628, 338);
const QMargins kOpenbox(1, 20, 1, 5);  // left, top, right, bottom

TEST(OuterBoundsTest, TheOuterSizeHoldsWhateverFrameTheWindowGets) {
  struct Row {
    const char* name;
    QMargins guess, frame;
    std::optional<Placement> before, correction;
  };
  const Row rows[] = {
      {"no window manager", {}, {}, Placement{{375, 154}, {628, 338}}, std::nullopt},
      {"frame unknown at first", {}, kOpenbox, Placement{{375, 154}, {628, 338}}, Placement{{375, 154}, {626, 313}}},
      {"frame guessed right", kOpenbox, kOpenbox, Placement{{375, 154}, {626, 313}}, std::nullopt},
      {"frame guessed wrong", kOpenbox, QMargins(4, 30, 4, 4), Placement{{375, 154}, {626, 313}},
       Placement{{375, 154}, {620, 304}}},
  };
  for (const Row& row : rows) {
    OuterBounds bounds;
    bounds.Set(kMain);
    EXPECT_TRUE(bounds.Pending()) << row.name;
    EXPECT_EQ(bounds.BeforeShow(row.guess), row.before) << row.name;
    EXPECT_FALSE(bounds.Pending()) << row.name;
    EXPECT_EQ(bounds.FrameKnown(row.frame, true), row.correction) << row.name;
  }
}

TEST(OuterBoundsTest, AfterTheFrameIsKnownTheWindowIsTheUsers) {
  OuterBounds bounds;
  bounds.Set(kMain);
  ASSERT_TRUE(bounds.BeforeShow({}));
  EXPECT_EQ(bounds.FrameKnown({}, true), std::nullopt);  // not framed yet: keep waiting
  ASSERT_TRUE(bounds.FrameKnown(kOpenbox, true));
  // The user moves, resizes, minimises, maximises, hides and shows it again.
  EXPECT_EQ(bounds.FrameKnown(kOpenbox, true), std::nullopt);
  EXPECT_EQ(bounds.FrameKnown(QMargins(0, 20, 0, 0), true), std::nullopt);  // maximised without side borders
  EXPECT_EQ(bounds.BeforeShow(kOpenbox), std::nullopt);
  // New bounds from the program apply at the next showing.
  bounds.Set(QRect(10, 20, 300, 200));
  EXPECT_EQ(bounds.BeforeShow(kOpenbox), (Placement{{10, 20}, {298, 175}}));
}

TEST(OuterBoundsTest, AWindowTheUserMaximisedOrMinimisedBeforeItWasFramedIsLeftAlone) {
  OuterBounds bounds;
  bounds.Set(kMain);
  ASSERT_TRUE(bounds.BeforeShow({}));
  EXPECT_EQ(bounds.FrameKnown(kOpenbox, false), std::nullopt);
  EXPECT_EQ(bounds.FrameKnown(kOpenbox, true), (Placement{{375, 154}, {626, 313}}));  // back to normal
}

TEST(OuterBoundsTest, AFrameLargerThanTheWindowLeavesOnePixel) {
  OuterBounds bounds;
  bounds.Set(QRect(0, 0, 10, 10));
  EXPECT_EQ(bounds.BeforeShow(QMargins(20, 20, 20, 20)), (Placement{{0, 0}, {1, 1}}));
}

}  // namespace
