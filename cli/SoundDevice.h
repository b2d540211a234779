#pragma once
// The sound device of a programme run: the sound player, installed for
// the whole process, and whether the sound could start or goes on playing.
#include <optional>
#include <string>

#include "platform/sound/SoundBackend.h"

// The tool's sound: on `device` (--device; empty: AUDIODEV or the default),
// named `appName` on the sound server.
platform::sound::SoundSettings SoundDevices(const std::string& device, const char* appName);

// The device the sound goes to, --device or AUDIODEV, when there is no such
// sink on the server (or with no server, no such ALSA device): says so in
// one line with what there is, and gives the usage status; else 0.
int CheckSoundDevice(const std::string& device);

// Installs the sound player on `device` (as SoundDevices). Call it before
// the run's generator is created: the first generator of a process saves
// the player's volume (the tool's own, never the sound card's) and gives it
// back when it goes.
void InstallSoundDevice(const std::string& device);

// Why the last sound the generator handed to the player could not start, or
// stopped playing, in the sound system's words where it has them; nothing
// while it plays or when it played well.
std::optional<std::string> SoundFailure();
