#include "design_scale.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace planora::ui {

DesignScale::DesignScale(int dpi) : dpi_(dpi) {
  if (dpi <= 0) throw std::invalid_argument("Cannot scale the window to " + std::to_string(dpi) + " dots per inch");
}

int DesignScale::Edge(int value) const {
  const std::int64_t product = static_cast<std::int64_t>(value) * dpi_;
  const std::int64_t half = kDesignDpi / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) / kDesignDpi);
}

Box DesignScale::Of(const Box& box, int originLeft, int originTop) const {
  const int left = originLeft + box.left;
  const int top = originTop + box.top;
  return {Edge(left) - Edge(originLeft), Edge(top) - Edge(originTop), Span(left, box.width), Span(top, box.height)};
}

std::string_view DesignScale::FontFamily() const {
  return IsDesign() ? kWindowFontFamilies[0] : kWindowFontFamilies[1];
}

}  // namespace planora::ui
