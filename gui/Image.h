#pragma once
// TImage: a picture drawn at its own size from the control's top-left
// corner, clipped to the control; no stretching, no centring. The stored
// Picture.Data holds a JPEG file, decoded with libjpeg.
#include <cstdint>
#include <vector>

#include <QImage>

#include "gui/Control.h"

class TImage : public TControl {
 public:
  explicit TImage(TForm& form);
  // Decodes and shows a JPEG picture; throws EInvalidGraphic.
  void LoadJpeg(const std::vector<uint8_t>& jpeg);
  const QImage& Picture() const { return picture_; }
  // The JPEG file last loaded, as it is stored.
  const std::vector<uint8_t>& Jpeg() const { return jpeg_; }

 private:
  QImage picture_;
  std::vector<uint8_t> jpeg_;
};
