// tonegen play, run as a process against the shared private server (it
// inherits the test program's sound environment): it plays exactly what
// tonegen render writes, at its own volume, leaving the sink's alone; a
// signal stops a single play at once and ends a loop; and when the sound
// cannot play it says why and fails. The lengths people play return on
// time, on PulseAudio and on PipeWire; --device and AUDIODEV choose the sink.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "Process.h"
#include "PulseServer.h"
#include "Recorder.h"
#include "TestSound.h"
#include "platform/sound/Volume.h"
#include "platform/sound/WaveImage.h"

namespace {

using alsa_test::PulseServer;
using Clock = std::chrono::steady_clock;

// The exit status of `pid` as a shell reports it (128 + N when a signal
// ended it), or -1 if it has not ended within `limit`.
int WaitAtMost(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -2;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples of a .wav file that tonegen render wrote (16-bit), scaled by
// a volume word as the player scales them.
alsa_test::TestSound ReadRendered(const std::string& path, uint32_t volume) {
  alsa_test::TestSound sound;
  const std::string bytes = ReadFile(path);
  sound.image.assign(bytes.begin(), bytes.end());
  const auto wave = platform::sound::ParseWaveImage(sound.image.data());
  std::vector<uint8_t> samples(wave->samples, wave->samples + wave->Bytes());
  platform::sound::ApplyVolume(samples.data(), wave->frames, *wave, volume);
  for (size_t i = 0; i + 1 < samples.size(); i += 2) sound.recorded.push_back(int16_t(samples[i] | samples[i + 1] << 8));
  sound.rate = wave->rate;
  sound.channels = wave->channels;
  sound.frames = wave->frames;
  return sound;
}

TEST(TonegenPlayTest, PlaysOnceExactlyWhatRenderWritesAtItsOwnVolumeLeavingTheSinks) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kStereo96k);  // at full volume: the monitor records after the sink's volume
  const std::string users = server.SinkVolume(alsa_test::kStereo96k);
  const std::string folder = server.Folder();
  const std::vector<std::string> tone{"--frequency", "1000", "--duration", "300", "--waveform", "triangle", "--stereo"};
  std::vector<std::string> render{TONEGEN_PATH, "render", "-o", folder + "/tone.wav"};
  render.insert(render.end(), tone.begin(), tone.end());
  ASSERT_EQ(alsa_test::Run(render).exitCode, 0);
  const alsa_test::TestSound sound = ReadRendered(folder + "/tone.wav", 0xCCCC7FFF);  // 50 % left, 80 % right
  std::vector<std::string> play{TONEGEN_PATH, "play", "--volume", "50:80"};
  play.insert(play.end(), tone.begin(), tone.end());
  alsa_test::Recorder recorder(alsa_test::kStereo96k);
  const auto start = Clock::now();
  const pid_t pid = alsa_test::Spawn(play, "/dev/null", folder + "/play.err");
  ASSERT_EQ(WaitAtMost(pid, std::chrono::seconds(10)), 0) << ReadFile(folder + "/play.err");
  const auto ended = Clock::now();
  const std::vector<int16_t> rec = recorder.Finish();
  EXPECT_EQ(alsa_test::HeardOnceWhole(rec, sound), "");
  EXPECT_GE(ended, recorder.ArrivalOf(alsa_test::EndOfSound(rec) - 1) - std::chrono::milliseconds(25))
      << "ended before the tone was heard";
  std::printf("[ play ] a 300 ms tone: tonegen play took %.0f ms\n",
              std::chrono::duration<double, std::milli>(ended - start).count());
  EXPECT_EQ(server.SinkVolume(alsa_test::kStereo96k), users);
}

// The lengths people play, on PulseAudio (the shared server, a sink at the
// tone's own format: heard bit for bit) and on PipeWire through its
// PulseAudio server (a default sink at 48 kHz: heard for as long as the
// tone lasts): the tool returns once the tone has been heard, never before,
// and soon after. The bounds allow for the tool's own start and end.
struct Length {
  alsa_test::OwnServer::Kind kind;
  int ms;
};
void PrintTo(const Length& l, std::ostream* out) { *out << alsa_test::KindName(l.kind) << " " << l.ms << " ms"; }

class TonegenLengthTest : public testing::TestWithParam<Length> {};

TEST_P(TonegenLengthTest, ReturnsOnceTheToneHasBeenHeard) {
  const bool pulse = GetParam().kind == alsa_test::OwnServer::Kind::kPulseAudio;
  PulseServer& shared = PulseServer::Get();
  const std::string folder = shared.Folder();
  std::optional<alsa_test::OwnServer> own;
  if (!pulse) own.emplace(GetParam().kind);
  const alsa_test::Sink sink = pulse ? alsa_test::kStereo96k : alsa_test::kStereo48k;
  if (pulse) shared.UseSink(sink);
  const std::vector<std::string> tone{"--frequency", "1000", "--duration", std::to_string(GetParam().ms),
                                      "--waveform", "triangle", "--stereo"};
  std::vector<std::string> render{TONEGEN_PATH, "render", "-o", folder + "/tone.wav"};
  render.insert(render.end(), tone.begin(), tone.end());
  ASSERT_EQ(alsa_test::Run(render).exitCode, 0);
  const alsa_test::TestSound sound = ReadRendered(folder + "/tone.wav", 0xFFFFFFFF);
  std::vector<std::string> play{TONEGEN_PATH, "play"};
  play.insert(play.end(), tone.begin(), tone.end());
  std::unique_ptr<alsa_test::Recorder> recorder =
      pulse ? std::make_unique<alsa_test::Recorder>(sink) : std::make_unique<alsa_test::Recorder>(own->Address(), sink);
  const std::vector<std::string> env = pulse ? std::vector<std::string>{} : own->ClientEnvironment();
  const auto start = Clock::now();
  const pid_t pid = alsa_test::Spawn(play, "/dev/null", folder + "/play.err", env);
  ASSERT_EQ(WaitAtMost(pid, std::chrono::milliseconds(GetParam().ms + 5000)), 0) << ReadFile(folder + "/play.err");
  const auto ended = Clock::now();
  const std::vector<int16_t> rec = recorder->Finish();
  const size_t end = alsa_test::EndOfSound(rec);
  ASSERT_GT(end, 0u) << "nothing was heard";
  // A busy PipeWire may miss stretches of its monitor (Recorder.h): the
  // tone's span in the recording is then that much shorter, and its end
  // arrives that much later than it was heard.
  const alsa_test::RecordingHoles holes = recorder->Holes();
  const double missed = holes.missedMsAt ? holes.missedMsAt(end - 1) : 0.0;
  if (pulse) {
    EXPECT_EQ(alsa_test::HeardOnceWhole(rec, sound), "");
  } else {
    const double heardMs = double(end - alsa_test::FirstSound(rec)) / sink.channels * 1000.0 / sink.rate + missed;
    EXPECT_NEAR(heardMs, GetParam().ms, 5.0 + holes.toleranceMs) << "the tone's length as heard";
  }
  const double after =
      std::chrono::duration<double, std::milli>(ended - recorder->ArrivalOf(end - 1)).count() + missed;
  std::printf("[ %s ] a %d ms tone: tonegen play took %.0f ms, ended %.1f ms after its end was heard\n",
              alsa_test::KindName(GetParam().kind), GetParam().ms,
              std::chrono::duration<double, std::milli>(ended - start).count(), after);
  EXPECT_GE(after, -25.0) << "ended before the tone was heard";
  EXPECT_LE(after, 150.0);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, TonegenLengthTest,
    testing::Values(Length{alsa_test::OwnServer::Kind::kPulseAudio, 400},
                    Length{alsa_test::OwnServer::Kind::kPulseAudio, 1000},
                    Length{alsa_test::OwnServer::Kind::kPulseAudio, 3000},
                    Length{alsa_test::OwnServer::Kind::kPulseAudio, 10000},
                    Length{alsa_test::OwnServer::Kind::kPipeWirePulse, 400},
                    Length{alsa_test::OwnServer::Kind::kPipeWirePulse, 1000},
                    Length{alsa_test::OwnServer::Kind::kPipeWirePulse, 3000},
                    Length{alsa_test::OwnServer::Kind::kPipeWirePulse, 10000}),
    [](const auto& info) {
      return std::string(info.param.kind == alsa_test::OwnServer::Kind::kPulseAudio ? "PulseAudio" : "PipeWire") +
             std::to_string(info.param.ms) + "ms";
    });

// --device and AUDIODEV choose the server's sink (here not the default
// one); a name the server does not have is refused in one line that says
// which it has, with the usage status.
TEST(TonegenPlayTest, TheDeviceOptionAndAudiodevChooseTheSink) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kStereo44k);
  const std::string folder = server.Folder();
  const std::vector<std::string> tone{"--frequency", "700", "--duration", "300", "--waveform", "triangle", "--stereo"};
  std::vector<std::string> render{TONEGEN_PATH, "render", "-o", folder + "/tone96.wav"};
  render.insert(render.end(), tone.begin(), tone.end());
  ASSERT_EQ(alsa_test::Run(render).exitCode, 0);
  const alsa_test::TestSound sound = ReadRendered(folder + "/tone96.wav", 0xFFFFFFFF);
  for (const bool option : {true, false}) {
    SCOPED_TRACE(option ? "--device" : "AUDIODEV");
    std::vector<std::string> play{TONEGEN_PATH, "play"};
    play.insert(play.end(), tone.begin(), tone.end());
    if (option) play.insert(play.end(), {"--device", alsa_test::kStereo96k.name});
    const std::vector<std::string> env =
        option ? std::vector<std::string>{} : std::vector<std::string>{std::string("AUDIODEV=") + alsa_test::kStereo96k.name};
    alsa_test::Recorder recorder(alsa_test::kStereo96k);
    const pid_t pid = alsa_test::Spawn(play, "/dev/null", folder + "/play.err", env);
    ASSERT_EQ(WaitAtMost(pid, std::chrono::seconds(10)), 0) << ReadFile(folder + "/play.err");
    EXPECT_EQ(alsa_test::HeardOnceWhole(recorder.Finish(), sound), "");
  }
  for (const char* command : {"play", "programme"}) {
    const pid_t pid = alsa_test::Spawn({TONEGEN_PATH, command, "--device", "no_such_sink"}, "/dev/null",
                                       folder + "/play.err");
    EXPECT_EQ(WaitAtMost(pid, std::chrono::seconds(5)), 2) << command;
    EXPECT_EQ(ReadFile(folder + "/play.err"),
              "tonegen: the sound server has no sink 'no_such_sink' (its sinks: s44, m44, s96, m96)\n")
        << command;
  }
}

class TonegenSignalTest : public testing::TestWithParam<int> {};

// A loop and a single play stop at once on any of the tool's stop signals,
// and end by it: 128 + the signal.
TEST_P(TonegenSignalTest, StopsALoopAndASinglePlayAtOnce) {
  PulseServer& server = PulseServer::Get();
  server.UseSink(alsa_test::kStereo96k);
  const std::string err = server.Folder() + "/play.err";
  for (const bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "--loop" : "a single play");
    std::vector<std::string> play{TONEGEN_PATH, "play", "--stereo", "--frequency", "500", "--duration",
                                  loop ? "100" : "5000"};
    if (loop) play.push_back("--loop");
    const pid_t pid = alsa_test::Spawn(play, "/dev/null", err);
    // Signalled once its sound is on the server (however slow the server's
    // start), and a moment into it.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (alsa_test::SinkInputs(server.Address()).find("Sink Input #") == std::string::npos &&
           Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(alsa_test::SinkInputs(server.Address()).find("Sink Input #"), std::string::npos) << "no stream in 10 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(WaitAtMost(pid, std::chrono::milliseconds(0)), -1) << "ended before the signal";
    const auto signalled = Clock::now();
    kill(pid, GetParam());
    EXPECT_EQ(WaitAtMost(pid, std::chrono::seconds(2)), 128 + GetParam()) << ReadFile(err);
    EXPECT_LT(Clock::now() - signalled, std::chrono::milliseconds(400));
    EXPECT_EQ(ReadFile(err), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, TonegenSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// No server: one line with the reason, status 1, for a single play and a
// loop alike.
TEST(TonegenPlayTest, WithoutAServerSaysWhyAndFails) {
  const std::string folder = PulseServer::Get().Folder();
  for (const char* loop : {"--stereo", "--loop"}) {
    const pid_t pid = alsa_test::Spawn({TONEGEN_PATH, "play", loop}, "/dev/null", folder + "/play.err",
                                       {"PULSE_SERVER=unix:" + folder + "/refused.sock"});
    EXPECT_EQ(WaitAtMost(pid, std::chrono::seconds(5)), 1) << loop;
    EXPECT_EQ(ReadFile(folder + "/play.err"), "tonegen: no sound server answers: Connection refused; cannot open sound device 'default': Connection refused\n");
  }
}

}  // namespace
