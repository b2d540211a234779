/*
 * Turns wave-out volume calls into reads and writes of one ALSA playback element. Each public call
 * checks its arguments first, then hands a lambda to WithElement, which runs it on a MixerElement
 * while holding the mutex. A lambda that returns false makes WithElement reopen the mixer and try
 * again, so it can run twice in one call and must give the same result when repeated. MixerElement
 * does its opening and searching in the constructor, and its other methods need Found() to be
 * true.
 */
#include "platform/alsa/AlsaMixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>

#include "platform/alsa/Diagnostics.h"

namespace platform::alsa {
namespace {

constexpr long kWordMax = 0xFFFF;

}  // namespace

// The open mixer and its playback volume element, closed on destruction.
class MixerElement {
 public:
  explicit MixerElement(const std::string& device) {
    SilenceAlsaErrors();
    int err = snd_mixer_open(&mixer_, 0);
    if (err < 0) {
      Failed("snd_mixer_open", err);
      mixer_ = nullptr;
      return;
    }
    // From here on a failure leaves mixer_ set, so the destructor still closes it, and elem_ null,
    // so Found() is false.
    if ((err = snd_mixer_attach(mixer_, device.c_str())) < 0 ||
        (err = snd_mixer_selem_register(mixer_, nullptr, nullptr)) < 0 ||
        (err = snd_mixer_load(mixer_)) < 0) {
      Failed("snd_mixer_attach/load", err);
      return;
    }
    elem_ = Find("Master");
    if (elem_ == nullptr) elem_ = Find("PCM");
    if (elem_ == nullptr) {
      Failed("snd_mixer_find_selem(Master, PCM)", -ENOENT);
      return;
    }
    snd_mixer_selem_get_playback_volume_range(elem_, &min_, &max_);
    // Read divides by max_ - min_, so an element with an empty range counts as not found.
    if (max_ <= min_) elem_ = nullptr;
  }
  ~MixerElement() {
    if (mixer_ != nullptr) snd_mixer_close(mixer_);
  }
  MixerElement(const MixerElement&) = delete;
  MixerElement& operator=(const MixerElement&) = delete;

  bool Found() const { return elem_ != nullptr; }
  // Takes in what the server reported since the last call (volumes changed
  // by others). False when the mixer has failed (the server went away).
  bool Refresh() const {
    const int err = snd_mixer_handle_events(mixer_);
    return err >= 0 || Failed("snd_mixer_handle_events", err) >= 0;
  }
  // Separate left and right volumes (otherwise one for all channels).
  bool LeftRight() const {
    return !snd_mixer_selem_is_playback_mono(elem_) &&
           snd_mixer_selem_has_playback_channel(elem_, SND_MIXER_SCHN_FRONT_RIGHT);
  }
  // Leaves `word` untouched on failure.
  bool Read(snd_mixer_selem_channel_id_t channel, DWORD& word) const {
    long value = min_;
    const int err = snd_mixer_selem_get_playback_volume(elem_, channel, &value);
    if (err < 0) return Failed("snd_mixer_selem_get_playback_volume", err) >= 0;
    const long span = max_ - min_;
    // Clamping keeps the result within 0..65535, and adding half the span rounds to the nearest
    // step. With a range of 0..100, a value of 50 gives (3276750 + 50) / 100 = 32768, which
    // ToElement turns back into 50.
    word = static_cast<DWORD>(((std::clamp(value, min_, max_) - min_) * kWordMax + span / 2) / span);
    return true;
  }
  bool Write(snd_mixer_selem_channel_id_t channel, DWORD word) const {
    const int err = snd_mixer_selem_set_playback_volume(elem_, channel, ToElement(word));
    return err >= 0 || Failed("snd_mixer_selem_set_playback_volume", err) >= 0;
  }
  bool WriteAll(DWORD word) const {
    const int err = snd_mixer_selem_set_playback_volume_all(elem_, ToElement(word));
    return err >= 0 || Failed("snd_mixer_selem_set_playback_volume_all", err) >= 0;
  }

 private:
  // An element without a playback volume counts as absent, so a "Master" that has none gives way
  // to "PCM".
  snd_mixer_elem_t* Find(const char* name) const {
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, name);
    snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer_, id);
    return elem != nullptr && snd_mixer_selem_has_playback_volume(elem) ? elem : nullptr;
  }
  long ToElement(DWORD word) const {
    const long span = max_ - min_;
    return min_ + (static_cast<long>(word & kWordMax) * span + kWordMax / 2) / kWordMax;
  }

  snd_mixer_t* mixer_ = nullptr;
  // Belongs to mixer_ and is gone once that is closed.
  snd_mixer_elem_t* elem_ = nullptr;
  long min_ = 0;
  long max_ = 0;
};

AlsaMixer::AlsaMixer(std::string device) : device_(std::move(device)) {}

// Defined here because destroying element_ needs the complete MixerElement, which the header only
// declares.
AlsaMixer::~AlsaMixer() = default;

// Runs `use` (true when it succeeded) on the open element. When the open
// mixer or the call fails, the mixer is opened afresh once and `use` runs
// again; a fresh mixer that fails is not kept.
template <typename Use>
MMRESULT AlsaMixer::WithElement(Use use) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (element_ != nullptr) {
    if (element_->Refresh() && use(*element_)) return MMSYSERR_NOERROR;
    element_.reset();
  }
  // Its values were loaded just now, so it is used without a Refresh.
  auto fresh = std::make_unique<MixerElement>(device_);
  if (!fresh->Found() || !use(*fresh)) return MMSYSERR_ERROR;
  element_ = std::move(fresh);
  return MMSYSERR_NOERROR;
}

MMRESULT AlsaMixer::GetDevCaps(UINT_PTR deviceId, WAVEOUTCAPSA* caps, UINT capsSize) {
  if (caps == nullptr || capsSize < sizeof(WAVEOUTCAPSA)) return MMSYSERR_ERROR;
  std::memset(caps, 0, sizeof(WAVEOUTCAPSA));
  if (deviceId != 0) return MMSYSERR_BADDEVICEID;
  // The copy stops one byte short, so the zero left by the memset ends a name that is too long.
  // The name is filled in even when no mixer opens.
  std::strncpy(caps->productName, ("ALSA " + device_).c_str(), sizeof caps->productName - 1);
  return WithElement([caps](const MixerElement& element) {
    const bool leftRight = element.LeftRight();
    caps->channels = leftRight ? 2 : 1;
    caps->dwSupport = WAVECAPS_VOLUME | (leftRight ? WAVECAPS_LRVOLUME : 0);
    return true;
  });
}

MMRESULT AlsaMixer::GetVolume(HWAVEOUT device, DWORD* volume) {
  if (volume == nullptr) return MMSYSERR_ERROR;
  *volume = 0;
  if (device != 0) return MMSYSERR_BADDEVICEID;
  return WithElement([volume](const MixerElement& element) {
    // Both halves are read before *volume is set, so a failed right channel leaves it 0 rather
    // than half a volume. Left 0x8000 and right 0xFFFF give 0xFFFF8000.
    DWORD left = 0, right = 0;
    if (!element.LeftRight()) return element.Read(SND_MIXER_SCHN_MONO, *volume);
    if (!element.Read(SND_MIXER_SCHN_FRONT_LEFT, left) || !element.Read(SND_MIXER_SCHN_FRONT_RIGHT, right)) return false;
    *volume = left | right << 16;
    return true;
  });
}

MMRESULT AlsaMixer::SetVolume(HWAVEOUT device, DWORD volume) {
  if (device != 0) return MMSYSERR_BADDEVICEID;
  return WithElement([volume](const MixerElement& element) {
    if (!element.LeftRight()) return element.WriteAll(volume & kWordMax);
    // When the right channel fails after the left was set, the retry writes both again.
    return element.Write(SND_MIXER_SCHN_FRONT_LEFT, volume & kWordMax) &&
           element.Write(SND_MIXER_SCHN_FRONT_RIGHT, volume >> 16);
  });
}

}  // namespace platform::alsa
