#pragma once
// What this x86-64 processor runs, asked of the processor itself.
#include "tonegen/engine/Isa.h"
#include "tonegen/engine/Private.h"

// The widest instruction set the engine has kernels for that the processor
// runs: SSE2 at least, as every x86-64 has.
Isa WidestX86Isa();
