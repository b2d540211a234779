#include "packaging/docgen/OrvantaPage.h"

#include <vector>

#include "app/CommandLine.h"
#include "packaging/docgen/Roff.h"

std::string OrvantaPage(std::string_view version, std::string_view date) {
  std::vector<roff::OptionRow> options;
  std::string synopsis;
  for (const ProgramOption& o : kProgramOptions) {
    std::string_view name = o.name;
    synopsis.append(synopsis.empty() ? "[" : " | ").append(name);
    name.remove_prefix(name.find_first_not_of('-'));
    options.push_back({0, name, "", o.help});
  }
  if (!synopsis.empty()) synopsis += "]";

  roff::ManPage page("ORVANTA", 1, date, "Orvanta " + std::string(version), "User Commands");
  page.Section("NAME");
  page.Source("orvanta \\- Sonavell, a player of a fixed programme of twenty audio frequencies\n");

  page.Section("SYNOPSIS");
  page.Unfilled(roff::SynopsisLine("orvanta", synopsis) + "\n" + roff::SynopsisLine("orvanta", "[--] FILE") + "\n");

  page.Section("DESCRIPTION");
  page.Paragraphs(
      "orvanta opens Sonavell, a small desktop program that plays a fixed programme of twenty audio\n"
      "frequencies on the sound server's default output (PulseAudio or PipeWire; where no server answers,\n"
      "ALSA's default device), one after the other, each for the number\n"
      "of minutes typed in the main window (3 by default), as a square or a sine wave. The interface is in\n"
      "Hungarian.\n"
      "\n"
      "\"Frekvencia generálás\" starts the programme. A progress dialog shows the frequency being played and\n"
      "the progress through the programme; its \"Megszakít\" button cuts the current frequency short.\n"
      "\"Információ\" opens a window that tells what the program is, with a link to the maker's web page.\n"
      "\n"
      "The tones play at the program's own full volume: the volumes of the sound card, of the sound server and\n"
      "of other programs are left as they are. A stop, also by SIGTERM or SIGINT, is heard as a short fade.\n"
      "While a programme plays, it asks the\n"
      "desktop (the freedesktop portal, or the session's screen saver, over D-Bus) not to suspend or lock the\n"
      "screen for idleness. It keeps no settings.\n"
      "\n"
      "With a programme FILE the start button runs the file's steps instead of the built-in twenty: each\n"
      "for the file's minutes where its line gives them and the minutes field's where not, in the file's\n"
      "waveform or the chosen one; the status label shows the file's title before the run. The file is\n"
      "the one tonegen programme --programme plays: a line 'title: NAME', then a step a line, FREQUENCY\n"
      "[MINUTES] [WAVEFORM], with # comments; its frequencies sound with their decimals (880.5 Hz), the\n"
      "built-in steps their whole hertz. Programme files end in .orvanta (type\n"
      "text/x-orvanta-programme), which the desktop opens with this program. A file that cannot be read\n"
      "or is not a programme is named with its line and the reason, on standard error and in a message\n"
      "box; the program then opens with the built-in programme.\n");

  page.Section("OPTIONS");
  page.Options(options);

  page.Section("EXIT STATUS");
  page.Item(std::to_string(kExitOk), "the program ended normally, or printed what an option asked for");
  page.Item(std::to_string(kExitFailure), "there was no display, or the program could not start; one line says why");
  page.Item(std::to_string(kExitUsage), "an argument it does not know, or more than one file");

  page.Section("ENVIRONMENT");
  page.Item(roff::Bold("ORVANTA_SOUND_DEBUG"), "set to 1, the program prints why the sound device could not play");

  page.Section("FILES");
  page.Item(roff::Bold("/usr/share/doc/orvanta/examples/evening.orvanta"), "a programme file to start from");

  page.Section("EXAMPLES");
  page.Unfilled(roff::Escape(
      "tonegen programme --print-builtin > mine.orvanta\n"
      "orvanta mine.orvanta\n"));

  page.Section("SEE ALSO");
  page.Source(roff::Bold("tonegen") + "(1)\n");
  return page.Text();
}
