#include "gui/Jpeg.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// jump back to DecodeInto, which cleans up and reports the message.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void IgnoreMessage(j_common_ptr, int) {}

// A header of a few bytes can claim 65500 x 65500 pixels; decoding that
// would take gigabytes. Pictures on a window stay far below these bounds
// (an 8K screen has 33.2 million pixels).
constexpr JDIMENSION kMaxSide = 16384;
constexpr uint64_t kMaxPixels = uint64_t{1} << 25;
// libjpeg's own working memory (a progressive picture buffers every
// coefficient); past it libjpeg stops with an error instead of allocating.
constexpr long kMaxLibjpegMemory = 320L << 20;

bool TooLarge(const jpeg_decompress_struct& info) {
  return info.image_width > kMaxSide || info.image_height > kMaxSide ||
         uint64_t{info.image_width} * info.image_height > kMaxPixels;
}

// Plain C-style on purpose: no object with a destructor lives across the
// setjmp, so the jump skips nothing. Returns false with the message set.
bool DecodeInto(const uint8_t* data, size_t size, DecodedJpeg& out, ErrorManager& errors) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.emit_message = IgnoreMessage;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxLibjpegMemory;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (TooLarge(info)) {
    std::snprintf(errors.message, sizeof errors.message, "picture too large (%u x %u pixels)",
                  info.image_width, info.image_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.components = info.num_components;
  const size_t stride = size_t{info.output_width} * 3;
  out.rgb.resize(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.rgb.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

DecodedJpeg DecodeJpeg(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) throw EInvalidGraphic("JPEG error: no data");
  DecodedJpeg out;
  ErrorManager errors{};
  if (!DecodeInto(data, size, out, errors)) throw EInvalidGraphic(std::string("JPEG error: ") + errors.message);
  return out;
}
