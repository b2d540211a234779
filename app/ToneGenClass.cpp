/*
 * Teaches the form reader to make and fill a tone generator. Registration pairs a factory, which
 * constructs the generator with the form, with a loader for its stored properties. The loader
 * leaves the work to the component layer if the class is registered there, and otherwise matches
 * each stored name to a setter or to a reader the generator declared itself.
 */
#include "app/ToneGenClass.h"

#include <cstdint>
#include <map>

#include "component/Filer.h"
#include "component/Properties.h"
#include "component/Streaming.h"
#include "gui/Form.h"
#include "gui/Reader.h"
#include "tonegen/ToneGen.h"

using component::ObjectEntry;
using component::PropertyEntry;

namespace {

// Collects the properties the generator declares in DefineProperties.
class DeclaredProperties : public TFiler {
 public:
  // Only the reader is kept, since loading never writes; a name declared twice keeps its later
  // reader.
  void DefineProperty(const std::string& name, ValueReader reader, ValueWriter, bool) override {
    values[name] = std::move(reader);
  }
  void DefineBinaryProperty(const std::string& name, StreamProc reader, StreamProc, bool) override {
    binaries[name] = std::move(reader);
  }
  std::map<std::string, ValueReader> values;
  std::map<std::string, StreamProc> binaries;
};

TTGWave WaveOf(const PropertyEntry& p, TFormReader& r) {
  // The index found is cast to TTGWave, so this order must follow the enum's values: tgSawtooth
  // gives 3.
  static const char* const kNames[] = {"tgSine", "tgSquare", "tgTriangle", "tgSawtooth", "tgNoise"};
  const std::string& name = r.Ident(p);
  for (int i = 0; i < 5; ++i)
    if (name == kNames[i]) return static_cast<TTGWave>(i);
  r.Fail(p, "unknown waveform " + name);
}

int16_t SmallInt(const PropertyEntry& p, TFormReader& r) {
  // Checked at full width before narrowing, because a cast alone would turn 40000 into -25536.
  const int32_t v = r.Integer(p);
  if (v < INT16_MIN || v > INT16_MAX) r.Fail(p, "out of range for a 16-bit integer");
  return static_cast<int16_t>(v);
}

// The stored properties Form1's generator uses, applied in stored order.
void ApplyStoredProperties(TToneGen& tone, const ObjectEntry& entry, TFormReader& r) {
  // The declared readers must be collected before the loop, which falls back on them for names
  // without a setter below.
  DeclaredProperties declared;
  tone.DefineProperties(declared);
  for (const PropertyEntry& p : entry.properties) {
    try {
      if (p.name == "Duration") tone.SetDuration(SmallInt(p, r));
      else if (p.name == "AMAmplitude") tone.SetAMAmplitude(SmallInt(p, r));
      else if (p.name == "AMWaveform") tone.SetAMWaveform(WaveOf(p, r));
      else if (p.name == "AMFrequency") tone.SetAMFrequency(static_cast<float>(r.Float(p)));
      else if (const auto v = declared.values.find(p.name); v != declared.values.end()) v->second(p.value);
      else if (const auto b = declared.binaries.find(p.name); b != declared.binaries.end()) {
        TMemoryStream stream(r.Bytes(p));
        b->second(stream);
      } else {
        r.Fail(p, "no such property");
      }
    } catch (const component::DescriptionError&) {
      // Passes through unchanged, while other standard exceptions, such as one from a declared
      // reader, are reported against the property being applied.
      throw;
    } catch (const std::exception& e) {
      r.Fail(p, e.what());
    }
  }
}

void LoadToneGen(TComponent& component, const ObjectEntry& entry, TFormReader& reader) {
  // The reference cast throws std::bad_cast for a component of another class.
  auto& tone = dynamic_cast<TToneGen&>(component);
  // The component layer's reader knows every published property once the
  // class is registered there; until then the stored ones are applied here.
  if (component::Classes().Find("TToneGen") != nullptr) component::LoadComponent(tone, entry);
  else ApplyStoredProperties(tone, entry, reader);
}

}  // namespace

void RegisterToneGenClass() {
  RegisterComponentClass("TToneGen", {[](TForm& form) -> TComponent* { return new TToneGen(&form); }, LoadToneGen});
}
