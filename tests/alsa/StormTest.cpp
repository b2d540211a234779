// Starting, stopping, rebuilding and destroying in quick, random succession,
// the way a user hammering the program's buttons would. The images are
// rewritten and freed right after each stop, as the component does, so the
// sanitizer builds catch a player that still reads one (AddressSanitizer: a
// read after free; ThreadSanitizer: a read racing the rewrite).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "PulseServer.h"
#include "TestSound.h"
#include "platform/sound/SoundBackend.h"

namespace {

constexpr DWORD kLoop = SND_MEMORY | SND_ASYNC | SND_LOOP;
constexpr DWORD kAsync = SND_MEMORY | SND_ASYNC;

// An image on the heap, exactly as long as its bytes, like the component's.
class Image {
 public:
  explicit Image(uint32_t seed) { Build(seed); }
  const char* Address() const { return reinterpret_cast<const char*>(bytes_.get()); }
  // Stop, scribble over the old image, free it and build a new one.
  void Rebuild(uint32_t seed) {
    PlaySoundA(nullptr, nullptr, 0);
    std::fill_n(bytes_.get(), size_, uint8_t{0x55});
    bytes_.reset();
    Build(seed);
  }

 private:
  void Build(uint32_t seed) {
    const alsa_test::TestSound sound = alsa_test::MakeNoiseSound(44100, 2, 16, 441 * (1 + seed % 7), seed);
    size_ = sound.image.size();
    bytes_ = std::make_unique<uint8_t[]>(size_);
    std::copy(sound.image.begin(), sound.image.end(), bytes_.get());
  }
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
};

// Whether the server lists no stream any more (once the backend is gone,
// its stream is closed), waiting up to two seconds for pactl to see it.
bool NoStreamLeft(const alsa_test::PulseServer& server) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (alsa_test::SinkInputs(server.Address()).find("Sink Input #") != std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void Storm(std::mt19937& random, int steps) {
  Image image(random());
  for (int i = 0; i < steps; ++i) {
    switch (random() % 4) {
      case 0: PlaySoundA(image.Address(), nullptr, kLoop); break;
      case 1: PlaySoundA(image.Address(), nullptr, kAsync); break;
      case 2: PlaySoundA(nullptr, nullptr, 0); break;
      default: image.Rebuild(random()); break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 15));
  }
  image.Rebuild(0);  // the image goes away only after a stop
}

// Besides what the sanitizers catch: each round's sound ends with its
// backend, and the sink's volume is the user's throughout.
TEST(StormTest, PlayStopRebuildAndDestroyInQuickSuccession) {
  alsa_test::PulseServer& server = alsa_test::PulseServer::Get();
  server.UseSink(alsa_test::kStereo44k);
  const std::string volume = server.SinkVolume(alsa_test::kStereo44k);
  std::mt19937 random(7);
  for (int round = 0; round < 3; ++round) {
    {
      platform::sound::SoundBackend backend;
      platform::ScopedMultimediaBackend installed(backend);
      Storm(random, 12);
      // A sound left playing ends with the backend.
      static const alsa_test::TestSound last = alsa_test::MakeNoiseSound(44100, 2, 16, 4410);
      PlaySoundA(last.Address(), nullptr, kLoop);
    }
    EXPECT_TRUE(NoStreamLeft(server)) << "round " << round << ": " << alsa_test::SinkInputs(server.Address());
    EXPECT_EQ(server.SinkVolume(alsa_test::kStereo44k), volume) << "round " << round;
  }
}

TEST(StormTest, CallsFromTwoThreadsAreSerialised) {
  alsa_test::PulseServer& server = alsa_test::PulseServer::Get();
  server.UseSink(alsa_test::kStereo44k);
  const std::string volume = server.SinkVolume(alsa_test::kStereo44k);
  {
    platform::sound::SoundBackend backend;
    platform::ScopedMultimediaBackend installed(backend);
    std::thread other([] {
      std::mt19937 random(11);
      Storm(random, 10);
    });
    std::mt19937 random(13);
    Storm(random, 10);
    other.join();
  }
  EXPECT_TRUE(NoStreamLeft(server)) << alsa_test::SinkInputs(server.Address());
  EXPECT_EQ(server.SinkVolume(alsa_test::kStereo44k), volume);
}

}  // namespace
