// The partial table's stored form, AMArrayData, read from any bytes: what the
// reader stores must be exactly the fields read whole, nothing outside the
// eight rows, nothing else of the generator; what it stored must write and
// read back bit for bit; and the synthesis must take whatever rows it left
// (unchecked amplitudes, waveforms and frequencies) without a fault.
//
// Input: one byte of format choices, then the payload.
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "component/Filer.h"
#include "component/Stream.h"
#include "fuzz/FuzzCheck.h"
#include "tonegen/ToneGen.h"

namespace {

// Catches the binary property's reader and writer as the streaming would.
class CatchingFiler : public TFiler {
 public:
  void DefineProperty(const std::string&, ValueReader, ValueWriter, bool) override {}
  void DefineBinaryProperty(const std::string& name, StreamProc reader, StreamProc writer, bool hasData) override {
    if (name != "AMArrayData") return;
    FUZZ_CHECK(hasData);
    read = std::move(reader);
    write = std::move(writer);
  }
  StreamProc read, write;
};

struct Row {
  int16_t amplitude;
  TTGWave waveform;
  uint32_t frequencyBits;
  bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const TToneGen& g) {
  std::vector<Row> rows;
  for (int r = 0; r < kPartialRows; ++r)
    rows.push_back({g.AMAmplitudes(r), g.AMWaveforms(r), std::bit_cast<uint32_t>(g.AMFrequencies(r))});
  return rows;
}

// The rows as the payload should leave them: fields read whole, in order,
// stored into rows that exist; false when the payload ends early.
bool Expected(const uint8_t* p, size_t n, std::vector<Row>& rows) {
  size_t at = 0;
  const auto field = [&](uint32_t& v) {
    if (n - at < 4) return false;
    std::memcpy(&v, p + at, 4);  // little-endian host
    at += 4;
    return true;
  };
  uint32_t v = 0;
  if (!field(v)) return false;
  const auto last = static_cast<int32_t>(v);
  for (int64_t r = 0; r <= last; ++r) {
    Row* row = r < kPartialRows ? &rows[static_cast<size_t>(r)] : nullptr;
    if (!field(v)) return false;
    if (row) row->amplitude = static_cast<int16_t>(v & 0xFFFF);
    if (!field(v)) return false;
    if (row) row->waveform = static_cast<TTGWave>(v & 0xFF);
    if (!field(v)) return false;
    if (row) row->frequencyBits = v;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  const std::vector<uint8_t> payload(data + 1, data + size);

  TToneGen g(nullptr);
  CatchingFiler filer;
  g.DefineProperties(filer);
  FUZZ_CHECK(filer.read && filer.write);

  std::vector<Row> expected = Rows(g);
  const bool whole = Expected(payload.data(), payload.size(), expected);
  const int16_t amplitude = g.AMAmplitude();
  const float frequency = g.AMFrequency();
  TMemoryStream in(payload);
  bool failed = false;
  try {
    filer.read(in);
  } catch (const EReadError&) {
    failed = true;
  }
  FUZZ_CHECK(failed == !whole);
  FUZZ_CHECK(Rows(g) == expected);
  FUZZ_CHECK(g.AMLevel() == tgAMLevel1 && g.AMAmplitude() == amplitude &&
             std::bit_cast<uint32_t>(g.AMFrequency()) == std::bit_cast<uint32_t>(frequency));

  // Written and read back into a fresh generator: the same rows, 100 bytes.
  TMemoryStream out;
  filer.write(out);
  FUZZ_CHECK(out.Bytes().size() == 100);
  TToneGen copy(nullptr);
  CatchingFiler copyFiler;
  copy.DefineProperties(copyFiler);
  TMemoryStream back(out.Bytes());
  copyFiler.read(back);
  FUZZ_CHECK(Rows(copy) == Rows(g));

  // The synthesis over the rows as read, short so that each input is quick.
  g.SetDuration(10);
  g.SetQuality((choice & 1) ? tgLoQ : tgHiQ);
  g.SetResolution((choice & 2) ? tg8Bit : tg16Bit);
  g.SetStereo((choice & 4) != 0);
  g.SetAMUseMultiplier((choice & 8) == 0);
  g.SetWaveform(static_cast<TTGWave>((choice >> 4) % (tgNoise + 1)));
  if (choice & 0x80) {
    FUZZ_CHECK(g.PrepareADSR());
  } else {
    FUZZ_CHECK(g.Prepare());
  }
  return 0;
}
