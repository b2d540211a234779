#include "gui/ControlsFit.h"

#include <algorithm>

namespace controls_fit {

std::vector<QRect> Fitted(const std::vector<QRect>& designed, int giving, int clientHeight) {
  if (giving < 0 || giving >= static_cast<int>(designed.size())) return designed;
  int reach = 0;
  for (const QRect& r : designed) reach = std::max(reach, r.y() + r.height());
  const QRect& give = designed[static_cast<size_t>(giving)];
  const int missing = std::min(reach + kFootMargin - clientHeight, give.height() - kMinimumHeight);
  if (missing <= 0) return designed;
  std::vector<QRect> fitted = designed;
  for (size_t i = 0; i < fitted.size(); ++i) {
    if (static_cast<int>(i) == giving) fitted[i].setHeight(give.height() - missing);
    else if (fitted[i].y() >= give.y() + give.height()) fitted[i].translate(0, -missing);
  }
  return fitted;
}

}  // namespace controls_fit
