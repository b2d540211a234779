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
//
// Bounds that do not fit the screen the window opens on (larger text, a
// small screen) are moved onto it, and shrunk only where the screen is
// smaller than the window; bounds that fit are applied as they are. Where
// the frame is not known, a window that would not fit with a frame around
// it is fitted with a safe frame counted, so that its title bar and the
// foot of its client are on the screen whatever frame it gets. A
// window manager that puts the window elsewhere than asked (one that
// reports no frame, or reads the position as the client's) gets the
// position once more when the window is framed, and no more after that,
// so nothing drifts from one showing to the next.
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
  // bounds were set) on a screen whose free area is `screen` (empty: not
  // known): the placement to apply, if any, for that frame guess.
  std::optional<Placement> BeforeShow(const QMargins& frameGuess, const QRect& screen = {});
  // The window is shown, its frame is now `frame` (none yet: null margins)
  // and its frame's top-left corner is at `position`. `normal` is false
  // while it is minimised, maximised or full screen. Returns the correction
  // to apply when the frame differs from the one guessed or the window is
  // not where it was put; at most one per application of the bounds.
  std::optional<Placement> FrameKnown(const QMargins& frame, const QPoint& position, bool normal);

  // The outer bounds moved (and, where they must, shrunk) onto `area`.
  static QRect Fitted(QRect outer, const QRect& area);

  // The frame counted for a window that does not fit while the desktop has
  // not said what frame it draws (a window manager that reports none, or
  // one that has not framed a window yet): room for a title bar and
  // borders as large as desktops draw them. Qt asks X11 window managers to
  // put the frame's corner where the window is moved, so a frame up to
  // this size stays inside the box, and the window is not narrowed (or
  // lowered) where the box with this frame fits.
  static constexpr QMargins kSafeFrame{12, 48, 12, 12};

 private:
  Placement For(const QMargins& frame) const;
  // The client's size in an outer box of `outer` with `frame`, at least 1 x 1.
  static QSize Inside(const QSize& outer, const QMargins& frame);

  QRect outer_{0, 0, 320, 240};
  QRect area_;  // the screen's free area at the last showing
  Placement placement_;  // the last placement applied
  bool pending_ = true;
  bool awaitingFrame_ = false;
  QMargins guessed_;
};
