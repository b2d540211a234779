#include "packaging/docgen/TonegenPage.h"

#include <vector>

#include "cli/Command.h"
#include "cli/ToneOptions.h"
#include "cli/Usage.h"
#include "packaging/docgen/Roff.h"

namespace {

void PutOptions(roff::ManPage& page, std::span<const OptionText> options) {
  // The rows only view the text held by the option table, so that text must stay alive until
  // Options has returned.
  std::vector<roff::OptionRow> rows;
  for (const OptionText& o : options) rows.push_back({o.shortName, o.name, o.argument, o.help});
  page.Options(rows);
}

}  // namespace

std::string TonegenPage(std::string_view version, std::string_view date) {
  roff::ManPage page("TONEGEN", 1, date, "Orvanta " + std::string(version), "User Commands");
  page.Section("NAME");
  page.Source("tonegen, tonegen\\-play \\- build tones as WAV images, save and play them\n");

  page.Section("SYNOPSIS");
  std::string synopsis;
  for (const Command& command : Commands()) synopsis += roff::SynopsisLine("tonegen", command.synopsis) + "\n";
  synopsis += roff::SynopsisLine("tonegen", "--help | --version") + "\n";
  page.Unfilled(synopsis);

  page.Section("DESCRIPTION");
  page.Paragraphs(
      "tonegen drives the tone generator of Orvanta: from a handful of settings (frequency, duration, waveform,\n"
      "sample width and rate, stereo, up to eight partials, an attack-hold-decay-sustain-release envelope,\n"
      "note names) it builds a RIFF/WAVE image in memory, writes it to a file, prints the settings as a preset,\n"
      "or plays it.\n"
      "\n"
      "tonegen is linked statically, so that it starts sooner; play therefore runs tonegen-play, the same tool\n"
      "linked with the ALSA sound player, from the folder tonegen is in. Both take the same commands.\n");

  page.Section("COMMANDS");
  for (const Command& command : Commands()) page.Paragraphs(command.about);  // each names its command

  page.Section("OPTIONS");
  std::string users;
  for (const Command& command : Commands())
    if (command.shapesTone) users.append(users.empty() ? "" : ", ").append(command.name);
  page.Subsection("Options that shape the tone (" + users + ")");
  PutOptions(page, Texts(ToneOptions()));
  for (const Command& command : Commands()) {
    const auto own = command.options();
    if (own.empty()) continue;
    page.Subsection(std::string(command.name) + " options");
    PutOptions(page, own);
  }
  page.Subsection("Every command");
  for (const OptionText& o : {kHelpOption, kVersionOption})
    page.Item(roff::OptionTag(o.shortName, o.name, o.argument), o.help);

  page.Section("NOTES");
  page.Paragraphs(UsageNotes());

  page.Section("EXIT STATUS");
  page.Item("0", "the command did what it was asked, or the user quit a programme with q");
  page.Item(std::to_string(kExitFailure),
            "it failed: the output could not be written, there was no memory for the image, or play could not start "
            "(tonegen-play missing, or a build without sound)");
  page.Item(std::to_string(kExitUsage),
            "bad usage, or a preset that cannot be read; one line on the standard error says why, and no file is "
            "created or touched");
  page.Item("128 + N",
            "stopped by signal N: SIGINT (Ctrl-C, 130), SIGTERM (143), SIGHUP, SIGQUIT, or SIGPIPE (141, the reader "
            "of the output has gone, said quietly). A command that plays or exports first stops the sound with its "
            "fade, gives back the volume, the terminal's settings and the sleep hold, and removes an unfinished "
            "export; then it ends by the signal itself, so that a calling script stops too. Ctrl-Z pauses a "
            "programme.");

  page.Section("ENVIRONMENT");
  page.Item(roff::Bold("ORVANTA_SOUND_DEBUG"), "set to 1, play prints why the sound device could not play");
  page.Item(roff::Bold("TMPDIR"),
            "the folder where a file whose own folder the tool cannot write to is made before it is copied over the "
            "old one (/tmp when unset)");

  page.Section("EXAMPLES");
  page.Unfilled(roff::Escape(
      "tonegen render -o tone.wav --frequency 9918 --duration 3000 --waveform square\n"
      "tonegen store --frequency 9918 > preset.txt\n"
      "tonegen render -o tone.wav --load preset.txt --duration 500\n"
      "tonegen play --note O5C# --envelope --volume 50\n"
      "tonegen programme --print-builtin > mine.orvanta\n"
      "tonegen programme --programme /usr/share/doc/orvanta/examples/evening.orvanta --list\n"));

  page.Section("SEE ALSO");
  page.Source(roff::Bold("orvanta") + "(1)\n");
  return page.Text();
}
