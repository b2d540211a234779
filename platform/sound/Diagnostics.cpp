#include "platform/sound/Diagnostics.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform::sound {
namespace {

std::atomic<unsigned long> g_underruns{0};

// ALSA prints through this handler; the program's contract is silence.
void DiscardAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaErrors() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&DiscardAlsaError); });
}

bool SoundDebugEnabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("ORVANTA_SOUND_DEBUG");
    return value != nullptr && value[0] != '\0' && !(value[0] == '0' && value[1] == '\0');
  }();
  return enabled;
}

int Failed(const char* call, int err) {
  if (SoundDebugEnabled()) std::fprintf(stderr, "orvanta sound: %s: %s\n", call, snd_strerror(err));
  return err;
}

void Report(const char* what, const char* why) {
  if (SoundDebugEnabled()) std::fprintf(stderr, "orvanta sound: %s: %s\n", what, why);
}

void CountUnderrun() { g_underruns.fetch_add(1, std::memory_order_relaxed); }

unsigned long UnderrunCount() { return g_underruns.load(std::memory_order_relaxed); }

}  // namespace platform::sound
