// orvanta-docs: writes the program's man page at build time, its options
// from the program's own table (see OrvantaPage.h).
//
//   orvanta-docs OUTPUT VERSION DATE
#include <cstdio>

#include "packaging/docgen/OrvantaPage.h"
#include "packaging/docgen/WriteFile.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: orvanta-docs OUTPUT VERSION DATE\n", stderr);
    return 2;
  }
  return WriteFile(argv[1], OrvantaPage(argv[2], argv[3])) ? 0 : 1;
}
