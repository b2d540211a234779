#pragma once
// TToneGen: a non-visual component that turns a handful of properties into a
// RIFF/WAVE image in memory and hands it to the sound player.
//
// Words used throughout:
//   sample  one value of one channel (16-bit signed, silence 0; or 8-bit
//           unsigned, silence 128)
//   frame   one sample per channel (mono: one, stereo: left then right)
//   image   the 44-byte header, DataSize bytes of samples and 32 spare bytes
//           of silence, owned by the generator (GetDataBuffer)
//
// Setters never rebuild: they store the value (clamped where the property has
// a range) and mark the image stale. Play/PlayADSR rebuild a stale image,
// Prepare/PrepareADSR rebuild every time. The sound player reads the image in
// place while it plays, so every rebuild and the destructor stop it first.
//
// Thread safety: a generator and the process-wide state behind it
// (InstanceCount, SavedVolume, the pseudo-random generator) belong to one
// thread, the one that uses the components.
#include <cstdint>
#include <string>
#include <string_view>

#include "component/Component.h"
#include "component/LongBool.h"
#include "tonegen/Random.h"
#include "tonegen/Waveform.h"

class TStream;

// Sample width.
enum TTGResolution : uint8_t { tg16Bit = 0, tg8Bit = 1 };
// Sample rate: tgHiQ 96000 Hz, tgLoQ 44100 Hz.
enum TTGQuality : uint8_t { tgHiQ = 0, tgLoQ = 1 };
// A row of the partial table.
enum TTGAMLevel : uint8_t {
  tgAMLevel1 = 0, tgAMLevel2, tgAMLevel3, tgAMLevel4, tgAMLevel5, tgAMLevel6, tgAMLevel7, tgAMLevel8
};

constexpr int kPartialRows = 8;
constexpr int32_t kWaveHeaderSize = 44;
constexpr int32_t kSpareBytes = 32;

// The RIFF/WAVE PCM header, field by field; EncodeWaveHeader lays it out as
// the 44 little-endian bytes that start an image.
struct TWaveHeader {
  char riffTag[4];          // "RIFF"
  uint32_t riffSize;        // DataSize + 36
  char waveTag[4];          // "WAVE"
  char fmtTag[4];           // "fmt "
  uint32_t fmtSize;         // 16
  uint16_t formatTag;       // 1, PCM
  uint16_t channels;        // 1 or 2
  uint32_t sampleRate;      // 96000 or 44100
  uint32_t byteRate;        // channels * sampleRate * bytes per sample
  uint16_t blockAlign;      // bytes per sample * channels
  uint16_t bitsPerSample;   // 16 or 8
  char dataTag[4];          // "data"
  uint32_t dataSize;        // DataSize
};

// Fills every field of the header for the given format and sample data size.
void WriteWaveHeader(LongBool Stereo, LongBool Is16Bit, LongBool HiQ, int32_t DataSize, TWaveHeader& header);
// Writes the header as 44 little-endian bytes.
void EncodeWaveHeader(const TWaveHeader& header, uint8_t* out);

// The frequency in whole Hz (20..20000) of a note name such as "A", "O5D#",
// "<<C", "B-" or "N60", or 0 when the text is rejected. On success the octave
// in effect after the text is handed back in octave. Never throws.
int32_t NoteToFrequency(std::string_view text, int32_t& octave);

// The image allocator. Tests replace it to make a build's allocation fail;
// nullptr restores the default (malloc-family blocks, released by free). An image is released through the allocator
// in force at that moment, so a replacement's release must also take blocks
// from malloc.
struct ImageAllocator {
  void* (*allocate)(size_t bytes);
  void (*release)(void* block);
};
void SetImageAllocator(const ImageAllocator* allocator);

// Number of live generators and the volume word saved by the first one.
int32_t ToneGenInstanceCount();
uint32_t ToneGenSavedVolume();

class TToneGen : public TComponent {
 public:
  explicit TToneGen(TComponent* owner);
  ~TToneGen() override;

  // ---- Published properties (declaration order) --------------------------
  int16_t Frequency() const { return FFrequency; }  // Hz, kFrequencyRange
  void SetFrequency(int16_t value);
  int16_t Duration() const { return FDuration; }  // ms, kDurationRange
  void SetDuration(int16_t value);
  TTGWave Waveform() const { return FWaveform; }
  void SetWaveform(TTGWave value);
  int16_t Attack() const { return FAttack; }  // envelope shares, percent 0..100
  void SetAttack(int16_t value);
  int16_t Hold() const { return FHold; }
  void SetHold(int16_t value);
  int16_t Decay() const { return FDecay; }
  void SetDecay(int16_t value);
  int16_t Sustain() const { return FSustain; }  // a level, percent
  void SetSustain(int16_t value);
  int16_t Release() const { return FRelease; }
  void SetRelease(int16_t value);
  LongBool Async() const { return FAsync; }
  void SetAsync(LongBool value) { FAsync = value; }
  LongBool Loop() const { return FLoop; }
  void SetLoop(LongBool value) { FLoop = value; }
  TTGResolution Resolution() const { return FResolution; }
  void SetResolution(TTGResolution value);
  TTGQuality Quality() const { return FQuality; }
  void SetQuality(TTGQuality value);
  int16_t LeftVolume() const { return FLeftVolume; }  // device volume, percent
  void SetLeftVolume(int16_t value);
  int16_t RightVolume() const { return FRightVolume; }
  void SetRightVolume(int16_t value);
  LongBool Stereo() const { return FStereo; }
  void SetStereo(LongBool value);
  TTGAMLevel AMLevel() const { return FAMLevel; }
  void SetAMLevel(TTGAMLevel value);
  int16_t AMAmplitude() const { return FAMAmplitude; }
  void SetAMAmplitude(int16_t value);
  TTGWave AMWaveform() const { return FAMWaveform; }
  void SetAMWaveform(TTGWave value);
  float AMFrequency() const { return FAMFrequency; }
  void SetAMFrequency(float value);
  LongBool AMUseMultiplier() const { return FAMUseMultiplier; }
  void SetAMUseMultiplier(LongBool value);

  // ---- Published methods ----------------------------------------------------
  void Play();
  void PlayADSR();
  void Stop();
  void PresetVolume();
  LongBool Prepare();       // true when the image was built
  LongBool PrepareADSR();   // true when the image was built
  void ResetAM();
  void SetAMParameter(TTGAMLevel level, int16_t amplitude, float frequency, TTGWave waveform);
  uint8_t* GetDataBuffer() const { return DataBuffer; }
  // Writes the image as last built (never building it) to the file, as
  // platform::OutputFile writes: a regular file is replaced whole or not at
  // all, keeping its permission bits and owner; a device, FIFO or socket is
  // written to. False when there is no image (errno ENODATA) or the file
  // could not be written (errno says why, EFBIG past a file-size limit
  // without SIGXFSZ; the old file is as it was).
  LongBool ExportFile(const std::string& fileName);
  int32_t SetNote(const std::string& note);
  float SetAMNote(TTGAMLevel level, const std::string& note);

  // ---- Beyond the published interface ---------------------------------------
  // Thousandths of a hertz that the tone itself sounds above Frequency, 0 to
  // 999 (0 on a new generator, which then plays whole hertz exactly as
  // before): a programme file's 880.5 Hz is Frequency 880 and 500 here.
  // Values outside are clamped silently. Not stored with the component;
  // partials given as multipliers multiply the whole Frequency.
  int16_t FrequencyThousandths() const { return FFrequencyThousandths; }
  void SetFrequencyThousandths(int16_t value);

  // ---- State, read-only ----------------------------------------------------
  bool WaveStale() const { return FWaveStale; }
  bool EnvelopeStale() const { return FEnvelopeStale; }
  bool PlainStale() const { return FPlainStale; }
  bool PlaybackIdle() const { return FPlaybackIdle; }
  int32_t DataBufferSize() const { return FDataBufferSize; }
  uint32_t DeviceId() const { return FDeviceId; }
  int32_t NoteOctave() const { return FNoteOctave; }
  int16_t AMAmplitudes(int row) const { return FAMAmplitudes[row]; }
  TTGWave AMWaveforms(int row) const { return FAMWaveforms[row]; }
  float AMFrequencies(int row) const { return FAMFrequencies[row]; }
  int32_t AMOctaves(int row) const { return FAMOctaves[row]; }

  void DefineProperties(TFiler& filer) override;

  // ---- Ranges and defaults ---------------------------------------------------
  // Said once, here: the fields start from the defaults, the setters clamp
  // into the ranges, a stored description leaves out a property that holds
  // its default, and the tools' checks and help texts quote them.
  struct Range {
    int16_t low, high;  // inclusive
  };
  static constexpr Range kFrequencyRange{20, 20000};  // Hz
  static constexpr Range kDurationRange{10, 32767};   // ms
  static constexpr Range kPercentRange{0, 100};       // CheckPercent
  // What Resolution and Quality stand for.
  static constexpr uint16_t SampleBits(TTGResolution r) { return r == tg16Bit ? 16 : 8; }
  static constexpr uint32_t SampleRate(TTGQuality q) { return q == tgHiQ ? 96000 : 44100; }  // Hz
  static constexpr int16_t kDefaultFrequency = 440;
  static constexpr int16_t kDefaultDuration = 100;
  static constexpr TTGWave kDefaultWaveform = tgSine;
  static constexpr int16_t kDefaultAttack = 10;
  static constexpr int16_t kDefaultHold = 5;
  static constexpr int16_t kDefaultDecay = 20;
  static constexpr int16_t kDefaultSustain = 50;
  static constexpr int16_t kDefaultRelease = 30;
  static constexpr bool kDefaultAsync = true;
  static constexpr bool kDefaultLoop = false;
  static constexpr TTGResolution kDefaultResolution = tg16Bit;
  static constexpr TTGQuality kDefaultQuality = tgHiQ;
  static constexpr int16_t kDefaultVolume = 100;  // left and right
  static constexpr bool kDefaultStereo = false;
  static constexpr bool kDefaultAMUseMultiplier = true;
  static constexpr int32_t kDefaultOctave = 4;
  static constexpr TTGAMLevel kDefaultAMLevel = tgAMLevel1;
  // Every partial row starts, and ResetAM leaves it, silent: a sine at
  // (row + 1) / 2, that is 0.5, 1.0 ... 4.0.
  static constexpr int16_t kDefaultPartialAmplitude = 0;
  static constexpr TTGWave kDefaultPartialWaveform = tgSine;
  static constexpr float DefaultPartialFrequency(int row) { return static_cast<float>(row + 1) / 2.0f; }

 private:
  friend struct ToneGenTestAccess;

  int16_t CheckRange(int16_t low, int16_t high, int16_t value);
  int16_t CheckPercent(int16_t value) { return CheckRange(kPercentRange.low, kPercentRange.high, value); }
  void StartPlayback();
  uint32_t ReadDeviceVolume(bool& read);  // read: the device answered the query
  void ApplyVolume();
  LongBool SynthesizeWave(LongBool WithEnvelope);
  void ApplyEnvelope(uint8_t* data, int32_t size, LongBool stereo);
  void ReplaceImage(uint8_t* block, int32_t size);
  void ReleaseImage();
  void ResetRows();  // every partial row to its default, unflagged
  void ReadAMArray(TStream& stream);
  void WriteAMArray(TStream& stream);

  // Fields, in the component's order.
  LongBool FWaveStale = true;
  LongBool FEnvelopeStale = true;
  LongBool FPlainStale = true;
  LongBool FPlaybackIdle = true;
  uint8_t* DataBuffer = nullptr;
  int32_t FDataBufferSize = 0;
  int16_t FFrequency = kDefaultFrequency;
  int16_t FDuration = kDefaultDuration;
  TTGWave FWaveform = kDefaultWaveform;
  int16_t FAttack = kDefaultAttack;
  int16_t FHold = kDefaultHold;
  int16_t FDecay = kDefaultDecay;
  int16_t FSustain = kDefaultSustain;
  int16_t FRelease = kDefaultRelease;
  LongBool FAsync = kDefaultAsync;
  LongBool FLoop = kDefaultLoop;
  TTGResolution FResolution = kDefaultResolution;
  TTGQuality FQuality = kDefaultQuality;
  int16_t FLeftVolume = kDefaultVolume;
  int16_t FRightVolume = kDefaultVolume;
  uint32_t FDeviceId = 0;
  LongBool FStereo = kDefaultStereo;
  // The selected-partial fields: the constructor copies row AMLevel here.
  int16_t FAMAmplitude = kDefaultPartialAmplitude;
  TTGWave FAMWaveform = kDefaultPartialWaveform;
  float FAMFrequency = DefaultPartialFrequency(kDefaultAMLevel);
  LongBool FAMUseMultiplier = kDefaultAMUseMultiplier;
  int32_t FNoteOctave = kDefaultOctave;
  TTGAMLevel FAMLevel = kDefaultAMLevel;
  int16_t FAMAmplitudes[kPartialRows] = {};
  TTGWave FAMWaveforms[kPartialRows] = {};
  float FAMFrequencies[kPartialRows] = {};
  int32_t FAMOctaves[kPartialRows] = {};
  int16_t FFrequencyThousandths = 0;
};
