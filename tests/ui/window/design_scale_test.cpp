// The design's pixels at other densities: edges rounded as MulDiv rounds
// them, sizes as differences of edges, and the font's face and height.

#include "design_scale.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "timeline.h"

namespace planora::ui {
namespace {

TEST(DesignScale, EdgesRoundAsMulDiv) {
  const struct {
    int value, dpi, scaled;
  } cases[] = {
      {0, 144, 0},  {1, 144, 2},   {3, 144, 5},     {460, 144, 690}, {767, 144, 1151}, {1, 120, 1},
      {2, 120, 3},  {10, 120, 13}, {460, 120, 575}, {-10, 144, -15}, {-1, 144, -2},    {-3, 120, -4},
      {13, 96, 13}, {11, 192, 22}, {8, 120, 10},    {2, 72, 2},      {1, 72, 1},       {183, 168, 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " at " << c.dpi);
    EXPECT_EQ(DesignScale(c.dpi).Edge(c.value), c.scaled);
  }
}

// Neighbours that meet in the design meet when scaled: the right edge of
// one box is the left edge of the next, for every density and start.
TEST(DesignScale, BoxesThatMeetStillMeet) {
  for (int dpi : {96, 110, 120, 144, 168, 192, 240}) {
    const DesignScale scale(dpi);
    for (int left = 0; left < 100; ++left) {
      const Box first = scale.Of({left, 3, 7, 5});
      const Box second = scale.Of({left + 7, 3, 9, 5});
      ASSERT_EQ(first.left + first.width, second.left) << dpi << " dpi, from " << left;
      ASSERT_EQ(first.height, second.height);
    }
  }
}

TEST(DesignScale, TheDesignDensityChangesNothing) {
  const DesignScale scale(kDesignDpi);
  EXPECT_TRUE(scale.IsDesign());
  const Box box = scale.Of(kGroupBox.box);
  EXPECT_EQ(box.left, kGroupBox.box.left);
  EXPECT_EQ(box.top, kGroupBox.box.top);
  EXPECT_EQ(box.width, kGroupBox.box.width);
  EXPECT_EQ(box.height, kGroupBox.box.height);
  EXPECT_EQ(scale.Span(kDayRectangle.top, kDayRows), kDayRows);
}

// A box inside another parent is scaled in the window's coordinates: its
// edges land where the window's own boxes' edges land.
TEST(DesignScale, ABoxInAParentKeepsTheWindowsEdges) {
  const DesignScale scale(144);
  const Box group = scale.Of(kGroupBox.box);
  const Box inside = scale.Of({239, 40, 50, 17}, kGroupBox.box.left, kGroupBox.box.top);
  EXPECT_EQ(group.left + inside.left, scale.Edge(3 + 239));
  EXPECT_EQ(group.top + inside.top, scale.Edge(8 + 40));
  EXPECT_EQ(group.left + inside.left + inside.width, scale.Edge(3 + 239 + 50));
  EXPECT_EQ(group.top + inside.top + inside.height, scale.Edge(8 + 40 + 17));
}

TEST(DesignScale, TheRasterFaceOnlyAtTheDesignDensity) {
  EXPECT_EQ(DesignScale(96).FontFamily(), "MS Sans Serif");
  EXPECT_EQ(DesignScale(120).FontFamily(), "Microsoft Sans Serif");
  EXPECT_EQ(DesignScale(144).FontFamily(), "Microsoft Sans Serif");
  EXPECT_EQ(DesignScale(96).FontPixels(kWindowFontPixels), 11);
  EXPECT_EQ(DesignScale(120).FontPixels(kWindowFontPixels), 14);
  EXPECT_EQ(DesignScale(144).FontPixels(kWindowFontPixels), 17);
  EXPECT_EQ(DesignScale(144).FontPixels(kSmallFontPixels), 12);
}

TEST(DesignScale, ADensityThatIsNotPositiveIsRefused) {
  for (int dpi : {0, -96}) {
    try {
      DesignScale scale(dpi);
      ADD_FAILURE() << dpi << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot scale the window to " + std::to_string(dpi) + " dots per inch");
    }
  }
}

}  // namespace
}  // namespace planora::ui
