#include "export/ProgrammeExport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "export/ExportFormat.h"
#include "export/FlacSink.h"
#include "export/LoopResampler.h"
#include "platform/Samples.h"
#include "export/SoundFileSink.h"
#include "export/WavSink.h"
#include "platform/OutputFile.h"
#include "tonegen/ToneSamples.h"

namespace {

// Loops are written in batches of about 24 s of sound (8 loops of a
// three-second image, fewer of a longer one), a few ms to write, with a
// look at the stop signals after each.
constexpr uint64_t kMillisecondsBetweenChecks = 24000;

ExportEnd Refused(std::string why) { return {ExportEnd::Kind::kRefused, std::move(why), 0}; }

// A write that found its reader gone raised SIGPIPE, held back by the
// caller: that is a stop, not a failure to report.
ExportEnd CannotWrite(const ExportCallbacks& callbacks, std::string why) {
  if (const int signal = callbacks.pendingStop()) return {ExportEnd::Kind::kStopped, {}, signal};
  return {ExportEnd::Kind::kCannotWrite, std::move(why), 0};
}

// Why the plan cannot be exported, if it cannot.
std::string PlanRefusal(const Plan& plan) {
  for (const PlannedStep& step : plan.steps)
    if (step.milliseconds == 0)
      return "step " + std::to_string(step.number) +
             " waits for a key (0 minutes), which a file cannot: give it a length (--minutes)";
  return {};
}

// The step's frames after its whole loops: its image (`imageFrames` long)
// from its start, the last `fade` of them fading to nearly nothing.
std::vector<uint8_t> StepRest(const uint8_t* image, size_t imageFrames, const ExportShape& shape,
                              const StepParts& parts) {
  const size_t bytes = shape.FrameBytes(), samples = static_cast<size_t>(shape.channels);
  std::vector<uint8_t> rest(parts.rest * bytes);
  for (size_t frame = 0; frame < parts.rest; ++frame) {
    const uint8_t* from = image + (frame % imageFrames) * bytes;
    uint8_t* to = rest.data() + frame * bytes;
    const uint64_t left = parts.rest - frame;  // fades while left <= fade
    for (size_t s = 0; s < samples; ++s) {
      int32_t value = platform::SampleAt(from, s, shape.bits);
      if (left <= parts.fade) value = platform::FadedSample(value, left, parts.fade);
      platform::PutSample(to, s, shape.bits, value);
    }
  }
  return rest;
}

class Exporter {
 public:
  // `resampler`: each step's image goes through it first, when the format
  // is written at another rate than the tones'; `shape` is then the
  // resampled one.
  Exporter(const Plan& plan, const ToneSettings& tone, bool envelope, const ExportShape& shape, LoopResampler* resampler,
           const ExportCallbacks& callbacks)
      : plan_(plan),
        tone_(tone),
        envelope_(envelope),
        shape_(shape),
        resampler_(resampler),
        callbacks_(callbacks) {}

  // Writes every step to the sink; on a stop signal returns it.
  ExportEnd Write(ExportSink& sink) {
    for (size_t i = 0; i < plan_.steps.size(); ++i) {
      const ToneSettings step = StepSettings(tone_, plan_.steps[i]);
      if (!Build(step)) return Failed("not enough memory for the image");
      const uint8_t* image = samples_.data();
      const size_t toneFrames = static_cast<size_t>(TToneGen::SampleRate(step.quality)) * step.duration / 1000;
      if (resampler_ != nullptr && (image = resampler_->Resample(image, toneFrames)) == nullptr)
        return Failed(resampler_->Error());
      const size_t imageFrames = shape_.imageFrames[i];
      const StepParts parts = SplitStep(shape_.stepFrames[i], imageFrames, shape_.fadeFrames);
      const uint64_t loopsBetweenChecks = std::max<uint64_t>(1, kMillisecondsBetweenChecks / step.duration);
      for (uint64_t loops = 0; loops < parts.loops;) {
        const uint64_t batch = std::min(loopsBetweenChecks, parts.loops - loops);
        if (!sink.WriteLoops(image, imageFrames, batch)) return Failed(sink.Error());
        loops += batch;
        written_ += batch * imageFrames;
        if (const int signal = callbacks_.pendingStop()) return Stopped(signal);
        Progress(plan_.steps[i].number, false);
      }
      if (parts.rest > 0) {
        const std::vector<uint8_t> rest = StepRest(image, imageFrames, shape_, parts);
        if (!sink.WriteFrames(rest.data(), parts.rest)) return Failed(sink.Error());
        written_ += parts.rest;
      }
      if (!sink.EndStep()) return Failed(sink.Error());
    }
    if (!sink.Finish()) return Failed(sink.Error());
    Progress(plan_.steps.back().number, true);
    callbacks_.finished(true);
    return {};
  }

 private:
  // The step's samples into samples_, with the spare bytes the synthesis
  // needs behind them.
  bool Build(const ToneSettings& step) {
    try {
      samples_.resize(static_cast<size_t>(SampleBytes(step) + kSpareBytes));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return SynthesizeSamples(step, envelope_, samples_.data());
  }
  void Progress(int step, bool final) { callbacks_.progress(step, plan_.count, written_, shape_.TotalFrames(), final); }
  ExportEnd Failed(const std::string& why) {
    ExportEnd end = CannotWrite(callbacks_, why);
    callbacks_.finished(false);
    return end;
  }
  ExportEnd Stopped(int signal) {
    callbacks_.finished(false);
    return {ExportEnd::Kind::kStopped, {}, signal};
  }

  const Plan& plan_;
  const ToneSettings& tone_;
  const bool envelope_;
  const ExportShape& shape_;
  LoopResampler* resampler_;
  const ExportCallbacks& callbacks_;
  uint64_t written_ = 0;
  std::vector<uint8_t> samples_;
};

}  // namespace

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

ExportEnd WriteExport(const Plan& plan, const ToneSettings& tone, bool envelope, const ExportSettings& settings,
                      const std::string& shown, const ExportCallbacks& callbacks) {
  const auto format = FormatOfPath(settings.path);
  if (!format) return Refused(shown + ": the format comes from the extension: .wav, .flac, .ogg, .opus or .mp3");
  if (std::string why = PlanRefusal(plan); !why.empty()) return Refused(why);
  // The tones' own rate and samples, or the rate the format carries, with
  // each step's loop resampled to it in 16 bits.
  const uint32_t toneRate = TToneGen::SampleRate(tone.quality);
  const int toneBits = TToneGen::SampleBits(tone.resolution);
  ExportShape shape;
  shape.rate = ExportRate(*format, toneRate);
  shape.channels = tone.stereo ? 2 : 1;
  shape.bits = shape.rate == toneRate ? toneBits : 16;
  // Each step's image at the written rate: whole tens of milliseconds, so
  // whole frames at every rate.
  for (const PlannedStep& step : plan.steps)
    shape.imageFrames.push_back(static_cast<size_t>(shape.rate) * static_cast<size_t>(StepImageMilliseconds(step)) /
                                1000);
  shape.fadeFrames = platform::FadeFrames(shape.rate);
  shape.title = plan.title;
  std::optional<LoopResampler> resampler;
  if (shape.rate != toneRate) {
    resampler.emplace(toneRate, shape.rate, shape.channels, toneBits);
    callbacks.notice(std::string(FormatName(*format)) + " carries at most " + std::to_string(shape.rate) +
                     " Hz: the tones, made at " + std::to_string(toneRate) + " Hz, are resampled to it");
  }
  if (const int gain = LossyGainDecibels(*format); gain != 0)
    callbacks.notice(std::string(FormatName(*format)) + " is written " + std::to_string(-gain) +
                     " dB below full scale, the headroom its decoded sound needs not to clip");
  shape.stepFrames = StepFrames(plan, shape.rate);
  if (*format == ExportFormat::kFlac && shape.TotalFrames() > kFlacMaxFrames)
    return Refused(shown + ": FLAC counts at most 2^36 frames (8 days at 96000 Hz); this programme is longer");
  if (*format == ExportFormat::kWav && WavIsRf64(shape))
    callbacks.notice(shown + " holds more than WAV's 4 GiB: it is written as RF64");

  // A WAV file's size is known: where it is written in place, its room is
  // reserved before a byte changes.
  const uint64_t size = *format == ExportFormat::kWav ? WavFileBytes(shape) : 0;
  platform::OutputFile file =
      settings.path == "-" ? platform::OutputFile::StandardOutput() : platform::OutputFile::Open(settings.path, size);
  if (!file.IsOpen()) return CannotWrite(callbacks, std::strerror(file.Error()));
  std::string why;
  std::unique_ptr<ExportSink> sink;
  if (*format == ExportFormat::kWav)
    sink = MakeWavSink(file, shape);
  else if (*format == ExportFormat::kFlac)
    sink = MakeFlacSink(file, shape, settings.flacLevel);
  else
    sink = MakeSoundFileSink(file, *format, shape, why);
  if (!sink) return CannotWrite(callbacks, why.empty() ? std::strerror(file.Error()) : why);
  Exporter exporter(plan, tone, envelope, shape, resampler ? &*resampler : nullptr, callbacks);
  const ExportEnd end = exporter.Write(*sink);
  sink.reset();
  if (end.kind != ExportEnd::Kind::kWritten) return end;  // `file` goes, and the old file stays as it was
  if (!file.Commit()) return CannotWrite(callbacks, std::strerror(file.Error()));
  return {};
}
