#pragma once
// tonegen is linked statically, to start without the dynamic loader, and a
// static program cannot load libasound. play therefore runs in the companion
// program ORVANTA_PLAY_PROGRAM: the same tool, linked with the ALSA sound
// player and mixer, installed in the same folder.

// Replaces this process by the companion, with the same arguments. Returns
// only when it cannot be run, with the exit status after saying why.
int RunPlayProgram(char* const* argv);
