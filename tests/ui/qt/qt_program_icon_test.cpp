// planora's icon in the Qt program: every size that the build drew from
// planora.svg is there, each a picture of its own size.

#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QSize>
#include <algorithm>

#include "qt_program_icon.h"

namespace planora::test {
namespace {

TEST(ProgramIconTest, HoldsPlanorasPictureInTheUsualSizes) {
  const QIcon icon = ui::ProgramIcon();
  QList<QSize> sizes = icon.availableSizes();
  std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  const QList<QSize> expected{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
  EXPECT_EQ(sizes, expected);
  for (const QSize& size : expected) {
    const QImage picture = icon.pixmap(size).toImage();
    EXPECT_EQ(picture.size(), size);
    // Drawn, not blank: the corners are clear and the middle is not.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << size.width();
    EXPECT_GT(qAlpha(picture.pixel(size.width() / 2, size.height() / 2)), 0) << size.width();
  }
}

}  // namespace
}  // namespace planora::test
