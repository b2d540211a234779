// tonegen: builds, saves and plays tones with the tone-generator component.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("tonegen 0.1.0");
    return 0;
  }
  std::fputs("usage: tonegen render -o FILE [options]\n", stderr);
  return 2;
}
