#pragma once
// The sound device of a programme run: ALSA's sound player, installed for
// the whole process, and whether the sound could start or goes on playing.
#include <optional>
#include <string>

// Installs the ALSA backends. Call it before the run's generator is created,
// which then keeps the device volume to give it back at the end.
void InstallSoundDevice();

// Why the last sound the generator handed to the player could not start, or
// stopped playing, in the sound system's words where it has them; nothing
// while it plays or when it played well.
std::optional<std::string> LastPlaybackError();
