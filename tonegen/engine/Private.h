#pragma once
// Every header of the synthesis engine includes this one. The engine
// is the tone generator's own: only its library and the engine's tests are
// built with the definition below, so a file elsewhere that includes an
// engine header stops here, with the reason, instead of coming to rely on it.
#ifndef ORVANTA_TONEGEN_ENGINE
#error "tonegen/engine/ is private to the tone generator: include tonegen/ToneGen.h instead"
#endif
