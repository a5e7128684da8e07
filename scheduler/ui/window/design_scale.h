#pragma once
// The window at a density other than its design's: the design tables give
// pixels at 96 dots per inch, and a front end places each control at
// `dpi / 96` of that. Every edge is scaled on its own, rounded as Windows'
// MulDiv rounds, and a size is the difference of its two scaled edges: boxes
// that meet in the design still meet, whatever the density.

#include <string_view>

#include "form_layout_table.h"

namespace planora::ui {

inline constexpr int kDesignDpi = 96;

class DesignScale {
 public:
  // Throws std::invalid_argument for a density that is not positive.
  explicit DesignScale(int dpi);

  int dpi() const { return dpi_; }
  bool IsDesign() const { return dpi_ == kDesignDpi; }

  // A design coordinate at this density: MulDiv(value, dpi, 96), the exact
  // half rounded away from zero.
  int Edge(int value) const;
  // The scaled length of the design span from `start`, `length` long.
  int Span(int start, int length) const { return Edge(start + length) - Edge(start); }
  // A box within a parent whose inside starts at the design point
  // (`originLeft`, `originTop`) of the window: its edges are scaled as the
  // window's, so that it meets the window's other boxes as designed.
  Box Of(const Box& box, int originLeft = 0, int originTop = 0) const;

  // The design font's character height, and its family: the design's own
  // (a raster font with a few sizes) at 96 dots per inch, the next in the
  // design's list, a TrueType face, at any other density.
  int FontPixels(int designPixels) const { return Edge(designPixels); }
  std::string_view FontFamily() const;

 private:
  int dpi_;
};

}  // namespace planora::ui
