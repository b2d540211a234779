#include "platform/sound/pulse/PulsePcmStream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <thread>
#include <optional>
#include <vector>

#include "platform/sound/Diagnostics.h"
#include "platform/sound/realtime/RealTime.h"

namespace platform::sound {
namespace {

using std::chrono::milliseconds;

// The queue on the server: as deep as a desktop's own players keep it, so
// that the server, its client library and the feeding thread wake about
// once a second each. A stop or the next sound does not wait through it:
// what the server has not read yet is overwritten (so a change of the
// program's volume during a loop is heard once the queue has turned over).
constexpr milliseconds kQueue{2000};
// The server asks for frames once this much of the queue is free: few,
// large writes.
constexpr milliseconds kRequest{1000};
// A server slow to answer (starting up, a busy machine) is waited for this
// long at open; one that answers nothing for this long once playing is lost.
constexpr milliseconds kConnectPatience{5000};
// The longest a question to the server (its timing, a flush) is waited for.
constexpr milliseconds kAnswerPatience{300};
// The most of the server's own latency waited for once it has reported a
// drain (a server that states more is not believed).
constexpr milliseconds kLatencyLimit{200};

uint32_t Bytes(milliseconds time, const WaveImage& wave) {
  return static_cast<uint32_t>(time.count() * wave.rate / 1000 * wave.frameBytes);
}

std::string FormatText(const WaveImage& wave) {
  return std::to_string(wave.rate) + " Hz, " + std::to_string(wave.channels) +
         (wave.channels == 1 ? " channel, " : " channels, ") + std::to_string(wave.bitsPerSample) + "-bit";
}

}  // namespace

// The library's objects, looked at under the loop's lock. Every callback
// counts an event and wakes whoever waits for one. The waits have a
// deadline (a stop must be answered, a silent server given up), which the
// loop's own wait does not take: so they wait on a condition variable of
// their own, with the loop unlocked, and the callbacks signal it.

struct PulsePcmStream::Connection {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t events = 0;          // guarded by mutex
  std::atomic<bool> drained{false};
  std::atomic<int> answers{0};  // answers to the questions asked
  bool sinkRewinds = false;     // the server takes back what its sink holds (TakeBack)
  std::atomic<bool> woken{false};  // Wake: the next wait for room ends at once
  std::atomic<bool> playingOut{false};  // everything is written: a drain is waited for

  ~Connection() {
    if (loop != nullptr) pa_threaded_mainloop_stop(loop);  // no callback runs after this
    if (stream != nullptr) {
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
    if (context != nullptr) {
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    if (loop != nullptr) pa_threaded_mainloop_free(loop);
  }

  static void Notify(void* self) {
    auto* c = static_cast<Connection*>(self);
    {
      std::lock_guard<std::mutex> lock(c->mutex);
      ++c->events;
    }
    c->changed.notify_all();
  }
  static void OnContext(pa_context*, void* self) { Notify(self); }
  static void OnStream(pa_stream*, void* self) { Notify(self); }
  static void OnRequest(pa_stream*, size_t, void* self) { Notify(self); }
  // The server ran out of frames: the end of a sound once everything has
  // been written (playingOut), else a gap in it, counted as the ALSA
  // stream counts its underruns.
  static void OnUnderflow(pa_stream*, void* self) {
    auto* c = static_cast<Connection*>(self);
    if (!c->playingOut.load()) {
      CountUnderrun();
      Report("pa_stream underflow", "the sound server ran out of frames while the sound played");
    }
    Notify(self);
  }
  static void OnAnswer(pa_stream*, int, void* self) {
    static_cast<Connection*>(self)->answers.fetch_add(1);
    Notify(self);
  }

  uint64_t Events() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }
  // Waits, with the loop unlocked, for an event after `seen`, or `wait`.
  void WaitForEvent(uint64_t seen, milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, wait, [&] { return events != seen; });
  }
  // Waits, with the loop unlocked, until `done` holds (asked with the loop
  // locked), at most `patience`.
  template <typename Done>
  bool WaitUntil(Done done, milliseconds patience) {
    const auto end = Clock::now() + patience;
    for (;;) {
      const uint64_t seen = Events();
      pa_threaded_mainloop_lock(loop);
      const bool ok = done();
      pa_threaded_mainloop_unlock(loop);
      if (ok) return true;
      const auto now = Clock::now();
      if (now >= end) return false;
      WaitForEvent(seen, std::chrono::duration_cast<milliseconds>(end - now) + milliseconds(1));
    }
  }
  // Asks the server a question (`op`, whose answer OnAnswer counts) and
  // waits for the answer.
  bool Ask(pa_operation* op) {
    if (op == nullptr) return false;
    const bool answered = WaitUntil([&] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; },
                                    kAnswerPatience);
    pa_threaded_mainloop_lock(loop);
    if (!answered) pa_operation_cancel(op);
    pa_operation_unref(op);
    pa_threaded_mainloop_unlock(loop);
    return answered;
  }
  std::string Reason() const { return pa_strerror(pa_context_errno(context)); }
  // Why the connection or the stream is not ready after the patience at
  // open: still on its way (PipeWire's server keeps a stream waiting while
  // no session manager links it, and sets no error), or the server's own
  // reason.
  std::string WhyNot(bool stillWaiting) const {
    if (stillWaiting) {
      return "no answer within " + std::to_string(kConnectPatience.count() / 1000) + " s";
    }
    const int code = pa_context_errno(context);
    return code == PA_OK ? "refused by the server" : pa_strerror(code);
  }
};

namespace {

class Locked {
 public:
  explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Locked() { pa_threaded_mainloop_unlock(loop_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

pa_proplist* ContextProperties(const StreamIdentity& id) {
  pa_proplist* props = pa_proplist_new();
  if (!id.appName.empty()) pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, id.appName.c_str());
  if (!id.iconName.empty()) pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, id.iconName.c_str());
  if (!id.appId.empty()) pa_proplist_sets(props, PA_PROP_APPLICATION_ID, id.appId.c_str());
  return props;
}

std::string MediaName(const StreamIdentity& id) {
  if (!id.mediaName.empty()) return id.mediaName;
  return id.appName.empty() ? "Tone" : id.appName;
}

// Tones that are the program's main content, played for minutes: "music"
// puts them under the desktop's main volume and the server's rules for
// music (held back during a call), not under the alert sounds' slider and
// switch as "event" would.
constexpr const char* kMediaRole = "music";

pa_proplist* StreamProperties(const StreamIdentity& id) {
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_NAME, MediaName(id).c_str());
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, kMediaRole);
  if (!id.iconName.empty()) pa_proplist_sets(props, PA_PROP_MEDIA_ICON_NAME, id.iconName.c_str());
  return props;
}

}  // namespace

// Whether the server is PulseAudio itself, which rewinds its sink when a
// write seeks back before its read position, or another that speaks its
// protocol (PipeWire's PulseAudio server names itself "... on PipeWire").
void PulsePcmStream::AskServerKind(Connection& c) {
  pa_operation* op = nullptr;
  {
    Locked locked(c.loop);
    op = pa_context_get_server_info(
        c.context,
        [](pa_context*, const pa_server_info* info, void* self) {
          auto* connection = static_cast<Connection*>(self);
          connection->sinkRewinds = info != nullptr && info->server_name != nullptr &&
                                    std::string_view(info->server_name).find("PipeWire") == std::string_view::npos;
          Connection::Notify(self);
        },
        &c);
  }
  c.Ask(op);
}

namespace {

bool ContextSettled(pa_context* context) {
  const pa_context_state_t state = pa_context_get_state(context);
  return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

bool StreamSettled(pa_stream* stream) {
  const pa_stream_state_t state = pa_stream_get_state(stream);
  return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
}

}  // namespace

PulsePcmStream::PulsePcmStream(std::unique_ptr<Connection> connection, const StreamLayout& layout)
    : PcmStream(layout), connection_(std::move(connection)) {}

PulsePcmStream::~PulsePcmStream() {
  if (drain_ != nullptr) {
    Locked locked(connection_->loop);
    pa_operation_cancel(drain_);
    pa_operation_unref(drain_);
  }
}

// Connects to the server: the connection, or nothing and why.
std::unique_ptr<PulsePcmStream::Connection> PulsePcmStream::Connect(const std::string& server,
                                                                    const StreamIdentity& identity,
                                                                    std::string& error) {
  auto c = std::make_unique<Connection>();
  {
    const ScopedRealTimePriority carrier;  // the library's thread carries every frame
    c->loop = pa_threaded_mainloop_new();
    if (c->loop == nullptr || pa_threaded_mainloop_start(c->loop) < 0) {
      error = "cannot start the sound server's client";
      return nullptr;
    }
  }
  pa_proplist* props = ContextProperties(identity);
  {
    Locked locked(c->loop);
    c->context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(c->loop), nullptr, props);
    pa_proplist_free(props);
    if (c->context == nullptr) {
      error = "cannot start the sound server's client";
      return nullptr;
    }
    pa_context_set_state_callback(c->context, &Connection::OnContext, c.get());
    if (pa_context_connect(c->context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) <
        0) {
      error = "no sound server answers: " + c->Reason();
      Report("pa_context_connect", error.c_str());
      return nullptr;
    }
  }
  Connection* raw = c.get();
  c->WaitUntil([raw] { return ContextSettled(raw->context); }, kConnectPatience);
  Locked locked(c->loop);
  if (const pa_context_state_t state = pa_context_get_state(c->context); state != PA_CONTEXT_READY) {
    error = "no sound server answers: " + c->WhyNot(PA_CONTEXT_IS_GOOD(state));
    Report("pa_context_connect", error.c_str());
    return nullptr;
  }
  return c;
}

std::optional<std::vector<std::string>> PulsePcmStream::SinkNames(const std::string& server) {
  std::string error;
  const std::unique_ptr<Connection> c = Connect(server, {}, error);
  if (c == nullptr) return std::nullopt;
  struct SinkList {
    Connection* connection;
    std::vector<std::string> names;
  } list{c.get(), {}};
  pa_operation* op = nullptr;
  {
    Locked locked(c->loop);
    op = pa_context_get_sink_info_list(
        c->context,
        [](pa_context*, const pa_sink_info* info, int, void* self) {
          if (info != nullptr) static_cast<SinkList*>(self)->names.push_back(info->name);
          Connection::Notify(static_cast<SinkList*>(self)->connection);
        },
        &list);
  }
  c->Ask(op);
  return list.names;
}

std::unique_ptr<PcmStream> PulsePcmStream::Open(const ServerTarget& target, const WaveImage& wave,
                                                std::string& error, bool& noServer) {
  noServer = true;
  std::unique_ptr<Connection> c = Connect(target.server, target.identity, error);
  if (c == nullptr) return nullptr;
  noServer = false;
  AskServerKind(*c);
  const std::string where = target.sink.empty() ? "the sound server" : "sound server sink '" + target.sink + "'";
  pa_sample_spec format{wave.bitsPerSample == 16 ? PA_SAMPLE_S16LE : PA_SAMPLE_U8, wave.rate,
                        static_cast<uint8_t>(wave.channels)};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = Bytes(kQueue, wave);
  attr.prebuf = Bytes(kRequest, wave);
  attr.minreq = Bytes(kRequest, wave);
  attr.fragsize = static_cast<uint32_t>(-1);
  {
    Locked locked(c->loop);
    pa_proplist* props = StreamProperties(target.identity);
    c->stream = pa_stream_new_with_proplist(c->context, nullptr, &format, nullptr, props);
    pa_proplist_free(props);
    if (c->stream == nullptr) {
      error = "cannot open a stream on " + where + " for " + FormatText(wave) + ": " + c->Reason();
      return nullptr;
    }
    pa_stream_set_state_callback(c->stream, &Connection::OnStream, c.get());
    pa_stream_set_write_callback(c->stream, &Connection::OnRequest, c.get());
    pa_stream_set_underflow_callback(c->stream, &Connection::OnUnderflow, c.get());
    // No volume given: the server's restore module (and so the user's
    // mixer) decides it.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_playback(c->stream, target.sink.empty() ? nullptr : target.sink.c_str(), &attr, flags,
                                   nullptr, nullptr) < 0) {
      error = "cannot open a stream on " + where + ": " + c->Reason();
      return nullptr;
    }
  }
  Connection* raw = c.get();
  c->WaitUntil([raw] { return StreamSettled(raw->stream); }, kConnectPatience);
  Locked locked(c->loop);
  if (const pa_stream_state_t state = pa_stream_get_state(c->stream); state != PA_STREAM_READY) {
    error = "cannot open a stream on " + where + " for " + FormatText(wave) + ": " +
            c->WhyNot(PA_STREAM_IS_GOOD(state) && pa_context_get_state(c->context) == PA_CONTEXT_READY);
    Report("pa_stream_connect_playback", error.c_str());
    return nullptr;
  }
  const pa_buffer_attr* got = pa_stream_get_buffer_attr(c->stream);
  const size_t buffer = got != nullptr ? got->tlength / wave.frameBytes : attr.tlength / wave.frameBytes;
  const size_t request = got != nullptr ? got->minreq / wave.frameBytes : attr.minreq / wave.frameBytes;
  // A next sound may follow at any time: the server plays what comes late
  // from where it is, so a sound ends with a short silence only.
  const StreamLayout layout{wave.rate, wave.frameBytes, std::max<size_t>(buffer, 1), std::max<size_t>(request, 1),
                            FramesIn(kShortClosingSilence, wave.rate), true};
  return std::unique_ptr<PcmStream>(new PulsePcmStream(std::move(c), layout));
}

// Under the loop's lock: whether the connection and the stream still stand.
bool PulsePcmStream::Alive() {
  return pa_context_get_state(connection_->context) == PA_CONTEXT_READY &&
         pa_stream_get_state(connection_->stream) == PA_STREAM_READY;
}

int PulsePcmStream::Lost(const char* what) {
  const std::string reason = connection_->Reason();
  Report(what, reason.c_str());
  if (error_.empty()) error_ = "the sound server failed: " + reason;
  return -EIO;
}

long PulsePcmStream::Room() {
  const size_t bytes = pa_stream_writable_size(connection_->stream);
  if (bytes == static_cast<size_t>(-1)) return Lost("pa_stream_writable_size");
  // The server asks for frames only as it reads: what was taken back is
  // room at once.
  return static_cast<long>((bytes + static_cast<size_t>(takenBack_)) / Layout().frameBytes);
}

int PulsePcmStream::State(StreamState& state) {
  const bool heard = draining_ && Heard();
  Locked locked(connection_->loop);
  if (!Alive()) return Lost("pa_stream_get_state");
  const long room = Room();
  if (room < 0) return static_cast<int>(room);
  state = StreamState{room, QueuedLocked(), DelayLocked(), !heard};
  return 0;
}

int PulsePcmStream::Wait(milliseconds wait) {
  const uint64_t seen = connection_->Events();
  if (!draining_) {
    Locked locked(connection_->loop);
    if (!Alive()) return Lost("pa_stream_writable_size");
    const long room = Room();
    if (room < 0) return static_cast<int>(room);
    if (static_cast<size_t>(room) >= Layout().periodFrames) return 0;
  }
  if (!connection_->woken.exchange(false)) connection_->WaitForEvent(seen, wait);
  connection_->woken.store(false);
  return 0;
}

long PulsePcmStream::Write(const uint8_t* data, size_t frames) {
  Locked locked(connection_->loop);
  if (!Alive()) return Lost("pa_stream_write");
  EndDrainLocked();
  if (frames == 0) return 0;
  const size_t bytes = frames * Layout().frameBytes;
  if (pa_stream_write(connection_->stream, data, bytes, nullptr, -seekBack_, PA_SEEK_RELATIVE) < 0) {
    return Lost("pa_stream_write");
  }
  seekBack_ = 0;
  takenBack_ = std::max<int64_t>(takenBack_ - static_cast<int64_t>(bytes), 0);
  ++writes_;
  return static_cast<long>(frames);
}

int PulsePcmStream::Start() {
  Locked locked(connection_->loop);
  if (!Alive()) return Lost("pa_stream_trigger");
  if (pa_operation* op = pa_stream_trigger(connection_->stream, nullptr, nullptr)) pa_operation_unref(op);
  return 0;
}

// Under the loop's lock: the frames written past the server's read position
// as last reported, less any seek back still to come.
long PulsePcmStream::QueuedLocked() {
  const pa_timing_info* timing = pa_stream_get_timing_info(connection_->stream);
  if (timing == nullptr || timing->read_index_corrupt || timing->write_index_corrupt) return 0;
  const int64_t bytes = timing->write_index - timing->read_index - seekBack_;
  return static_cast<long>(std::max<int64_t>(bytes, 0) / static_cast<int64_t>(Layout().frameBytes));
}

// Asks the server where it reads now; false when it does not say in time.
bool PulsePcmStream::UpdateTiming() {
  pa_operation* op = nullptr;
  {
    Locked locked(connection_->loop);
    if (!Alive()) return false;
    op = pa_stream_update_timing_info(connection_->stream, &Connection::OnAnswer, connection_.get());
  }
  return connection_->Ask(op);
}

// Asked afresh: once the server has read the last frame, its sink still
// holds this much, and a stream closed before it has played loses it.
long PulsePcmStream::ServerLatency() {
  UpdateTiming();
  Locked locked(connection_->loop);
  if (!Alive()) return 0;
  const pa_timing_info* timing = pa_stream_get_timing_info(connection_->stream);
  if (timing == nullptr) return 0;
  return static_cast<long>((timing->sink_usec + timing->transport_usec) * Layout().rate / 1000000);
}

// Under the loop's lock: everything written and not heard yet, the sink's
// latency included (LONG_MAX when the server has not said).
long PulsePcmStream::DelayLocked() {
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(connection_->stream, &latency, &negative) < 0) return LONG_MAX;
  return negative ? 0 : static_cast<long>(latency * Layout().rate / 1000000);
}

// Takes back up to `frames`, as far as the server lets go of them.
// What the server has not read yet can be overwritten on every server.
// PulseAudio also takes back what its sink holds and has not played yet
// when a write seeks back before its read position (it rewinds the sink);
// PipeWire's PulseAudio server plays that part all the same, but holds
// little of it. A server that does not say where it reads has nothing to
// take back.
long PulsePcmStream::TakeBack(size_t frames, size_t keep) {
  if (!UpdateTiming()) {
    Locked locked(connection_->loop);
    return Alive() ? 0 : Lost("pa_stream_update_timing_info");
  }
  Locked locked(connection_->loop);
  EndDrainLocked();
  long rewindable = QueuedLocked();
  const pa_timing_info* timing = pa_stream_get_timing_info(connection_->stream);
  if (connection_->sinkRewinds && timing != nullptr) {
    rewindable += static_cast<long>(timing->sink_usec * Layout().rate / 1000000);
  }
  const long wanted = std::min(rewindable - static_cast<long>(keep), static_cast<long>(frames));
  if (wanted <= 0) return 0;
  seekBack_ += static_cast<int64_t>(wanted) * static_cast<int64_t>(Layout().frameBytes);
  takenBack_ += static_cast<int64_t>(wanted) * static_cast<int64_t>(Layout().frameBytes);
  return wanted;
}

long PulsePcmStream::Reset() {
  long delay = 0;
  pa_operation* op = nullptr;
  {
    Locked locked(connection_->loop);
    if (!Alive()) return Lost("pa_stream_flush");
    EndDrainLocked();
    delay = DelayLocked();
    op = pa_stream_flush(connection_->stream, &Connection::OnAnswer, connection_.get());
    seekBack_ = 0;
    takenBack_ = 0;
  }
  if (!connection_->Ask(op)) return Lost("pa_stream_flush");
  return delay == LONG_MAX ? 0 : delay;
}

// Under the loop's lock: a drain of no more use (something was written or
// taken back) is given up.
void PulsePcmStream::EndDrainLocked() {
  draining_ = false;
  heardBy_.reset();
  reportHeardAt_.reset();
  connection_->playingOut.store(false);
  if (drain_ != nullptr) {
    pa_operation_cancel(drain_);
    pa_operation_unref(drain_);
    drain_ = nullptr;
  }
}

// Under the loop's lock: asks the server to report once it has read
// everything written so far.
int PulsePcmStream::AskDrainLocked() {
  if (drain_ != nullptr) {
    pa_operation_cancel(drain_);
    pa_operation_unref(drain_);
  }
  connection_->drained.store(false);
  drain_ = pa_stream_drain(
      connection_->stream,
      [](pa_stream*, int success, void* self) {
        auto* c = static_cast<Connection*>(self);
        if (success) c->drained.store(true);
        Connection::Notify(self);
      },
      connection_.get());
  drainAsked_ = writes_;
  return drain_ == nullptr ? Lost("pa_stream_drain") : 0;
}

int PulsePcmStream::Drain(size_t) {
  if (const int err = Start(); err < 0) return err;
  Locked locked(connection_->loop);
  if (!Alive()) return Lost("pa_stream_drain");
  EndDrainLocked();
  draining_ = true;
  connection_->playingOut.store(true);
  const long delay = DelayLocked();
  if (delay != LONG_MAX) heardBy_ = Now() + std::chrono::microseconds(delay * 1000000LL / Layout().rate);
  return AskDrainLocked();
}

// Whether the drain has been heard: the delay it began with has passed and
// the server, asked afresh, has read everything (one that fell behind
// meanwhile, a stall, is left to its report), or the server has reported
// that it read everything and its latency has passed since. A drain that
// failed is asked for again.
bool PulsePcmStream::Heard() {
  const auto now = Now();
  if (heardBy_ && now >= *heardBy_) {
    UpdateTiming();
    Locked locked(connection_->loop);
    if (Alive() && QueuedLocked() == 0) return true;
    heardBy_.reset();
  }
  if (reportHeardAt_) return now >= *reportHeardAt_;
  bool reported = false;
  {
    Locked locked(connection_->loop);
    if (!Alive() || drain_ == nullptr) return false;
    if (pa_operation_get_state(drain_) == PA_OPERATION_RUNNING) return false;
    reported = connection_->drained.load();
    if (!reported) {
      AskDrainLocked();
      return false;
    }
  }
  const long latency = std::min(ServerLatency(), static_cast<long>(FramesIn(kLatencyLimit, Layout().rate)));
  reportHeardAt_ = Now() + std::chrono::microseconds(latency * 1000000LL / Layout().rate);
  return Now() >= *reportHeardAt_;
}

void PulsePcmStream::Wake() {
  connection_->woken.store(true);
  Connection::Notify(connection_.get());
}

void PulsePcmStream::SetMediaName(const std::string& name) {
  if (name.empty()) return;
  Locked locked(connection_->loop);
  if (!Alive()) return;
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_NAME, name.c_str());
  if (pa_operation* op = pa_stream_proplist_update(connection_->stream, PA_UPDATE_REPLACE, props, nullptr, nullptr)) {
    pa_operation_unref(op);
  }
  pa_proplist_free(props);
}

void PulsePcmStream::Sleep(milliseconds pause) { std::this_thread::sleep_for(pause); }

}  // namespace platform::sound
