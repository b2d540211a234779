// The gap between two steps of the programme: from the stop of one tone to
// the start of the next (the dialog closing, the next step's settings, the
// image build and the hand-over to the sound player).
//
// Runs the program's own windows as its program block does, over the real
// sound player, with the minutes field at 0 so that every step waits
// for "Megszakít", which it presses after the tone has played a while. The
// player sits behind a timing layer: a stop while a tone plays starts a gap,
// the next image handed over ends it.
//
//   orvanta_step_bench [sine] [PLAY_MS]
//
// Prints every gap, then the median and the largest, in milliseconds.
#include <QEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "gui/Application.h"
#include "platform/sound/SoundBackend.h"
#include "platform/winmm.h"

namespace {

using Clock = std::chrono::steady_clock;

class TimedSound : public platform::MultimediaBackend {
 public:
  explicit TimedSound(platform::MultimediaBackend& player) : player_(player) {}

  BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags) override {
    const Clock::time_point called = Clock::now();
    if (sound == nullptr) {
      if (playing_) stoppedAt_ = called, playing_ = false, inPlayer_ = {};
      return Timed(called, player_.PlaySound(sound, module, flags));
    }
    const BOOL started = Timed(called, player_.PlaySound(sound, module, flags));
    if (!playing_ && stoppedAt_ != Clock::time_point{}) {
      gapsMs.push_back(Ms(Clock::now() - stoppedAt_));
      playerMs.push_back(Ms(inPlayer_));
    }
    playing_ = true;
    return started;
  }
  MMRESULT GetDevCaps(UINT_PTR id, WAVEOUTCAPSA* caps, UINT size) override {
    const Clock::time_point called = Clock::now();
    return Timed(called, player_.GetDevCaps(id, caps, size));
  }
  MMRESULT GetVolume(HWAVEOUT device, DWORD* volume) override {
    const Clock::time_point called = Clock::now();
    return Timed(called, player_.GetVolume(device, volume));
  }
  MMRESULT SetVolume(HWAVEOUT device, DWORD volume) override {
    const Clock::time_point called = Clock::now();
    return Timed(called, player_.SetVolume(device, volume));
  }

  std::vector<double> gapsMs;    // stop to the next start
  std::vector<double> playerMs;  // of which inside the player and the mixer

 private:
  static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
  template <typename Result>
  Result Timed(Clock::time_point called, Result result) {
    inPlayer_ += Clock::now() - called;
    return result;
  }

  platform::MultimediaBackend& player_;
  bool playing_ = false;
  Clock::time_point stoppedAt_{};
  Clock::duration inPlayer_{};
};

// Presses "Megszakít" a while after the progress dialog is shown.
class Interrupter : public QObject {
 public:
  explicit Interrupter(int playMs) : playMs_(playMs) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show)
      QTimer::singleShot(playMs_, [] { forminf->Button1->Button()->click(); });
    return false;
  }

 private:
  int playMs_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool sine = argc > 1 && std::string(argv[1]) == "sine";
  const int playMs = argc > 2 ? std::atoi(argv[2]) : 100;
  TimedSound sound(platform::sound::InstallSoundBackend());
  platform::SetMultimediaBackend(&sound);

  TApplication application;
  Application->Initialize();
  Application->SetTitle("Sonavell");
  Application->CreateForm(Form1);
  Application->CreateForm(forminf);
  Application->CreateForm(Form3);
  Form1->Show();
  Form1->Edit1->SetText("0");
  if (sine) Form1->RadioGroup1->Button(1)->click();
  Interrupter interrupter(playMs);
  forminf->Window()->installEventFilter(&interrupter);
  QTimer::singleShot(0, [] {
    Form1->Button5->Button()->click();  // the whole programme, in its modal loops
    Application->Terminate();
  });
  Application->Run();
  platform::SetMultimediaBackend(nullptr);

  for (size_t i = 0; i < sound.gapsMs.size(); ++i)
    std::printf("gap_ms %.2f (in the player %.2f)\n", sound.gapsMs[i], sound.playerMs[i]);
  std::vector<double> gaps = sound.gapsMs, player = sound.playerMs;
  if (gaps.empty()) return 1;
  std::sort(gaps.begin(), gaps.end());
  std::sort(player.begin(), player.end());
  std::printf("%s: %zu gaps, median %.2f ms, largest %.2f ms (in the player and mixer: median %.2f ms)\n",
              sine ? "sine" : "square", gaps.size(), gaps[gaps.size() / 2], gaps.back(), player[player.size() / 2]);
  return 0;
}
