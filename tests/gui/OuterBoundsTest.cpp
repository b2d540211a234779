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
    EXPECT_EQ(bounds.FrameKnown(row.frame, kMain.topLeft(), true), row.correction) << row.name;
  }
}

TEST(OuterBoundsTest, AfterTheFrameIsKnownTheWindowIsTheUsers) {
  OuterBounds bounds;
  bounds.Set(kMain);
  ASSERT_TRUE(bounds.BeforeShow({}));
  EXPECT_EQ(bounds.FrameKnown({}, kMain.topLeft(), true), std::nullopt);  // not framed yet: keep waiting
  ASSERT_TRUE(bounds.FrameKnown(kOpenbox, kMain.topLeft(), true));
  // The user moves, resizes, minimises, maximises, hides and shows it again.
  EXPECT_EQ(bounds.FrameKnown(kOpenbox, kMain.topLeft(), true), std::nullopt);
  EXPECT_EQ(bounds.FrameKnown(QMargins(0, 20, 0, 0), {0, 0}, true), std::nullopt);  // maximised without side borders
  EXPECT_EQ(bounds.BeforeShow(kOpenbox), std::nullopt);
  // New bounds from the program apply at the next showing.
  bounds.Set(QRect(10, 20, 300, 200));
  EXPECT_EQ(bounds.BeforeShow(kOpenbox), (Placement{{10, 20}, {298, 175}}));
}

TEST(OuterBoundsTest, AWindowTheUserMaximisedOrMinimisedBeforeItWasFramedIsLeftAlone) {
  OuterBounds bounds;
  bounds.Set(kMain);
  ASSERT_TRUE(bounds.BeforeShow({}));
  EXPECT_EQ(bounds.FrameKnown(kOpenbox, kMain.topLeft(), false), std::nullopt);
  EXPECT_EQ(bounds.FrameKnown(kOpenbox, kMain.topLeft(), true), (Placement{{375, 154}, {626, 313}}));  // back to normal
}

// A manager that put the window where it was not asked to (the position
// read as the client's, or no frame reported) gets it once more, and the
// window then stays where it is: nothing drifts.
TEST(OuterBoundsTest, AWindowPutElsewhereIsMovedBackOnce) {
  struct Row {
    const char* name;
    QMargins frame;
    QPoint position;
    std::optional<Placement> correction;
  };
  const Row rows[] = {
      {"where it was put", kOpenbox, {375, 154}, std::nullopt},
      {"the position taken as the client's", kOpenbox, {374, 134}, Placement{{375, 154}, {626, 313}}},
      {"no frame reported", {}, {343, 122}, std::nullopt},
  };
  for (const Row& row : rows) {
    OuterBounds bounds;
    bounds.Set(kMain);
    ASSERT_TRUE(bounds.BeforeShow(kOpenbox)) << row.name;
    EXPECT_EQ(bounds.FrameKnown(row.frame, row.position, true), row.correction) << row.name;
    EXPECT_EQ(bounds.FrameKnown(row.frame, row.position, true), std::nullopt) << row.name;
    bounds.Set(kMain);  // shown again: placed again, from the stored bounds
    EXPECT_EQ(bounds.BeforeShow(kOpenbox), (Placement{{375, 154}, {626, 313}})) << row.name;
  }
}

// Stored bounds that do not fit the screen are moved onto it, shrunk only
// where the screen is smaller; bounds that fit stay as they are.
TEST(OuterBoundsTest, BoundsThatDoNotFitTheScreenAreMovedOntoIt) {
  struct Row {
    const char* name;
    QRect screen, placed;
  };
  const Row rows[] = {
      {"fits", QRect(0, 0, 1280, 800), kMain},
      {"screen not known", QRect(), kMain},
      {"larger text: 853 x 533 logical pixels", QRect(0, 0, 853, 533), QRect(225, 154, 628, 338)},
      {"a panel on top", QRect(0, 200, 1280, 600), QRect(375, 200, 628, 338)},
      {"smaller than the window", QRect(0, 0, 600, 300), QRect(0, 0, 600, 300)},
      {"a second screen on the left", QRect(-1024, 0, 1024, 768), QRect(-628, 154, 628, 338)},
  };
  for (const Row& row : rows) {
    OuterBounds bounds;
    bounds.Set(kMain);
    const QSize inside(row.placed.width() - 2, row.placed.height() - 25);
    EXPECT_EQ(bounds.BeforeShow(kOpenbox, row.screen), (Placement{row.placed.topLeft(), inside})) << row.name;
    EXPECT_EQ(bounds.Outer(), kMain) << row.name;  // the stored bounds stay as stored
  }
}

// The information window at scale 1.5 on a 1280 x 720 screen (853 x 480
// logical pixels, less the pixel kept for rounding): too tall for it. Its
// outer box, whatever frame it gets and whether or not the desktop says
// which, ends on the screen, and it is shrunk only by what it must.
TEST(OuterBoundsTest, AWindowTooTallForTheScreenEndsOnItWhateverFrameItGets) {
  const QRect info(192, 125, 503, 518);
  const QRect area(0, 0, 852, 479);
  struct Row {
    const char* name;
    QMargins frame;  // what the window really gets
    bool reported;   // whether the desktop says so
  };
  const Row rows[] = {
      {"openbox, reported", kOpenbox, true},
      {"a large frame, reported", QMargins(10, 40, 10, 10), true},
      {"a frame not reported (weston's X11)", QMargins(4, 30, 4, 4), false},
      {"a large frame not reported", OuterBounds::kSafeFrame, false},
      {"no window manager", {}, false},
  };
  for (const Row& row : rows) {
    for (const bool guessed : {false, true}) {
      if (guessed && !row.reported) continue;
      OuterBounds bounds;
      bounds.Set(info);
      auto placement = bounds.BeforeShow(guessed ? row.frame : QMargins(), area);
      ASSERT_TRUE(placement) << row.name;
      if (const auto correction = bounds.FrameKnown(row.reported ? row.frame : QMargins(), placement->framePosition, true))
        placement = correction;
      const QRect seen(placement->framePosition, placement->clientSize.grownBy(row.frame));
      const std::string name = std::string(row.name) + (guessed ? ", guessed" : "");
      EXPECT_TRUE(area.contains(seen)) << name << ": " << seen.x() << " " << seen.y() << " " << seen.width() << " "
                                       << seen.height();
      EXPECT_GE(seen.width(), info.width()) << name;  // it fits across: not narrowed
      if (row.reported) {
        EXPECT_EQ(seen.height(), area.height()) << name;  // shrunk by what it must, no more
      }
    }
  }
}

TEST(OuterBoundsTest, AFrameLargerThanTheWindowLeavesOnePixel) {
  OuterBounds bounds;
  bounds.Set(QRect(0, 0, 10, 10));
  EXPECT_EQ(bounds.BeforeShow(QMargins(20, 20, 20, 20)), (Placement{{0, 0}, {1, 1}}));
}

}  // namespace
