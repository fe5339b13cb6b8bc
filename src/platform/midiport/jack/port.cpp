#include "platform/midiport/jack/port.h"

#ifdef QUAV_HAVE_JACK
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace quav::midiport::jack {

#ifdef QUAV_HAVE_JACK
namespace {

constexpr size_t RING_BYTES = 1 << 16;

// Each message crosses a ring as this header followed by its bytes.
struct Header {
  int64_t time_ns;  // CLOCK_MONOTONIC
  uint32_t length;
  uint32_t port;    // MIDI Out port 0-15 (MIDI In: 0)
};

constexpr int OUT_PORTS = 16;

void SilentJack(const char*) {}

// One client shared by MIDI Out and MIDI In. The process callback runs on
// JACK's thread; it meets the runner only through the two lock-free rings.
struct Client {
  jack_client_t* client = nullptr;
  // MIDI Out port n (0-15): midi_out, then "out 2" ... "out 16" as songs use them.
  std::atomic<jack_port_t*> out_ports[OUT_PORTS] = {};
  std::atomic<jack_port_t*> in_port{nullptr};
  jack_ringbuffer_t* out_ring = nullptr;
  jack_ringbuffer_t* in_ring = nullptr;
  std::atomic<bool> gone{false};
  std::atomic<uint64_t> cycles{0};  // process callbacks finished
  int64_t jack_minus_mono_us = 0;  // jack_get_time() - CLOCK_MONOTONIC

  ~Client() {
    if (client) {
      if (!gone) jack_deactivate(client);
      jack_client_close(client);
    }
    if (out_ring) jack_ringbuffer_free(out_ring);
    if (in_ring) jack_ringbuffer_free(in_ring);
  }

  void ProcessOut(jack_nframes_t nframes, jack_time_t cycle_us, jack_time_t next_us) {
    void* bufs[OUT_PORTS] = {};
    jack_nframes_t lasts[OUT_PORTS] = {};
    for (int p = 0; p < OUT_PORTS; ++p) {
      if (jack_port_t* port = out_ports[p].load(std::memory_order_acquire)) {
        bufs[p] = jack_port_get_buffer(port, nframes);
        jack_midi_clear_buffer(bufs[p]);
      }
    }
    if (!bufs[0]) return;
    int64_t span_us = static_cast<int64_t>(next_us - cycle_us);
    if (span_us <= 0) span_us = 1;
    Header h;
    while (jack_ringbuffer_read_space(out_ring) >= sizeof h) {
      jack_ringbuffer_peek(out_ring, reinterpret_cast<char*>(&h), sizeof h);
      // A message sent during the previous period plays one period after
      // its time, at the frame matching that time, so spacing survives.
      int64_t t_us = h.time_ns / 1000 + jack_minus_mono_us;
      int64_t offset = (t_us - static_cast<int64_t>(cycle_us)) * nframes / span_us + nframes;
      if (offset >= nframes) break;  // belongs to a later period
      jack_ringbuffer_read_advance(out_ring, sizeof h);
      void* buf = h.port < OUT_PORTS ? bufs[h.port] : nullptr;
      jack_nframes_t& last = lasts[h.port < OUT_PORTS ? h.port : 0];
      jack_nframes_t at = offset < last ? last : static_cast<jack_nframes_t>(offset);
      jack_midi_data_t* data = buf ? jack_midi_event_reserve(buf, at, h.length) : nullptr;
      if (!data) {  // a port not made, or no room left in this period's buffer: dropped
        jack_ringbuffer_read_advance(out_ring, h.length);
        continue;
      }
      jack_ringbuffer_read(out_ring, reinterpret_cast<char*>(data), h.length);
      last = at;
    }
  }

  void ProcessIn(jack_nframes_t nframes, jack_time_t cycle_us, jack_time_t next_us) {
    jack_port_t* port = in_port.load(std::memory_order_acquire);
    if (!port) return;
    void* buf = jack_port_get_buffer(port, nframes);
    uint32_t count = jack_midi_get_event_count(buf);
    for (uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t ev;
      if (jack_midi_event_get(&ev, buf, i) != 0) continue;
      int64_t t_us = static_cast<int64_t>(cycle_us) +
                     static_cast<int64_t>(ev.time) * static_cast<int64_t>(next_us - cycle_us) / nframes;
      Header h{(t_us - jack_minus_mono_us) * 1000, static_cast<uint32_t>(ev.size), 0};
      if (jack_ringbuffer_write_space(in_ring) < sizeof h + ev.size) break;  // runner far behind
      jack_ringbuffer_write(in_ring, reinterpret_cast<const char*>(&h), sizeof h);
      jack_ringbuffer_write(in_ring, reinterpret_cast<const char*>(ev.buffer), ev.size);
    }
  }

  static int Process(jack_nframes_t nframes, void* arg) {
    Client* c = static_cast<Client*>(arg);
    jack_nframes_t frames;
    jack_time_t cycle_us, next_us;
    float period_us;
    if (jack_get_cycle_times(c->client, &frames, &cycle_us, &next_us, &period_us) == 0) {
      c->ProcessOut(nframes, cycle_us, next_us);
      c->ProcessIn(nframes, cycle_us, next_us);
    }
    c->cycles.fetch_add(1, std::memory_order_release);
    return 0;
  }

  // Gives back ports an endpoint no longer uses; their slots are already
  // cleared. The process callback may still hold one it loaded before, so
  // the ports go only after a callback has finished since. The endpoint
  // that owns the client last leaves them to closing the client, which
  // stops the callback first: unregistering under a running callback has
  // crashed inside libjack.
  void Release(const std::vector<jack_port_t*>& ports, bool last_owner) {
    if (ports.empty() || last_owner || gone) return;
    const uint64_t seen = cycles.load(std::memory_order_acquire);
    for (int waited_ms = 0; cycles.load(std::memory_order_acquire) == seen; ++waited_ms) {
      if (gone || waited_ms >= 500) return;  // no cycles run: keep them, closing frees them
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (jack_port_t* port : ports) jack_port_unregister(client, port);
  }

  static void Shutdown(void* arg) { static_cast<Client*>(arg)->gone = true; }
};

std::shared_ptr<Client> SharedClient(std::string* error) {
  static std::weak_ptr<Client> shared;
  if (auto c = shared.lock()) return c;
  jack_set_error_function(&SilentJack);
  jack_set_info_function(&SilentJack);
  auto c = std::make_shared<Client>();
  jack_status_t status;
  c->client = jack_client_open("Quaverly", JackNoStartServer, &status);
  if (!c->client) {
    *error = status & JackServerFailed ? "no JACK server running" : "JACK refused the client";
    return nullptr;
  }
  c->out_ring = jack_ringbuffer_create(RING_BYTES);
  c->in_ring = jack_ringbuffer_create(RING_BYTES);
  if (!c->out_ring || !c->in_ring) {
    *error = "out of memory";
    return nullptr;
  }
  c->jack_minus_mono_us = static_cast<int64_t>(jack_get_time()) - EndpointNowNs() / 1000;
  jack_set_process_callback(c->client, &Client::Process, c.get());
  jack_on_shutdown(c->client, &Client::Shutdown, c.get());
  if (jack_activate(c->client) != 0) {
    *error = "JACK would not activate the client";
    return nullptr;
  }
  shared = c;
  return c;
}

void ReportGone(const char* direction, bool* reported) {
  if (*reported) return;
  *reported = true;
  MidiNoticeF("%s: the JACK server went away; going on without it", direction);
}

jack_port_t* Register(Client& c, const char* name, unsigned long flags, std::string* error) {
  jack_port_t* port = jack_port_register(c.client, name, JACK_DEFAULT_MIDI_TYPE, flags, 0);
  if (!port) *error = std::string("JACK would not make the port ") + name;
  return port;
}

class JackOut final : public MidiOut {
 public:
  explicit JackOut(std::shared_ptr<Client> c) : client_(std::move(c)) {}
  ~JackOut() override {
    std::vector<jack_port_t*> ports;
    for (std::atomic<jack_port_t*>& slot : client_->out_ports) {
      if (jack_port_t* port = slot.exchange(nullptr)) ports.push_back(port);
    }
    client_->Release(ports, client_.use_count() == 1);
  }

  void UsePorts(uint16_t ports) override {
    for (int p = 1; p < OUT_PORTS; ++p) {
      if (!(ports >> p & 1) || client_->out_ports[p].load() || client_->gone) continue;
      std::string name = "out " + std::to_string(p + 1);
      std::string error;
      if (jack_port_t* port = Register(*client_, name.c_str(), JackPortIsOutput, &error)) {
        client_->out_ports[p].store(port, std::memory_order_release);
      } else {
        MidiNoticeF("MIDI Out: %s", error.c_str());
      }
    }
  }

  void Send(const uint8_t* bytes, size_t n, int64_t when_ns, int port) override {
    if (client_->gone) {
      ReportGone("MIDI Out", &reported_);
      return;
    }
    Header h{when_ns, static_cast<uint32_t>(n), static_cast<uint32_t>(port)};
    if (jack_ringbuffer_write_space(client_->out_ring) < sizeof h + n) return;  // full: dropped
    jack_ringbuffer_write(client_->out_ring, reinterpret_cast<const char*>(&h), sizeof h);
    jack_ringbuffer_write(client_->out_ring, reinterpret_cast<const char*>(bytes), n);
  }

 private:
  std::shared_ptr<Client> client_;
  bool reported_ = false;
};

class JackIn final : public MidiIn {
 public:
  JackIn(std::shared_ptr<Client> c, jack_port_t* port) : client_(std::move(c)), port_(port) {}
  ~JackIn() override {
    client_->in_port = nullptr;
    client_->Release({port_}, client_.use_count() == 1);
  }

  // A message longer than max leaves in pieces over several polls; the rest
  // of it stays first in line. Bytes the process callback has not finished
  // writing are taken by a later poll.
  size_t Poll(MidiInByte* buf, size_t max) override {
    if (client_->gone) ReportGone("MIDI In", &reported_);
    size_t got = 0;
    while (got < max) {
      if (piece_left_ == 0) {
        Header h;
        if (jack_ringbuffer_read_space(client_->in_ring) < sizeof h) break;
        jack_ringbuffer_read(client_->in_ring, reinterpret_cast<char*>(&h), sizeof h);
        piece_left_ = h.length;
        piece_time_ns_ = h.time_ns;
        continue;
      }
      char bytes[256];
      size_t want = std::min({static_cast<size_t>(piece_left_), max - got, sizeof bytes});
      size_t n = jack_ringbuffer_read(client_->in_ring, bytes, want);
      if (n == 0) break;
      for (size_t i = 0; i < n; ++i) buf[got++] = {static_cast<uint8_t>(bytes[i]), piece_time_ns_};
      piece_left_ -= static_cast<uint32_t>(n);
    }
    return got;
  }

 private:
  std::shared_ptr<Client> client_;
  jack_port_t* port_;
  bool reported_ = false;
  uint32_t piece_left_ = 0;  // bytes of the current message still in the ring
  int64_t piece_time_ns_ = 0;
};

// The first MIDI port with the flags that belongs to another client; empty
// when there is none.
std::string FirstOtherPort(Client& c, unsigned long flags) {
  std::string own = std::string(jack_get_client_name(c.client)) + ":";
  std::string found;
  if (const char** ports = jack_get_ports(c.client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
    for (const char** p = ports; *p && found.empty(); ++p) {
      if (std::string_view(*p).substr(0, own.size()) != own) found = *p;
    }
    jack_free(ports);
  }
  return found;
}

bool AutoConnectWanted() {
  const char* v = std::getenv("QUAV_MIDI_CONNECT");
  return !(v && std::strcmp(v, "none") == 0);
}

// Connects MIDI Out to the first hardware synth, else a soft synth; MIDI In
// from the first hardware source. Quietly nothing when there is none.
void AutoConnect(Client& c, jack_port_t* port, bool out, std::string* connected) {
  if (!AutoConnectWanted()) return;
  std::string other = FirstOtherPort(c, (out ? JackPortIsInput : JackPortIsOutput) | JackPortIsPhysical);
  if (other.empty() && out) other = FirstOtherPort(c, JackPortIsInput);
  if (other.empty()) return;
  const char* own = jack_port_name(port);
  if (jack_connect(c.client, out ? own : other.c_str(), out ? other.c_str() : own) == 0 && connected) {
    *connected = other;
  }
}

}  // namespace

std::unique_ptr<MidiOut> OpenOut(std::string_view target, std::string* error, std::string* connected) {
  auto c = SharedClient(error);
  if (!c) return nullptr;
  jack_port_t* port = Register(*c, "midi_out", JackPortIsOutput, error);
  if (!port) return nullptr;
  if (target.empty()) {
    AutoConnect(*c, port, true, connected);
  } else if (jack_connect(c->client, jack_port_name(port), std::string(target).c_str()) != 0) {
    *error = "cannot connect to " + std::string(target);
    jack_port_unregister(c->client, port);
    return nullptr;
  }
  c->out_ports[0].store(port, std::memory_order_release);
  return std::make_unique<JackOut>(std::move(c));
}

std::unique_ptr<MidiIn> OpenIn(std::string_view target, std::string* error, std::string* connected) {
  auto c = SharedClient(error);
  if (!c) return nullptr;
  jack_port_t* port = Register(*c, "midi_in", JackPortIsInput, error);
  if (!port) return nullptr;
  if (target.empty()) {
    AutoConnect(*c, port, false, connected);
  } else if (jack_connect(c->client, std::string(target).c_str(), jack_port_name(port)) != 0) {
    *error = "cannot connect from " + std::string(target);
    jack_port_unregister(c->client, port);
    return nullptr;
  }
  c->in_port.store(port, std::memory_order_release);
  return std::make_unique<JackIn>(std::move(c), port);
}

unsigned ServerSampleRate() {
  std::string error;
  auto c = SharedClient(&error);
  return c ? jack_get_sample_rate(c->client) : 0;
}

#else  // built without JACK

unsigned ServerSampleRate() { return 0; }

std::unique_ptr<MidiOut> OpenOut(std::string_view, std::string* error, std::string*) {
  *error = "built without JACK";
  return nullptr;
}

std::unique_ptr<MidiIn> OpenIn(std::string_view, std::string* error, std::string*) {
  *error = "built without JACK";
  return nullptr;
}

#endif

}  // namespace quav::midiport::jack
