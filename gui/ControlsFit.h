#pragma once
// ControlsFit: a form's controls in a client area shorter than they reach,
// as a window shrunk to fit a small screen (larger text) has. The control
// that can give way (a memo: its text can be read in less height) gets
// shorter by what is missing, and the controls below it move up as much,
// so that the ones at the foot (the information window's link) stay in
// the window. It gives no more than down to kMinimumHeight; with nothing
// to give way, or room enough, the controls stay as designed.
#include <QRect>
#include <vector>

namespace controls_fit {

constexpr int kMinimumHeight = 48;
// Room kept below the lowest control.
constexpr int kFootMargin = 2;

// `designed` are the controls' bounds as stored (client pixels), `giving`
// the index of the one that gives way (-1: none); the result holds the
// bounds to show in a client `clientHeight` pixels high, in the same order.
std::vector<QRect> Fitted(const std::vector<QRect>& designed, int giving, int clientHeight);

}  // namespace controls_fit
