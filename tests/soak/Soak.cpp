// The soak: a few generators taken through thousands of random property
// changes, note names, partial edits, builds, plays, stops, stored-description
// round trips and destructions, seeded so that a failure repeats. After every
// build the image must be bit for bit what a fresh generator with the same
// settings builds; a round trip must store the same text again and build the
// same image; the player must find every image it plays unchanged and alive
// until it is stopped; and when the last generator is gone the device volume
// must be the one found at the start. Run under AddressSanitizer, which also
// reports any leak at exit.
//
//   soak [--seconds N] [--seed S] [--steps N]    (defaults 60, 1, 200000)
//
// Not part of the ctest run: scripts/test runs it in the sanitizer pass.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "component/Streaming.h"
#include "platform/winmm.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneGenClass.h"
#include "tonegen/ToneSettings.h"

namespace {

uint64_t g_seed = 1;
long g_step = 0;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "soak: FAILED at step %ld (seed %llu): %s\n", g_step, static_cast<unsigned long long>(g_seed),
               what.c_str());
  std::exit(1);
}

uint64_t Checksum(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// A sound player that reads every image it is given, keeps reading the one
// that plays in the background until it is stopped or replaced, and checks
// that it did not change meanwhile; and a device whose volume it keeps.
class CheckingPlayer : public platform::MultimediaBackend {
 public:
  explicit CheckingPlayer(DWORD volume) : volume_(volume) {}
  BOOL PlaySound(LPCSTR sound, HMODULE, DWORD flags) override {
    EndCurrent();
    if (sound == nullptr) return 1;
    const size_t length = platform::RiffImageLength(sound);
    if (length == 0) Fail("the player was given something that is not a RIFF image");
    const auto* image = reinterpret_cast<const uint8_t*>(sound);
    const uint64_t sum = Checksum(image, length);
    if ((flags & SND_ASYNC) != 0) playing_ = {image, length, sum};
    ++plays_;
    return 1;
  }
  MMRESULT GetDevCaps(UINT_PTR, WAVEOUTCAPSA* caps, UINT) override {
    *caps = {};
    caps->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
    return MMSYSERR_NOERROR;
  }
  MMRESULT GetVolume(HWAVEOUT, DWORD* volume) override {
    *volume = volume_;
    return MMSYSERR_NOERROR;
  }
  MMRESULT SetVolume(HWAVEOUT, DWORD volume) override {
    volume_ = volume;
    return MMSYSERR_NOERROR;
  }
  DWORD Volume() const { return volume_; }
  long Plays() const { return plays_; }

 private:
  struct Playing {
    const uint8_t* image = nullptr;
    size_t length = 0;
    uint64_t sum = 0;
  };
  // The image is read once more as the sound ends: freed already, it is a
  // sanitizer finding; rewritten, a changed checksum.
  void EndCurrent() {
    if (playing_.image != nullptr && Checksum(playing_.image, playing_.length) != playing_.sum)
      Fail("the image changed while it played");
    playing_ = {};
  }
  Playing playing_;
  DWORD volume_;
  long plays_ = 0;
};

using Rng = std::mt19937_64;

int Between(Rng& r, int low, int high) { return std::uniform_int_distribution<int>(low, high)(r); }
bool OneIn(Rng& r, int n) { return Between(r, 1, n) == 1; }

float AnyFrequency(Rng& r) {
  switch (Between(r, 0, 3)) {
    case 0: return static_cast<float>(Between(r, 0, 16)) / 4.0f;  // multipliers
    case 1: return static_cast<float>(Between(r, -100, 25000));    // Hz, or too much
    case 2: return std::uniform_real_distribution<float>(-10.0f, 10.0f)(r);
    default: {
      const auto bits = static_cast<uint32_t>(r());  // NaN, infinities, anything
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
  }
}

std::string AnyNote(Rng& r) {
  static const char* const pieces[] = {"A", "c#", "B-", "O5D#", "<<C", ">G+", "N60", "N$30", "E+", "x", "O", " ", "F-", "A-"};
  std::string text;
  for (int n = Between(r, 1, 2); n > 0; --n) text += pieces[Between(r, 0, static_cast<int>(std::size(pieces)) - 1)];
  return text;
}

// Short sounds mostly, so that thousands of builds fit the time; now and
// then a long one.
int16_t AnyDuration(Rng& r) {
  if (OneIn(r, 100)) return static_cast<int16_t>(Between(r, 1000, 6000));
  return static_cast<int16_t>(Between(r, -20, 300));
}

void ChangeProperty(Rng& r, TToneGen& g) {
  switch (Between(r, 0, 19)) {
    case 0: g.SetFrequency(static_cast<int16_t>(Between(r, -100, 25000))); break;
    case 1: g.SetDuration(AnyDuration(r)); break;
    case 2: g.SetWaveform(static_cast<TTGWave>(Between(r, 0, 6))); break;
    case 3: g.SetAttack(static_cast<int16_t>(Between(r, -20, 130))); break;
    case 4: g.SetHold(static_cast<int16_t>(Between(r, -20, 130))); break;
    case 5: g.SetDecay(static_cast<int16_t>(Between(r, -20, 130))); break;
    case 6: g.SetSustain(static_cast<int16_t>(Between(r, -20, 130))); break;
    case 7: g.SetRelease(static_cast<int16_t>(Between(r, -20, 130))); break;
    case 8: g.SetAsync(Between(r, 0, 1) != 0); break;
    case 9: g.SetLoop(Between(r, 0, 1) != 0); break;
    case 10: g.SetResolution(static_cast<TTGResolution>(Between(r, 0, 1))); break;
    case 11: g.SetQuality(static_cast<TTGQuality>(Between(r, 0, 1))); break;
    case 12: g.SetLeftVolume(static_cast<int16_t>(Between(r, -10, 120))); break;
    case 13: g.SetRightVolume(static_cast<int16_t>(Between(r, -10, 120))); break;
    case 14: g.SetStereo(Between(r, 0, 1) != 0); break;
    case 15: g.SetAMLevel(static_cast<TTGAMLevel>(Between(r, 0, 7))); break;
    case 16: g.SetAMAmplitude(static_cast<int16_t>(Between(r, -50, 150))); break;
    case 17: g.SetAMWaveform(static_cast<TTGWave>(Between(r, 0, 6))); break;
    case 18: g.SetAMFrequency(AnyFrequency(r)); break;
    default: g.SetAMUseMultiplier(Between(r, 0, 1) != 0); break;
  }
}

void EditPartials(Rng& r, TToneGen& g) {
  switch (Between(r, 0, 3)) {
    case 0:
      g.SetAMParameter(static_cast<TTGAMLevel>(Between(r, 0, 7)), static_cast<int16_t>(Between(r, -50, 150)),
                       AnyFrequency(r), static_cast<TTGWave>(Between(r, 0, 6)));
      break;
    case 1: g.ResetAM(); break;
    case 2: g.SetNote(AnyNote(r)); break;
    default: g.SetAMNote(static_cast<TTGAMLevel>(Between(r, 0, 7)), AnyNote(r)); break;
  }
}

std::vector<uint8_t> Image(const TToneGen& g) {
  if (g.GetDataBuffer() == nullptr) return {};
  return {g.GetDataBuffer(), g.GetDataBuffer() + g.DataBufferSize()};
}

std::vector<uint8_t> FreshImage(const TToneGen& settings, bool envelope) {
  TToneGen fresh(nullptr);
  Apply(SettingsOf(settings), fresh);
  if (!(envelope ? fresh.PrepareADSR() : fresh.Prepare())) Fail("a fresh build failed");
  return Image(fresh);
}

struct Counts {
  long builds = 0, roundTrips = 0, recreated = 0;
};

void BuildOrPlay(Rng& r, TToneGen& g, Counts& counts) {
  bool envelope = false;
  switch (Between(r, 0, 5)) {
    case 0: g.Play(); break;
    case 1: envelope = true; g.PlayADSR(); break;
    case 2: g.Prepare(); break;
    case 3: envelope = true; g.PrepareADSR(); break;
    default: g.Stop(); return;
  }
  ++counts.builds;
  if (Image(g) != FreshImage(g, envelope))
    Fail(std::string("the ") + (envelope ? "enveloped" : "plain") + " image differs from a fresh build");
}

void RoundTrip(TToneGen& g, Counts& counts) {
  const std::string text = component::StoreToText(g);
  TToneGen copy(nullptr);
  component::LoadFromText(copy, text);
  if (component::StoreToText(copy) != text) Fail("a stored description did not store again the same:\n" + text);
  if (!copy.Prepare()) Fail("the loaded generator did not build");
  if (Image(copy) != FreshImage(g, false)) Fail("the loaded generator builds another image:\n" + text);
  ++counts.roundTrips;
}

std::unique_ptr<TToneGen> NewGenerator(int index) {
  auto g = std::make_unique<TToneGen>(nullptr);
  g->SetName("ToneGen" + std::to_string(index + 1));
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60;
  long maxSteps = 200000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (option == "--seed") g_seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (option == "--steps") maxSteps = std::atol(argv[i + 1]);
    else {
      std::fprintf(stderr, "usage: soak [--seconds N] [--seed S] [--steps N]\n");
      return 2;
    }
  }
  RegisterToneGenClass();
  constexpr DWORD kUsersVolume = 0x4000C000;
  CheckingPlayer player(kUsersVolume);
  platform::ScopedMultimediaBackend installed(player);

  Rng random(g_seed);
  Counts counts;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  {
    std::vector<std::unique_ptr<TToneGen>> generators;
    for (int i = 0; i < 3; ++i) generators.push_back(NewGenerator(i));
    for (g_step = 0; g_step < maxSteps && elapsed() < seconds; ++g_step) {
      const int index = Between(random, 0, static_cast<int>(generators.size()) - 1);
      TToneGen& g = *generators[static_cast<size_t>(index)];
      const int action = Between(random, 0, 99);
      if (action < 45) ChangeProperty(random, g);
      else if (action < 60) EditPartials(random, g);
      else if (action < 90) BuildOrPlay(random, g, counts);
      else if (action < 97) RoundTrip(g, counts);
      else {  // destroyed, perhaps while it plays, and made anew
        generators[static_cast<size_t>(index)] = NewGenerator(index);
        ++counts.recreated;
      }
    }
  }
  if (ToneGenInstanceCount() != 0) Fail("generators are still counted after the last one went");
  if (player.Volume() != kUsersVolume) Fail("the device volume was not given back");
  std::printf("soak: %ld steps in %.1f s (seed %llu): %ld builds checked against fresh ones, %ld plays, "
              "%ld description round trips, %ld generators destroyed and made anew; volume given back\n",
              g_step, elapsed(), static_cast<unsigned long long>(g_seed), counts.builds, player.Plays(),
              counts.roundTrips, counts.recreated);
  return 0;
}
