#pragma once
// The whole programme as one audio file, in the format its extension
// names. Each step is its image looped (see ExportSink.h for how steps end
// and join); the file's length is exactly the sum of the steps, step k
// starting at the sum of the steps before it, rounded to the frame.
//
// The export says nothing itself: what it has to tell (a note, its
// progress, its end and why) goes to the caller, which owns the terminal
// and the stop signals.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programme/ProgrammePlan.h"
#include "tonegen/ToneSettings.h"

struct ExportSettings {
  std::string path;  // "-": standard output
  int flacLevel = 5;
};

struct ExportCallbacks {
  // A note before the first byte: the tones resampled, the file RF64.
  std::function<void(const std::string&)> notice;
  // `done` of `total` frames written, in step `step` (its number) of
  // `count`; `final` once, when the last byte is written.
  std::function<void(int step, int count, uint64_t done, uint64_t total, bool final)> progress;
  // Once the writing has begun, its end: whole (the file is then
  // committed) or given up.
  std::function<void(bool whole)> finished;
  // The stop signal that is pending, 0 for none: asked after every batch of
  // loops, and after a failed write (a reader gone raises SIGPIPE).
  std::function<int()> pendingStop;
};

struct ExportEnd {
  enum class Kind { kWritten, kRefused, kCannotWrite, kStopped };
  Kind kind = Kind::kWritten;
  std::string why;  // kRefused: the whole message; kCannotWrite: the reason
  int signal = 0;   // kStopped
};

// Writes the plan's steps, each step's image built from `tone` (the tone
// options' settings) with the step's frequency, decimals and all, and
// waveform, as long as the frequency needs for whole cycles (StepSettings);
// `envelope` shapes each image. `shown`: the file as the messages name it.
// Anything but kWritten leaves the old file as it was.
ExportEnd WriteExport(const Plan& plan, const ToneSettings& tone, bool envelope, const ExportSettings& settings,
                      const std::string& shown, const ExportCallbacks& callbacks);

// The frames of each step at `rate`: step k ends at the sum of the steps up
// to k, rounded to the nearest frame, so no rounding adds up.
std::vector<uint64_t> StepFrames(const Plan& plan, uint32_t rate);
