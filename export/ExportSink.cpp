#include "export/ExportSink.h"

#include <algorithm>
#include <numeric>

uint64_t ExportShape::TotalFrames() const { return std::accumulate(stepFrames.begin(), stepFrames.end(), uint64_t{0}); }

StepParts SplitStep(uint64_t frames, size_t imageFrames, size_t fadeFrames) {
  StepParts parts;
  if (frames % imageFrames != 0) parts.fade = std::min<uint64_t>(frames, fadeFrames);
  parts.loops = (frames - parts.fade) / imageFrames;
  parts.rest = frames - parts.loops * imageFrames;
  return parts;
}
