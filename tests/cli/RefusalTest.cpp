// Every refusal of the tool's command line, one row each: the command, the
// option or value refused, and the one line that says why, after which it
// ends with status 2, having printed nothing and written nothing: a file
// named as the output is left as it was (missing, or there with its bytes),
// and nothing else appears in the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/ToolProcess.h"

namespace {

namespace fs = std::filesystem;

struct Refusal {
  const char* name;
  std::vector<std::string> args;  // DIR: the scratch folder, where out.wav is missing or there
  std::string message;            // standard error's line after "tonegen: "
  const char* file = nullptr;     // written to DIR/p.txt first, when not null
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// A usage error's line, which points to the help.
std::string Usage(const std::string& why) { return why + " (see tonegen --help)"; }

const std::string kWaveforms = "is not sine, square, triangle, sawtooth, noise or 0..4";
const std::string kNoteName = "is not a note name (such as A, C#, B-, O5D#, <A or N60) within 20..20000 Hz";

class RefusalTest : public testing::TestWithParam<Refusal> {
 protected:
  void SetUp() override {
    dir = tooltest::MakeScratchFolder();
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { fs::remove_all(dir); }

  // Every file in the folder with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      files[entry.path().string()] = entry.is_regular_file() ? tooltest::ReadText(entry.path()) : "";
    return files;
  }
  std::string InFolder(std::string text) const {
    for (size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir.string());
    return text;
  }

  fs::path dir;
};

TEST_P(RefusalTest, SaysWhyInOneLineWithStatusTwoAndWritesNothing) {
  const Refusal& refusal = GetParam();
  // Built without sound, play has no options to check.
  if (!refusal.args.empty() && refusal.args[0] == "play" &&
      !fs::exists(fs::path(TONEGEN_PATH).parent_path() / "tonegen-play"))
    GTEST_SKIP() << "built without sound";
  std::vector<std::string> args = refusal.args;
  for (std::string& arg : args) arg = InFolder(arg);
  for (const bool outputThere : {false, true}) {
    SCOPED_TRACE(outputThere ? "the output file there" : "no output file");
    fs::remove_all(dir / "out.wav");
    if (outputThere) tooltest::WriteText(dir / "out.wav", "keep me");
    if (refusal.file != nullptr) tooltest::WriteText(dir / "p.txt", refusal.file);
    const auto before = Files();
    const tooltest::Result r = tooltest::Run(dir, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tonegen: " + InFolder(refusal.message) + "\n");
    EXPECT_EQ(Files(), before);
  }
}

const Refusal kRefusals[] = {
    // Commands, their words and their values.
    {"NoCommand", {}, Usage("no command given")},
    {"PlayTakesNoOutput", {"play", "-o", "DIR/out.wav"}, Usage("unknown option '-o'")},
    {"RenderWithoutOutput", {"render"}, Usage("render needs -o FILE")},
    {"RenderOutputMissing", {"render", "-o"}, Usage("--output needs a value (FILE)")},
    {"RenderUnknownLong", {"render", "-o", "DIR/out.wav", "--colour", "red"}, Usage("unknown option '--colour'")},
    {"RenderStray", {"render", "-o", "DIR/out.wav", "stray"}, Usage("unexpected argument 'stray'")},
    {"RenderFrequencyAbc", {"render", "-o", "DIR/out.wav", "--frequency", "abc"},
     Usage("--frequency: 'abc' is not a whole number")},
    {"RenderFrequency440Point5", {"render", "-o", "DIR/out.wav", "--frequency", "440.5"},
     Usage("--frequency: '440.5' is not a whole number")},
    {"RenderDurationWithoutValue", {"render", "-o", "DIR/out.wav", "--duration"},
     Usage("--duration needs a value (MS)")},
    {"RenderWaveformPulse", {"render", "-o", "DIR/out.wav", "--waveform", "pulse"},
     Usage("--waveform: 'pulse' " + kWaveforms)},
    {"RenderWaveform256", {"render", "-o", "DIR/out.wav", "--waveform", "256"},
     Usage("--waveform: '256' " + kWaveforms)},
    {"RenderBits12", {"render", "-o", "DIR/out.wav", "--bits", "12"}, Usage("--bits: '12' is not 16 or 8")},
    {"RenderRate48000", {"render", "-o", "DIR/out.wav", "--rate", "48000"},
     Usage("--rate: '48000' is not 96000 or 44100")},
    {"RenderStereoEqualsYes", {"render", "-o", "DIR/out.wav", "--stereo=yes"}, Usage("--stereo takes no value")},
    {"RenderPartial810Sine1", {"render", "-o", "DIR/out.wav", "--partial", "8:10:sine:1"},
     Usage("--partial: row '8' is not 0..7")},
    {"RenderPartial040000Sine1", {"render", "-o", "DIR/out.wav", "--partial", "0:40000:sine:1"},
     Usage("--partial: amplitude '40000' is not within 0..100 percent")},
    {"RenderPartial010Sine", {"render", "-o", "DIR/out.wav", "--partial", "0:10:sine"},
     Usage("--partial: '0:10:sine' is not ROW:AMPLITUDE:WAVEFORM:FREQUENCY")},
    {"RenderPartial010Sine12", {"render", "-o", "DIR/out.wav", "--partial", "0:10:sine:1:2"},
     Usage("--partial: '0:10:sine:1:2' is not ROW:AMPLITUDE:WAVEFORM:FREQUENCY")},
    {"RenderPartial010SineFast", {"render", "-o", "DIR/out.wav", "--partial", "0:10:sine:fast"},
     Usage("--partial: frequency 'fast' is not a decimal number")},
    {"RenderPartial010Wobble1", {"render", "-o", "DIR/out.wav", "--partial", "0:10:wobble:1"},
     Usage("--partial: waveform 'wobble' " + kWaveforms)},
    {"RenderEnvelopeEqualsYes", {"render", "-o", "DIR/out.wav", "--envelope=yes"}, Usage("--envelope takes no value")},
    {"RenderAttackTen", {"render", "-o", "DIR/out.wav", "--attack", "ten"},
     Usage("--attack: 'ten' is not a whole number")},
    {"RenderSustain50Point5", {"render", "-o", "DIR/out.wav", "--sustain", "50.5"},
     Usage("--sustain: '50.5' is not a whole number")},
    {"RenderReleaseWithoutValue", {"render", "-o", "DIR/out.wav", "--release"}, Usage("--release needs a value (PCT)")},
    {"RenderNoteDSharp5", {"render", "-o", "DIR/out.wav", "--note", "D#5"}, Usage("--note: 'D#5' " + kNoteName)},
    {"RenderNoteEmpty", {"render", "-o", "DIR/out.wav", "--note", ""}, Usage("--note: '' " + kNoteName)},
    {"RenderNoteANoteO9E", {"render", "-o", "DIR/out.wav", "--note", "A", "--note", "O9E"},
     Usage("--note: 'O9E' " + kNoteName)},
    {"RenderNoteANewlineB", {"render", "-o", "DIR/out.wav", "--note", "A\nB"}, Usage("--note: 'A\\x0AB' " + kNoteName)},
    {"RenderNoteLong", {"render", "-o", "DIR/out.wav", "--note", std::string(100000, 'A')},
     Usage("--note: '" + std::string(50, 'A') + "..." + std::string(25, 'A') + "' " + kNoteName)},
    {"RenderNoteNonAscii", {"render", "-o", "DIR/out.wav", "--note", "\xC3\x81"}, Usage("--note: 'Á' " + kNoteName)},
    {"RenderNoteWithoutValue", {"render", "-o", "DIR/out.wav", "--note"}, Usage("--note needs a value (NOTE)")},
    {"RenderAmNote0H", {"render", "-o", "DIR/out.wav", "--am-note", "0:H"}, Usage("--am-note: 'H' " + kNoteName)},
    {"RenderAmNote8A", {"render", "-o", "DIR/out.wav", "--am-note", "8:A"}, Usage("--am-note: row '8' is not 0..7")},
    {"RenderAmNoteA", {"render", "-o", "DIR/out.wav", "--am-note", "A"}, Usage("--am-note: 'A' is not ROW:NOTE")},
    {"RenderAmNoteEmptyRow", {"render", "-o", "DIR/out.wav", "--am-note", ":A"},
     Usage("--am-note: row '' is not 0..7")},
    // Values out of their range: the option, the value and the range.
    {"RenderFrequency19", {"render", "-o", "DIR/out.wav", "--frequency", "19"},
     Usage("--frequency: '19' is not within 20..20000 Hz")},
    {"RenderFrequency20001", {"render", "-o", "DIR/out.wav", "--frequency", "20001"},
     Usage("--frequency: '20001' is not within 20..20000 Hz")},
    {"RenderFrequencyMinus5", {"render", "-o", "DIR/out.wav", "--frequency", "-5"},
     Usage("--frequency: '-5' is not within 20..20000 Hz")},
    {"RenderFrequency99999999999999999999", {"render", "-o", "DIR/out.wav", "--frequency", "99999999999999999999"},
     Usage("--frequency: '99999999999999999999' is not within 20..20000 Hz")},
    {"RenderDuration60000", {"render", "-o", "DIR/out.wav", "--duration", "60000"},
     Usage("--duration: '60000' is not within 10..32767 milliseconds")},
    {"RenderDuration9", {"render", "-o", "DIR/out.wav", "--duration", "9"},
     Usage("--duration: '9' is not within 10..32767 milliseconds")},
    {"RenderWaveform5", {"render", "-o", "DIR/out.wav", "--waveform", "5"}, Usage("--waveform: '5' " + kWaveforms)},
    {"RenderEnvelopeAttack101", {"render", "-o", "DIR/out.wav", "--envelope", "--attack", "101"},
     Usage("--attack: '101' is not within 0..100 percent")},
    {"RenderEnvelopeSustainMinus1", {"render", "-o", "DIR/out.wav", "--envelope", "--sustain", "-1"},
     Usage("--sustain: '-1' is not within 0..100 percent")},
    {"RenderPartial0101Sine1", {"render", "-o", "DIR/out.wav", "--partial", "0:101:sine:1"},
     Usage("--partial: amplitude '101' is not within 0..100 percent")},
    {"RenderPartial0Minus1Sine1", {"render", "-o", "DIR/out.wav", "--partial", "0:-1:sine:1"},
     Usage("--partial: amplitude '-1' is not within 0..100 percent")},
    {"RenderPartial01051", {"render", "-o", "DIR/out.wav", "--partial", "0:10:5:1"},
     Usage("--partial: waveform '5' " + kWaveforms)},
    {"RenderPartial010SineNan", {"render", "-o", "DIR/out.wav", "--partial", "0:10:sine:nan"},
     Usage("--partial: frequency 'nan' is not within 0..20000")},
    {"RenderPartial010SineMinusInf", {"render", "-o", "DIR/out.wav", "--partial", "0:10:sine:-inf"},
     Usage("--partial: frequency '-inf' is not within 0..20000")},
    {"RenderPartial010Sine1e39", {"render", "-o", "DIR/out.wav", "--partial", "0:10:sine:1e39"},
     Usage("--partial: frequency '1e39' is not within 0..20000")},
    {"RenderPartial010Sine20000Point5", {"render", "-o", "DIR/out.wav", "--partial", "0:10:sine:20000.5"},
     Usage("--partial: frequency '20000.5' is not within 0..20000")},
    {"RenderPartial010SineMinus0Point5", {"render", "-o", "DIR/out.wav", "--partial", "0:10:sine:-0.5"},
     Usage("--partial: frequency '-0.5' is not within 0..20000")},
    {"PlayVolume101", {"play", "--volume", "101"},
     Usage("--volume: '101' is not within 0..100 percent (LEFT[:RIGHT] in percent)")},
    {"PlayVolume50Minus1", {"play", "--volume", "50:-1"},
     Usage("--volume: '-1' is not within 0..100 percent (LEFT[:RIGHT] in percent)")},
    {"PlayFrequency19", {"play", "--frequency", "19"}, Usage("--frequency: '19' is not within 20..20000 Hz")},
    // Options a command would take and then not use.
    {"StoreEnvelope", {"store", "--envelope"},
      Usage("--envelope is not stored: a description holds the envelope's settings, not whether to apply them "
            "(give --envelope to render or play)")},
    {"RenderAttack50", {"render", "-o", "DIR/out.wav", "--attack", "50"},
     Usage("--attack, --hold, --decay, --sustain and --release shape only an enveloped tone: add --envelope")},
    {"PlayRelease0", {"play", "--release", "0"},
     Usage("--attack, --hold, --decay, --sustain and --release shape only an enveloped tone: add --envelope")},
    // Short options, bundles and values that look like options.
    {"DashHIsAValue", {"store", "--note", "-h"}, Usage("--note: '-h' " + kNoteName)},
    {"ADashValueIsAValue", {"store", "-f", "-5"}, Usage("--frequency: '-5' is not within 20..20000 Hz")},
    {"UnknownShort", {"render", "-o", "DIR/out.wav", "-x"}, Usage("unknown option '-x'")},
    {"UnknownInABundle", {"programme", "-lq"}, Usage("unknown option '-q'")},
    {"UnknownLong", {"render", "-o", "DIR/out.wav", "--freq", "440"}, Usage("unknown option '--freq'")},
    {"ShortValueMissing", {"render", "-o", "DIR/out.wav", "-f"}, Usage("--frequency needs a value (HZ)")},
    {"AttachedValueChecked", {"render", "-oDIR/out.wav", "-f30000"},
     Usage("--frequency: '30000' is not within 20..20000 Hz")},
    {"BundledSwitchThenBadValue", {"programme", "-lmx"},
     Usage("--minutes: 'x' is not a number of minutes (such as 3 or 0.5)")},
    {"SwitchTakesNoValue", {"programme", "--list=yes"}, Usage("--list takes no value")},
    {"HelpTakesNoValue", {"store", "--help=all"}, Usage("--help takes no value")},
    {"Channels", {"store", "-c", "3"}, Usage("--channels: '3' is not 1 or 2")},
    {"StrayWord", {"store", "440"}, Usage("unexpected argument '440'")},
    // The programme command's options.
    {"ProgrammeWaveform", {"programme", "-l", "-w", "pulse"}, Usage("--waveform: 'pulse' " + kWaveforms)},
    {"ProgrammeVolumeOnAList", {"programme", "-l", "-v", "30"},
     Usage("--volume is the volume a programme plays at: nothing plays with --list or --print-builtin")},
    {"ProgrammeVolumeOnAnExport", {"programme", "-v", "30", "-o", "DIR/out.wav"},
     Usage("--volume is the volume a programme plays at: an export writes the tones at their own level")},
    {"ProgrammeVolumeRange", {"programme", "-v", "30:101"},
     Usage("--volume: '101' is not within 0..100 percent (LEFT[:RIGHT] in percent)")},
    {"FlacLevelOnAWavExport", {"programme", "--flac-level", "3", "--export", "DIR/out.wav"},
     Usage("--flac-level sets the compression of a .flac export, and the export is not .flac")},
    {"FlacLevelWithoutAnExport", {"programme", "-C", "3"},
     Usage("--flac-level sets the compression of a .flac export, and there is no --export")},
    {"FrequencyIsEachSteps", {"programme", "-f", "440"}, Usage("unknown option '-f'")},
    {"NoFrequencyOption", {"programme", "--frequency", "440"}, Usage("unknown option '--frequency'")},
    {"FromPastTheEnd", {"programme", "--list", "--programme", "DIR/p.txt", "--from", "3"},
     Usage("--from: 3 is past the last step, 2"), "title: t\n440\n440\n"},
    {"Minutes", {"programme", "--minutes", "35792"}, Usage("--minutes: the minutes '35792' are not within 0 to 35791")},
    {"ProgrammeWaveformAlone", {"programme", "--waveform", "pulse"}, Usage("--waveform: 'pulse' " + kWaveforms)},
    {"ListAndExport", {"programme", "--list", "--export", "x.wav"}, Usage("--list or --export, not both")},
    // A programme file that is not one: its line, or why it cannot be read
    // (no pointer to the help: the command line was right).
    {"BadStep", {"programme", "--list", "--programme", "DIR/p.txt"},
     "DIR/p.txt:4: '44o' is not a frequency in Hz (such as 440 or 2479.5)", "title: t\n440\n\n44o 3\n"},
    {"NoTitle", {"programme", "--programme", "DIR/p.txt"}, "DIR/p.txt:1: expected the title first, as 'title: NAME'",
     "440\n"},
    {"Missing", {"programme", "--list", "--programme", "DIR/p.txt"},
     "cannot read 'DIR/p.txt': No such file or directory"},
    {"AFolder", {"programme", "--list", "--programme", "/"}, "cannot read '/': Is a directory"},
    {"Endless", {"programme", "--list", "--programme", "/dev/zero"},
     "'/dev/zero' is larger than 1 MiB: not a programme file"},
};

INSTANTIATE_TEST_SUITE_P(Lines, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
