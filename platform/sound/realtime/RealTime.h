#pragma once
// A low real-time priority for the threads that carry the sound, where the
// system grants one (to root, and to a user whose RLIMIT_RTPRIO allows it;
// Debian's default for users is 0; on a desktop, to users through the
// RealtimeKit service): the sound then keeps going on a busy machine.
// Otherwise they run as they are, and the player's deep queue rides out the
// scheduler. Never required: every refusal is silent (ORVANTA_SOUND_DEBUG
// shows why).
namespace platform::sound {

// Gives the calling thread the sound's real-time priority if the kernel
// lets this process take it itself; returns whether it did.
bool TryRealTimePriority();

// The same, and when the kernel refuses, asks RealtimeKit (RealTimeKit.h)
// for the calling thread. The ask runs on a short-lived thread of its own:
// the caller goes on at once (a sound starts without waiting for the
// service, a stop is never held up by it) and is raised when the service
// agrees. That thread is named kAskThreadName.
void AskForRealTimePriority();
inline constexpr char kAskThreadName[] = "realtime ask";

// The calling thread at the sound's real-time priority for the lifetime of
// the guard, then as it was. A sound server's client library starts a
// thread of its own when a stream is opened (libpulse's main loop,
// PipeWire's thread loop), which carries every frame to the server; it
// inherits the opening thread's scheduling, so the open runs under this.
// The kernel only: RealtimeKit's grants are not passed on to new threads.
class ScopedRealTimePriority {
 public:
  ScopedRealTimePriority();
  ~ScopedRealTimePriority();
  ScopedRealTimePriority(const ScopedRealTimePriority&) = delete;
  ScopedRealTimePriority& operator=(const ScopedRealTimePriority&) = delete;

 private:
  int policy_ = 0;
  int priority_ = 0;
  bool saved_ = false;
};

}  // namespace platform::sound
