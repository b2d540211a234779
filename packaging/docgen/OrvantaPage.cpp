#include "packaging/docgen/OrvantaPage.h"

std::string OrvantaPage(std::string_view version, std::string_view date, std::span<const roff::OptionRow> options) {
  roff::ManPage page("ORVANTA", 1, date, "Orvanta " + std::string(version), "User Commands");
  page.Section("NAME");
  page.Source("orvanta \\- Sonavell, a player of a fixed programme of twenty audio frequencies\n");

  page.Section("SYNOPSIS");
  page.Unfilled(roff::SynopsisLine("orvanta", options.empty() ? "" : "[options]") + "\n");

  page.Section("DESCRIPTION");
  page.Paragraphs(
      "orvanta opens Sonavell, a small desktop program that plays a fixed programme of twenty audio\n"
      "frequencies through the sound card (ALSA's default device), one after the other, each for the number\n"
      "of minutes typed in the main window (3 by default), as a square or a sine wave. The interface is in\n"
      "Hungarian.\n"
      "\n"
      "\"Frekvencia generálás\" starts the programme. A progress dialog shows the frequency being played and\n"
      "the progress through the programme; its \"Megszakít\" button cuts the current frequency short.\n"
      "\"Információ\" opens a window that tells what the program is, with a link to the maker's web page.\n"
      "\n"
      "At start-up the program saves the sound device's volume and sets it to full; it puts the saved volume\n"
      "back when it ends, also when it is stopped by SIGTERM or SIGINT. It keeps no settings and reads no\n"
      "files.\n");

  if (!options.empty()) {
    page.Section("OPTIONS");
    page.Options(options);
  }

  page.Section("ENVIRONMENT");
  page.Item(roff::Bold("ORVANTA_SOUND_DEBUG"), "set to 1, the program prints why the sound device could not play");

  page.Section("SEE ALSO");
  page.Source(roff::Bold("tonegen") + "(1)\n");
  return page.Text();
}
