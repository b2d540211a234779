#pragma once
// OuterBounds: where a form's window goes, from its outer bounds (frame
// included), whatever frame the window manager gives it.
//
// A window's frame is known only after the window manager has framed it,
// which happens after the window is first shown. So the bounds are applied
// before showing with the frame guessed (the one an earlier window got, or
// none), and once more when the real frame turns out different. After that
// the window is the user's: minimising, maximising, restoring, hiding and
// showing again never put it back, until new bounds are set.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class OuterBounds {
 public:
  // What to apply to the window: the frame's top-left corner (Qt's move())
  // and the size inside the frame (Qt's resize()).
  struct Placement {
    QPoint framePosition;
    QSize clientSize;
    bool operator==(const Placement&) const = default;
  };

  // New outer bounds, applied at the next showing (or at once when visible).
  void Set(const QRect& outer);
  const QRect& Outer() const { return outer_; }
  // True until the bounds have been applied to a shown window.
  bool Pending() const { return pending_; }

  // The window is about to be shown by the program (or is shown and new
  // bounds were set): the placement to apply, if any, for that frame guess.
  std::optional<Placement> BeforeShow(const QMargins& frameGuess);
  // The window is shown and its frame is now `frame` (none yet: null
  // margins). `normal` is false while it is minimised, maximised or full
  // screen. Returns the correction to apply when the frame differs from the
  // one guessed; at most one correction per application of the bounds.
  std::optional<Placement> FrameKnown(const QMargins& frame, bool normal);

 private:
  Placement For(const QMargins& frame) const;

  QRect outer_{0, 0, 320, 240};
  bool pending_ = true;
  bool awaitingFrame_ = false;
  QMargins guessed_;
};
