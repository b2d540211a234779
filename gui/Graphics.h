#pragma once
// Colours, fonts and cursors as the stored descriptions give them
// (GraphicsProperties.h stores them), and their Qt equivalents.
//
// A TColor is either a plain colour, 0x00BBGGRR, or one of the system's
// colours (the kSystemColor bit plus an index), which is looked up in the
// application's palette when it is used.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QColor>
#include <QFont>
#include <Qt>

using TColor = uint32_t;
constexpr TColor kSystemColor = 0xFF000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = kSystemColor | 1;
constexpr TColor clWindowText = kSystemColor | 2;
constexpr TColor clWindow = kSystemColor | 3;
constexpr TColor clBtnText = kSystemColor | 4;

// The colour as Qt shows it; system colours come from the application palette.
QColor ToQColor(TColor color);

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// The face that stands in for a font name the descriptions use: "MS Sans
// Serif" is drawn with Liberation Sans (fonts-liberation), whose widths are
// close to it; other names are passed on to Qt.
std::string SubstituteFontName(const std::string& name);

// A font: face name, height in pixels (negative as stored means the
// character height, positive the cell height; both are used as the pixel
// size), style and colour. Each change calls OnChange so that the control
// owning the font can show it.
class TFont {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  int Height() const { return height_; }
  void SetHeight(int height);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Charset() const { return charset_; }
  void SetCharset(int charset) { charset_ = charset; }

  QFont ToQFont() const;
  std::function<void()> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
  int charset_ = 1;  // the default character set
};

enum TCursor : int16_t {
  crDefault = 0,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crHourGlass = -11,
  crHandPoint = -21,
};
// The Qt shape; crDefault has none (the widget takes its parent's).
std::optional<Qt::CursorShape> ToQtCursor(TCursor cursor);
