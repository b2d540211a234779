// Two seconds of a 440 Hz square wave, saved as a .wav file.
#include <cstdio>

#include "tonegen/ToneGen.h"

int main(int argc, char** argv) {
  const char* file = argc > 1 ? argv[1] : "tone.wav";
  TToneGen tone(nullptr);  // no owner: main owns it
  tone.SetFrequency(440);  // Hz, 20..20000
  tone.SetDuration(2000);  // ms, 10..32767
  tone.SetWaveform(tgSquare);
  if (!tone.Prepare()) return 1;  // builds the RIFF/WAVE image in memory
  if (!tone.ExportFile(file)) {
    std::perror(file);  // the system's reason
    return 1;
  }
}
