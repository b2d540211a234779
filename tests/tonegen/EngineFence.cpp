// Built only by the test tonegen.engine_is_private, which expects it to fail:
// code outside the tone generator names one of the engine's headers.
#include "tonegen/engine/PassMixer.h"

int main() { return 0; }
