// tonegen store: prints the generator's stored description, a preset that
// --load reads back.
#include <cstdio>

#include "cli/Command.h"
#include "cli/Preset.h"
#include "cli/ToneOptions.h"
#include "cli/Usage.h"

namespace {

std::vector<OptionText> StoreTexts() { return {}; }  // none of its own

int Store(std::span<char* const> args, const Sound&) {
  const ToneWords words = ReadWords(ToneOptions(), args);
  if (AnswersHelpOrVersion("store", ToneOptions(), words)) return 0;
  ToneContext context;
  context.tone.name = "ToneGen1";  // a preset's own name replaces it
  if (const int status = Configure(words, context, ToneUse::kStore); status != 0) return status;
  if (std::string error = ApplyNotes(context); !error.empty()) return UsageError(error);
  const std::string text = StorePreset(context.tone);
  return WriteStandardOutput(text) ? 0 : kExitFailure;
}

}  // namespace

// A const at namespace scope is local to its file unless declared extern.
extern const Command kStoreCommand = {
    "store", "store [options]", "store prints the generator's stored description, a preset for --load.\n",
    true, StoreTexts, Store};
