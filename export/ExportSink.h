#pragma once
// Where an export's samples go: an encoder writing one file. A step is
// written as whole loops of its image first, then any frames after the last
// whole loop, then EndStep; Finish ends the file. Samples are the image's:
// 16-bit signed little-endian or 8-bit unsigned, channels interleaved.
// Each step has its own image length: three seconds for whole hertz, longer
// where a fractional frequency needs more to hold whole cycles.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ExportShape {
  uint32_t rate = 0;
  int channels = 1;
  int bits = 16;
  std::vector<size_t> imageFrames;      // frames of one loop of each step's image, in order
  size_t fadeFrames = 0;                // of the fade that ends a step inside a loop
  std::vector<uint64_t> stepFrames;     // frames of each step, in order
  std::string title;                    // the programme's, for the file's tags
  uint64_t TotalFrames() const;
  size_t FrameBytes() const { return static_cast<size_t>(channels) * (bits / 8); }
};

// How a step of `frames` frames is written: whole loops of its image, then
// the rest, whose last `fade` frames fade out. A step that ends inside a
// loop would otherwise stop mid-wave, a click before the next step; one of
// whole loops ends where the image does, on a whole cycle (the image holds
// whole cycles of its frequency), and needs no fade.
struct StepParts {
  uint64_t loops = 0;
  uint64_t rest = 0;  // frames after the loops, the fade included
  uint64_t fade = 0;
};
StepParts SplitStep(uint64_t frames, size_t imageFrames, size_t fadeFrames);

class ExportSink {
 public:
  virtual ~ExportSink() = default;
  // `times` whole loops of the step's image at `image`, `frames` frames.
  virtual bool WriteLoops(const uint8_t* image, size_t frames, uint64_t times) = 0;
  // `frames` frames that follow in the same step.
  virtual bool WriteFrames(const uint8_t* data, size_t frames) = 0;
  virtual bool EndStep() { return true; }
  virtual bool Finish() = 0;
  // What went wrong, after a call returned false.
  virtual std::string Error() const = 0;

 protected:
  // WriteLoops for a sink that takes a loop as any other frames.
  bool WriteEachLoop(const uint8_t* image, size_t frames, uint64_t times) {
    for (uint64_t i = 0; i < times; ++i)
      if (!WriteFrames(image, frames)) return false;
    return true;
  }
};
