#pragma once
// What the sound player does with failures. The program ignores the sound
// player's results, so a missing device, a busy one or a sound server that
// refuses must not reach the user's terminal: ALSA's own error lines are
// swallowed by a silent handler (a tool asks LastPlaybackError, winmm.h,
// and says why itself). For a diagnosis, set
// ORVANTA_SOUND_DEBUG=1 in the environment: every failed call to ALSA or
// the sound server then prints one line on stderr, "orvanta sound: <call>:
// <the sound system's error text>".
namespace platform::sound {

// Installs the silent ALSA error handler (once per process; thread-safe).
void SilenceAlsaErrors();

// Whether ORVANTA_SOUND_DEBUG is set to a non-empty value other than "0",
// read once per process.
bool SoundDebugEnabled();

// Reports a failed ALSA call (err < 0, as ALSA returns it) when debugging is
// on; returns err so that callers can write `return Failed("...", err);`.
int Failed(const char* call, int err);

// Reports, when debugging is on, a failure outside ALSA: "orvanta sound:
// <what>: <why>".
void Report(const char* what, const char* why);

// Underruns the players of this process have recovered from: each is a gap
// in the sound (the machine was too busy to feed it in time). Thread-safe.
void CountUnderrun();
unsigned long UnderrunCount();

}  // namespace platform::sound
