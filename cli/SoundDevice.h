#pragma once
// The sound device of a programme run: ALSA's sound player and mixer,
// installed for the whole process, and whether the last sound could start.
#include <optional>
#include <string>

// Installs the ALSA backends. Call it before the run's generator is created,
// which then keeps the device volume to give it back at the end.
void InstallSoundDevice();

// Why the last sound the generator handed to the player could not start;
// nothing when it did.
std::optional<std::string> LastPlaybackError();
