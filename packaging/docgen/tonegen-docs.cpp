// tonegen-docs: writes tonegen's man page or its bash or zsh completion, at build
// time, from the command and option tables the tool prints its usage from,
// so that a new command or option reaches both without anyone editing them.
// A separate program rather than a hidden option of tonegen: the installed
// tool carries no documents and no option that only the build uses.
//
//   tonegen-docs man|bash|zsh OUTPUT VERSION DATE
#include <cstdio>
#include <string>
#include <string_view>

#include "packaging/docgen/Completion.h"
#include "packaging/docgen/TonegenPage.h"
#include "packaging/docgen/WriteFile.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: tonegen-docs man|bash|zsh OUTPUT VERSION DATE\n", stderr);
    return 2;
  }
  const std::string_view kind = argv[1];
  std::string text;
  if (kind == "man") text = TonegenPage(argv[3], argv[4]);
  else if (kind == "bash") text = BashCompletion();
  else if (kind == "zsh") text = ZshCompletion();
  else {
    std::fprintf(stderr, "tonegen-docs: unknown kind '%s'\n", argv[1]);
    return 2;
  }
  return WriteFile(argv[2], text) ? 0 : 1;
}
