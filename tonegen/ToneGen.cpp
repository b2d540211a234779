// TToneGen: properties and their checks, the stale flags, construction and
// destruction with the device volume they save and restore, and export.
#include "tonegen/ToneGen.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/OutputFile.h"
#include "platform/dialogs.h"
#include "platform/winmm.h"
#include "tonegen/engine/ImageMemory.h"

namespace {
// Shared by every generator of the process.
int32_t InstanceCount = 0;
uint32_t SavedVolume = 0;
// Whether the device answered when SavedVolume was read. When it did not
// (no mixer, no sound server at start-up), the 0 in SavedVolume is no volume
// of the user's, and writing it back at the end would mute the device.
bool SavedVolumeRead = false;

ImageAllocator g_allocator{AllocateImageBlock, std::free};

}  // namespace

int32_t ToneGenInstanceCount() { return InstanceCount; }
uint32_t ToneGenSavedVolume() { return SavedVolume; }

void SetImageAllocator(const ImageAllocator* allocator) {
  g_allocator = allocator != nullptr ? *allocator : ImageAllocator{AllocateImageBlock, std::free};
}

uint8_t* AllocateImageMemory(size_t bytes) { return static_cast<uint8_t*>(g_allocator.allocate(bytes)); }
void ReleaseImageMemory(uint8_t* block) { g_allocator.release(block); }

TToneGen::TToneGen(TComponent* owner) : TComponent(owner) {
  // The fields start from their defaults (ToneGen.h); the partial rows and
  // the selected-partial fields copied from row AMLevel remain.
  ResetRows();
  FAMFrequency = FAMFrequencies[FAMLevel];
  FAMWaveform = FAMWaveforms[FAMLevel];
  FAMAmplitude = FAMAmplitudes[FAMLevel];
  for (int32_t& octave : FAMOctaves) octave = FNoteOctave;
  // The first generator running in the program keeps the device volume to
  // give it back at the end, and turns the device up to its own (full).
  if (InstanceCount == 0 && !Designing()) {
    SavedVolume = ReadDeviceVolume(SavedVolumeRead);
    ApplyVolume();
  }
  ++InstanceCount;
}

TToneGen::~TToneGen() {
  Stop();  // the sound player may still read the image
  ReleaseImage();
  --InstanceCount;
  if (InstanceCount == 0 && !Designing() && SavedVolumeRead) waveOutSetVolume(FDeviceId, SavedVolume);
}

// The sound player reads the image while it plays, so the old image is
// silenced before it is released. In a programme run the step's tone has
// already stopped (a tick, "Megszakít" or the dialog's close) and this stop
// changes nothing; a Play while a tone sounds needs it.
void TToneGen::ReplaceImage(uint8_t* block, int32_t size) {
  PlaySoundA(nullptr, nullptr, 0);
  ReleaseImage();
  DataBuffer = block;
  FDataBufferSize = size;
}

void TToneGen::ReleaseImage() {
  if (DataBuffer == nullptr) return;
  ReleaseImageMemory(DataBuffer);
  DataBuffer = nullptr;
  FDataBufferSize = 0;
}

int16_t TToneGen::CheckRange(int16_t low, int16_t high, int16_t value) {
  if (low <= value && value <= high) return value;
  if (Designing()) {
    const std::string text = "Value must be between " + std::to_string(low) + " and " + std::to_string(high);
    MessageBoxA(nullptr, text.c_str(), "Error", MB_ICONERROR | MB_OK);
  }
  return value < low ? low : high;
}

void TToneGen::SetFrequency(int16_t value) {
  FWaveStale = true;
  FFrequency = CheckRange(kFrequencyRange.low, kFrequencyRange.high, value);
}

void TToneGen::SetFrequencyThousandths(int16_t value) {
  FWaveStale = true;
  FFrequencyThousandths = value < 0 ? int16_t{0} : value > 999 ? int16_t{999} : value;
}

void TToneGen::SetDuration(int16_t value) {
  FWaveStale = true;
  FDuration = CheckRange(kDurationRange.low, kDurationRange.high, value);
}

void TToneGen::SetWaveform(TTGWave value) {
  FWaveStale = true;
  FWaveform = value;
}

void TToneGen::SetResolution(TTGResolution value) {
  FWaveStale = true;
  FResolution = value;
}

void TToneGen::SetQuality(TTGQuality value) {
  FWaveStale = true;
  FQuality = value;
}

void TToneGen::SetStereo(LongBool value) {
  FWaveStale = true;
  FStereo = value;
}

void TToneGen::SetAttack(int16_t value) {
  FEnvelopeStale = true;
  FAttack = CheckPercent(value);
}

void TToneGen::SetHold(int16_t value) {
  FEnvelopeStale = true;
  FHold = CheckPercent(value);
}

void TToneGen::SetDecay(int16_t value) {
  FEnvelopeStale = true;
  FDecay = CheckPercent(value);
}

void TToneGen::SetSustain(int16_t value) {
  FEnvelopeStale = true;
  FSustain = CheckPercent(value);
}

void TToneGen::SetRelease(int16_t value) {
  FEnvelopeStale = true;
  FRelease = CheckPercent(value);
}

LongBool TToneGen::ExportFile(const std::string& fileName) {
  if (DataBuffer == nullptr) {
    errno = ENODATA;
    return false;
  }
  const auto size = static_cast<size_t>(FDataBufferSize);
  platform::OutputFile file = platform::OutputFile::Open(fileName, size);
  if (file.Write(DataBuffer, size) && file.Commit()) return true;
  errno = file.Error();
  return false;
}
