#include "gui/OuterBounds.h"

#include <algorithm>

void OuterBounds::Set(const QRect& outer) {
  outer_ = outer;
  pending_ = true;
  awaitingFrame_ = false;
}

std::optional<OuterBounds::Placement> OuterBounds::BeforeShow(const QMargins& frameGuess, const QRect& screen) {
  if (!pending_) return std::nullopt;
  pending_ = false;
  placed_ = Fitted(outer_, screen);
  awaitingFrame_ = true;
  guessed_ = frameGuess;
  return For(frameGuess);
}

std::optional<OuterBounds::Placement> OuterBounds::FrameKnown(const QMargins& frame, const QPoint& position,
                                                             bool normal) {
  // No frame yet (or no window manager at all): keep waiting; a window the
  // user has maximised or minimised is left alone.
  if (!awaitingFrame_ || frame.isNull() || !normal) return std::nullopt;
  awaitingFrame_ = false;
  if (frame == guessed_ && position == placed_.topLeft()) return std::nullopt;
  return For(frame);
}

OuterBounds::Placement OuterBounds::For(const QMargins& frame) const {
  const QSize inside(std::max(1, placed_.width() - frame.left() - frame.right()),
                     std::max(1, placed_.height() - frame.top() - frame.bottom()));
  return {placed_.topLeft(), inside};
}

QRect OuterBounds::Fitted(QRect outer, const QRect& area) {
  if (area.isEmpty()) return outer;
  outer.setWidth(std::min(outer.width(), area.width()));
  outer.setHeight(std::min(outer.height(), area.height()));
  if (outer.right() > area.right()) outer.moveRight(area.right());
  if (outer.bottom() > area.bottom()) outer.moveBottom(area.bottom());
  if (outer.left() < area.left()) outer.moveLeft(area.left());
  if (outer.top() < area.top()) outer.moveTop(area.top());
  return outer;
}
