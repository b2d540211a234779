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
  area_ = screen;
  awaitingFrame_ = true;
  guessed_ = frameGuess;
  placement_ = For(frameGuess);
  return placement_;
}

std::optional<OuterBounds::Placement> OuterBounds::FrameKnown(const QMargins& frame, const QPoint& position,
                                                             bool normal) {
  // No frame yet (or no window manager at all): keep waiting; a window the
  // user has maximised or minimised is left alone.
  if (!awaitingFrame_ || frame.isNull() || !normal) return std::nullopt;
  awaitingFrame_ = false;
  if (frame == guessed_ && position == placement_.framePosition) return std::nullopt;
  return For(frame);
}

OuterBounds::Placement OuterBounds::For(const QMargins& frame) const {
  if (frame.isNull()) {
    // No frame known: the client takes the whole box, as it does without a
    // window manager, unless the box with a frame the desktop may still
    // draw around it would not fit; then that box is fitted and the client
    // is what is left inside it.
    const QRect framed = outer_.marginsAdded(kSafeFrame);
    if (area_.isEmpty() || area_.contains(framed)) return {outer_.topLeft(), outer_.size()};
    const QRect placed = Fitted(framed, area_);
    return {placed.topLeft(), Inside(placed.size(), kSafeFrame)};
  }
  const QRect placed = Fitted(outer_, area_);
  return {placed.topLeft(), Inside(placed.size(), frame)};
}

QSize OuterBounds::Inside(const QSize& outer, const QMargins& frame) {
  return {std::max(1, outer.width() - frame.left() - frame.right()),
          std::max(1, outer.height() - frame.top() - frame.bottom())};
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
