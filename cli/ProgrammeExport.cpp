#include "cli/ProgrammeExport.h"

#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/ExportFormat.h"
#include "cli/FlacSink.h"
#include "cli/LoopResampler.h"
#include "cli/SoundFileSink.h"
#include "cli/StopSignals.h"
#include "cli/WavSink.h"
#include "cli/Options.h"
#include "cli/Usage.h"
#include "platform/OutputFile.h"

namespace {

constexpr uint32_t kFadeMilliseconds = 5;
constexpr uint64_t kLoopsBetweenChecks = 8;  // about 24 s of sound, a few ms to write

// A progress bar on standard error when it is a terminal, redrawn a few
// times a second at most.
class Progress {
 public:
  explicit Progress(uint64_t total) : total_(total), shown_(isatty(STDERR_FILENO)) {}
  void Show(int step, int count, uint64_t done, bool now = false) {
    if (!shown_) return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - last_ < std::chrono::milliseconds(250)) return;
    last_ = time;
    constexpr int kCells = 30;
    // A zero total counts as complete, which also avoids dividing by zero. The percentage comes
    // from the filled cells, so 7 of 30 show 23%.
    const int filled = total_ == 0 ? kCells : static_cast<int>(done * kCells / total_);
    std::fprintf(stderr, "\rexporting step %d/%d  [%s%s]  %3d%%\x1b[K", step, count, std::string(filled, '#').c_str(),
                 std::string(kCells - filled, '-').c_str(), filled * 100 / kCells);
  }
  void Done() {
    if (shown_) std::fputs("\n", stderr);
  }
  void Clear() {
    if (shown_) std::fputs("\r\x1b[K", stderr);
  }

 private:
  const uint64_t total_;
  const bool shown_;
  std::chrono::steady_clock::time_point last_{};
};

RunEnd CannotWrite(const std::string& shown, const std::string& why) {
  // A write that found its reader gone raised SIGPIPE, held back (see
  // RunProgramme): that is a stop, not a failure to report.
  if (const int signal = StopSignals().Pending()) return {128 + signal, signal};
  std::fprintf(stderr, "tonegen: cannot write %s: %s\n", shown.c_str(), why.c_str());
  return {kExitFailure, 0};
}

// For what the path, rate or plan rules out, before the output is opened; hence the usage status,
// not the failure one.
RunEnd Refuse(const std::string& why) {
  std::fprintf(stderr, "tonegen: %s\n", why.c_str());
  return {kExitUsage, 0};
}

// Why the plan cannot be exported, if it cannot.
std::string PlanRefusal(const Plan& plan) {
  for (const PlannedStep& step : plan.steps)
    if (step.milliseconds == 0)
      return "step " + std::to_string(step.number) +
             " waits for a key (0 minutes), which a file cannot: give it a length (--minutes)";
  return {};
}

// The step's frames after its whole loops: the image from its start, the
// last `fade` of them fading to nearly nothing.
std::vector<uint8_t> StepRest(const uint8_t* image, const ExportShape& shape, const StepParts& parts) {
  const size_t bytes = shape.FrameBytes(), samples = static_cast<size_t>(shape.channels);
  std::vector<uint8_t> rest(parts.rest * bytes);
  for (size_t frame = 0; frame < parts.rest; ++frame) {
    const uint8_t* from = image + (frame % shape.imageFrames) * bytes;
    uint8_t* to = rest.data() + frame * bytes;
    const uint64_t left = parts.rest - frame;  // fades while left <= fade
    for (size_t s = 0; s < samples; ++s) {
      if (shape.bits == 16) {
        int32_t value = static_cast<int16_t>(from[2 * s] | from[2 * s + 1] << 8);
        // With a fade of 240 frames, a sample of 10000 becomes 9958 at the fade's first frame and
        // 41 at its last; dividing by fade + 1 avoids both full level and zero gain. The signed
        // casts keep negative samples from turning into huge unsigned values.
        if (left <= parts.fade) value = static_cast<int32_t>(value * static_cast<int64_t>(left) / int64_t(parts.fade + 1));
        to[2 * s] = static_cast<uint8_t>(value);
        to[2 * s + 1] = static_cast<uint8_t>(value >> 8);
      } else {
        // Eight-bit samples are unsigned around 128; fading the raw byte would slide towards 0,
        // the lowest level, rather than silence. A byte of 228 is 100 here and ends a 240-frame
        // fade as 128.
        int32_t value = from[s] - 128;
        if (left <= parts.fade) value = static_cast<int32_t>(value * static_cast<int64_t>(left) / int64_t(parts.fade + 1));
        to[s] = static_cast<uint8_t>(value + 128);
      }
    }
  }
  return rest;
}

class Exporter {
 public:
  // `resampler`: each step's image goes through it first, when the format
  // is written at another rate than the tones'; `shape` is then the
  // resampled one. `shown`: the file as messages name it.
  Exporter(const Plan& plan, TToneGen& generator, bool envelope, const ExportShape& shape, LoopResampler* resampler,
           const std::string& shown)
      : plan_(plan),
        generator_(generator),
        envelope_(envelope),
        shape_(shape),
        resampler_(resampler),
        shown_(shown),
        progress_(shape.TotalFrames()) {}

  // Writes every step to the sink; on a stop signal returns it.
  RunEnd Write(ExportSink& sink) {
    for (size_t i = 0; i < plan_.steps.size(); ++i) {
      SetUpStep(generator_, plan_.steps[i]);
      if (!(envelope_ ? generator_.PrepareADSR() : generator_.Prepare())) return Failed("not enough memory for the image");
      const uint8_t* image = generator_.GetDataBuffer() + kWaveHeaderSize;
      if (resampler_ != nullptr && (image = resampler_->Resample(image)) == nullptr) return Failed(resampler_->Error());
      const StepParts parts = SplitStep(shape_.stepFrames[i], shape_.imageFrames, shape_.fadeFrames);
      for (uint64_t loops = 0; loops < parts.loops;) {
        const uint64_t batch = std::min(kLoopsBetweenChecks, parts.loops - loops);
        if (!sink.WriteLoops(image, batch)) return Failed(sink.Error());
        loops += batch;
        written_ += batch * shape_.imageFrames;
        if (const int signal = stops_.Pending()) return Stopped(signal);
        progress_.Show(plan_.steps[i].number, plan_.count, written_);
      }
      if (parts.rest > 0) {
        const std::vector<uint8_t> rest = StepRest(image, shape_, parts);
        if (!sink.WriteFrames(rest.data(), parts.rest)) return Failed(sink.Error());
        written_ += parts.rest;
      }
      if (!sink.EndStep()) return Failed(sink.Error());
    }
    if (!sink.Finish()) return Failed(sink.Error());
    progress_.Show(plan_.steps.back().number, plan_.count, written_, true);
    progress_.Done();
    return {};
  }

 private:
  RunEnd Failed(const std::string& why) {
    // A write that found its reader gone raised SIGPIPE, held back: that
    // is a stop, not a failure to report.
    if (const int signal = stops_.Pending()) return Stopped(signal);
    progress_.Clear();
    return CannotWrite(shown_, why);
  }
  RunEnd Stopped(int signal) {
    progress_.Clear();
    return {128 + signal, signal};
  }

  const Plan& plan_;
  TToneGen& generator_;
  const bool envelope_;
  const ExportShape& shape_;
  LoopResampler* resampler_;
  const std::string& shown_;
  Progress progress_;
  StopSignals stops_;
  uint64_t written_ = 0;
};

}  // namespace

// Rounds each step's end on the running total and takes differences, so rounding errors do not add
// up. Two 5 ms steps at 44100 Hz end at frames 221 and 441, giving 221 and 220; rounded one by one
// they would total 442.
std::vector<uint64_t> StepFrames(const Plan& plan, uint32_t rate) {
  std::vector<uint64_t> frames;
  uint64_t milliseconds = 0, end = 0;
  for (const PlannedStep& step : plan.steps) {
    milliseconds += static_cast<uint64_t>(step.milliseconds);
    const uint64_t next = (milliseconds * rate + 500) / 1000;
    frames.push_back(next - end);
    end = next;
  }
  return frames;
}

RunEnd ExportProgramme(const Plan& plan, TToneGen& generator, bool envelope, const ExportSettings& settings) {
  const bool standardOutput = settings.path == "-";
  const std::string shown = standardOutput ? std::string("standard output") : Quoted(Printable(settings.path));
  const auto format = FormatOfPath(settings.path);
  if (!format) return Refuse(shown + ": the format comes from the extension: .wav, .flac, .ogg, .opus or .mp3");
  if (std::string why = PlanRefusal(plan); !why.empty()) return Refuse(why);
  // The tones' own rate and samples, or the rate the format carries, with
  // each step's loop resampled to it in 16 bits.
  const uint32_t toneRate = TToneGen::SampleRate(generator.Quality());
  const int toneBits = TToneGen::SampleBits(generator.Resolution());
  ExportShape shape;
  shape.rate = ExportRate(*format, toneRate);
  shape.channels = generator.Stereo() ? 2 : 1;
  shape.bits = shape.rate == toneRate ? toneBits : 16;
  shape.imageFrames = static_cast<size_t>(shape.rate) * kStepImageMilliseconds / 1000;
  shape.fadeFrames = shape.rate * kFadeMilliseconds / 1000;
  shape.title = plan.title;
  std::optional<LoopResampler> resampler;
  if (shape.rate != toneRate) {
    resampler.emplace(toneRate, shape.rate, shape.channels, toneBits,
                      static_cast<size_t>(toneRate) * kStepImageMilliseconds / 1000);
    std::fprintf(stderr, "tonegen: %s carries at most %u Hz: the tones, made at %u Hz, are resampled to it\n",
                 std::string(FormatName(*format)).c_str(), shape.rate, toneRate);
  }
  shape.stepFrames = StepFrames(plan, shape.rate);
  if (*format == ExportFormat::kFlac && shape.TotalFrames() > kFlacMaxFrames)
    return Refuse(shown + ": FLAC counts at most 2^36 frames (8 days at 96000 Hz); this programme is longer");
  if (*format == ExportFormat::kWav && NeedsRf64(shape.TotalFrames() * shape.FrameBytes()))
    std::fprintf(stderr, "tonegen: %s holds more than WAV's 4 GiB: it is written as RF64\n", shown.c_str());

  // A WAV file's size is known: where it is written in place, its room is
  // reserved before a byte changes.
  const uint64_t size = *format == ExportFormat::kWav ? shape.TotalFrames() * shape.FrameBytes() + 81 : 0;
  platform::OutputFile file =
      standardOutput ? platform::OutputFile::StandardOutput() : platform::OutputFile::Open(settings.path, size);
  if (!file.IsOpen()) return CannotWrite(shown, std::strerror(file.Error()));
  std::string why;
  std::unique_ptr<ExportSink> sink;
  if (*format == ExportFormat::kWav)
    sink = MakeWavSink(file.Descriptor(), shape);
  else if (*format == ExportFormat::kFlac)
    sink = MakeFlacSink(file.Descriptor(), shape, settings.flacLevel);
  else
    sink = MakeSoundFileSink(file.Descriptor(), *format, shape, why);
  if (!sink) return CannotWrite(shown, why.empty() ? std::strerror(errno) : why);
  const RunEnd end = Exporter(plan, generator, envelope, shape, resampler ? &*resampler : nullptr, shown).Write(*sink);
  sink.reset();
  if (end.status != 0) return end;  // `file` goes, and the old file stays as it was
  if (!file.Commit()) return CannotWrite(shown, std::strerror(file.Error()));
  return {};
}
