#include "gui/OuterBounds.h"

#include <algorithm>

void OuterBounds::Set(const QRect& outer) {
  outer_ = outer;
  pending_ = true;
  awaitingFrame_ = false;
}

std::optional<OuterBounds::Placement> OuterBounds::BeforeShow(const QMargins& frameGuess) {
  if (!pending_) return std::nullopt;
  pending_ = false;
  awaitingFrame_ = true;
  guessed_ = frameGuess;
  return For(frameGuess);
}

std::optional<OuterBounds::Placement> OuterBounds::FrameKnown(const QMargins& frame, bool normal) {
  // No frame yet (or no window manager at all): keep waiting; a window the
  // user has maximised or minimised is left alone.
  if (!awaitingFrame_ || frame.isNull() || !normal) return std::nullopt;
  awaitingFrame_ = false;
  if (frame == guessed_) return std::nullopt;
  return For(frame);
}

OuterBounds::Placement OuterBounds::For(const QMargins& frame) const {
  const QSize inside(std::max(1, outer_.width() - frame.left() - frame.right()),
                     std::max(1, outer_.height() - frame.top() - frame.bottom()));
  return {outer_.topLeft(), inside};
}
