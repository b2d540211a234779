/*
 * Keeps the decoded picture in the control and lets the widget paint it through a reference, so a
 * new picture needs only a repaint.
 */
#include "gui/Image.h"

#include <QPainter>
#include <QWidget>

#include "gui/Jpeg.h"

namespace {
class PictureWidget : public QWidget {
 public:
  explicit PictureWidget(const QImage& picture) : picture_(picture) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);  // a widget's painter clips to its own rectangle
    painter.drawImage(0, 0, picture_);
  }

 private:
  const QImage& picture_;
};
}  // namespace

TImage::TImage(TForm& form) : TControl(form, new PictureWidget(picture_)) {}

void TImage::LoadJpeg(const std::vector<uint8_t>& jpeg) {
  const DecodedJpeg decoded = DecodeJpeg(jpeg.data(), jpeg.size());
  QImage image(decoded.width, decoded.height, QImage::Format_RGB888);
  const size_t stride = size_t(decoded.width) * 3;
  // Copied row by row, because QImage pads its lines to a multiple of four bytes: 5 pixels take 15
  // bytes in the source and 16 in the image.
  for (int y = 0; y < decoded.height; ++y)
    std::copy_n(decoded.rgb.data() + stride * size_t(y), stride, image.scanLine(y));
  // Reached only once decoding has succeeded, so a throw leaves the old picture and file in place.
  picture_ = std::move(image);
  jpeg_ = jpeg;
  Widget()->update();
}
