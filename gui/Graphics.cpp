/*
 * Turns stored colours, fonts and cursors into Qt's own types when they are needed, and tells a
 * font's owner when it changes. System colours are read from the palette on each call, so a result
 * the caller keeps does not follow a later palette change.
 */
#include "gui/Graphics.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cstdlib>

QColor ToQColor(TColor color) {
  if ((color & kSystemColor) == kSystemColor) {
    const QPalette palette = QApplication::palette();
    switch (color) {
      case clBtnFace: return palette.color(QPalette::Button);
      case clWindowText: return palette.color(QPalette::WindowText);
      case clWindow: return palette.color(QPalette::Base);
      case clBtnText: return palette.color(QPalette::ButtonText);
      default: return palette.color(QPalette::Window);
    }
  }
  // Red is the lowest byte: clGreen, 0x008000, gives (0, 128, 0) and clBlue, 0xFF0000, gives (0,
  // 0, 255).
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

std::string SubstituteFontName(const std::string& name) {
  if (name == "MS Sans Serif") return "Liberation Sans";
  return name;
}

void TFont::SetName(std::string name) {
  name_ = std::move(name);
  Changed();
}
void TFont::SetHeight(int height) {
  height_ = height;
  Changed();
}
void TFont::SetStyle(TFontStyles style) {
  style_ = style;
  Changed();
}
void TFont::SetColor(TColor color) {
  color_ = color;
  Changed();
}

QFont TFont::ToQFont() const {
  QFont font(QString::fromStdString(SubstituteFontName(name_)));
  // Qt takes only sizes above zero: -11 gives 11, and 0 gives 1.
  font.setPixelSize(std::max(1, std::abs(height_)));
  font.setBold((style_ & fsBold) != 0);
  font.setItalic((style_ & fsItalic) != 0);
  font.setUnderline((style_ & fsUnderline) != 0);
  font.setStrikeOut((style_ & fsStrikeOut) != 0);
  return font;
}

std::optional<Qt::CursorShape> ToQtCursor(TCursor cursor) {
  switch (cursor) {
    case crDefault: return std::nullopt;
    case crArrow: return Qt::ArrowCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crHandPoint: return Qt::PointingHandCursor;
  }
  // Numbers with no case above come out like crDefault, with no shape.
  return std::nullopt;
}
