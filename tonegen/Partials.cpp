// The partial table: eight rows of amplitude, waveform and frequency mixed
// into the tone by the synthesis, the properties that select and edit a row,
// and its stored form, the binary property AMArrayData.
//
// AMAmplitude, AMWaveform and AMFrequency read fields of their own (the
// selected-partial fields). Writing them, or AMLevel, brings those fields and
// the selected row into line; ResetAM, SetAMParameter and loading
// AMArrayData change rows only.
#include <bit>

#include "component/Filer.h"
#include "tonegen/PartialTable.h"
#include "tonegen/ToneGen.h"

void TToneGen::SetAMLevel(TTGAMLevel value) {
  if (value >= kPartialRows) return;  // no such row: nothing is read or stored outside the table
  FAMLevel = value;
  SetAMAmplitude(FAMAmplitudes[value]);
  SetAMWaveform(FAMWaveforms[value]);
  SetAMFrequency(FAMFrequencies[value]);
}

void TToneGen::SetAMAmplitude(int16_t value) {
  FAMAmplitude = CheckPercent(value);
  FAMAmplitudes[FAMLevel] = FAMAmplitude;
  FWaveStale = true;
}

void TToneGen::SetAMWaveform(TTGWave value) {
  FAMWaveform = value;
  FAMWaveforms[FAMLevel] = value;
  FWaveStale = true;
}

void TToneGen::SetAMFrequency(float value) {
  FAMFrequency = value;
  FAMFrequencies[FAMLevel] = value;
  FWaveStale = true;
}

// The rows keep their numbers; the synthesis reads them the other way.
void TToneGen::SetAMUseMultiplier(LongBool value) {
  FAMUseMultiplier = value;
  FWaveStale = true;
}

void TToneGen::ResetRows() {
  for (int i = 0; i < kPartialRows; ++i) {
    FAMAmplitudes[i] = kDefaultPartialAmplitude;
    FAMWaveforms[i] = kDefaultPartialWaveform;
    FAMFrequencies[i] = DefaultPartialFrequency(i);
  }
}

void TToneGen::ResetAM() {
  ResetRows();
  FWaveStale = true;
}

void TToneGen::SetAMParameter(TTGAMLevel level, int16_t amplitude, float frequency, TTGWave waveform) {
  if (level >= kPartialRows) return;  // no such row: nothing is stored outside the table
  FAMFrequencies[level] = frequency;
  FAMWaveforms[level] = waveform;
  FAMAmplitudes[level] = amplitude;
  FWaveStale = true;
}

// ---- AMArrayData ------------------------------------------------------------
// 100 bytes as written, laid out in PartialTable.h.

void TToneGen::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  filer.DefineBinaryProperty(
      "AMArrayData", [this](TStream& s) { ReadAMArray(s); }, [this](TStream& s) { WriteAMArray(s); }, true);
}

namespace {

void WriteField(TStream& stream, uint32_t value) {
  uint8_t bytes[kPartialFieldBytes];
  EncodePartialField(value, bytes);
  stream.WriteBuffer(bytes, kPartialFieldBytes);
}

// Reads one field whole into a zeroed buffer; false when the stream ends first.
bool ReadField(TStream& stream, uint32_t& value) {
  uint8_t bytes[kPartialFieldBytes] = {};
  if (stream.Read(bytes, kPartialFieldBytes) != kPartialFieldBytes) return false;
  value = DecodePartialField(bytes);
  return true;
}

}  // namespace

void TToneGen::WriteAMArray(TStream& stream) {
  WriteField(stream, kPartialRows - 1);
  for (int r = 0; r < kPartialRows; ++r) {
    WriteField(stream, static_cast<uint32_t>(static_cast<int32_t>(FAMAmplitudes[r])));
    WriteField(stream, FAMWaveforms[r]);
    WriteField(stream, std::bit_cast<uint32_t>(FAMFrequencies[r]));
  }
}

// The selected-partial fields, AMLevel and WaveStale are left alone.
void TToneGen::ReadAMArray(TStream& stream) { ReadPartialTable(stream, FAMAmplitudes, FAMWaveforms, FAMFrequencies); }

void ReadPartialTable(TStream& stream, int16_t* amplitudes, TTGWave* waveforms, float* frequencies) {
  uint32_t field = 0;
  if (!ReadField(stream, field)) throw EReadError("the partial table ends before its row count");
  const auto last = static_cast<int32_t>(field);
  for (int64_t r = 0; r <= last; ++r) {
    const bool kept = r < kPartialRows;
    const auto cut = [r] { return EReadError("the partial table ends inside row " + std::to_string(r)); };
    if (!ReadField(stream, field)) throw cut();
    if (kept) amplitudes[r] = static_cast<int16_t>(field);
    if (!ReadField(stream, field)) throw cut();
    if (kept) waveforms[r] = static_cast<TTGWave>(field & 0xFF);
    if (!ReadField(stream, field)) throw cut();
    if (kept) frequencies[r] = std::bit_cast<float>(field);
  }
}
