#include "platform/midiport/alsa/port.h"

#ifdef QUAV_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace quav::midiport::alsa {

#ifdef QUAV_HAVE_ALSA
namespace {

// The library reports failures on standard error by itself; here every
// failure is reported once through MidiNotice instead.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// One sequencer client shared by MIDI Out and MIDI In, so both ports belong
// to the client named Quaverly.
struct Client {
  snd_seq_t* seq = nullptr;
  ~Client() {
    if (seq) snd_seq_close(seq);
  }
};

std::shared_ptr<Client> SharedClient(std::string* error) {
  static std::weak_ptr<Client> shared;
  if (auto c = shared.lock()) return c;
  snd_lib_error_set_handler(&SilentAlsaErrors);
  auto c = std::make_shared<Client>();
  int err = snd_seq_open(&c->seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  if (err < 0) {
    c->seq = nullptr;
    *error = std::string("ALSA sequencer: ") + snd_strerror(err);
    return nullptr;
  }
  snd_seq_set_client_name(c->seq, "Quaverly");
  shared = c;
  return c;
}

int MakePort(Client& c, const char* name, unsigned caps, std::string* error) {
  int port = snd_seq_create_simple_port(c.seq, name, caps,
                                        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (port < 0) *error = std::string("ALSA port: ") + snd_strerror(port);
  return port;
}

bool ParseTarget(Client& c, std::string_view target, snd_seq_addr_t* addr, std::string* error) {
  std::string t(target);
  int err = snd_seq_parse_address(c.seq, addr, t.c_str());
  if (err < 0) *error = "no ALSA port " + t + " (" + snd_strerror(err) + ")";
  return err >= 0;
}

class AlsaOut final : public MidiOut {
 public:
  AlsaOut(std::shared_ptr<Client> c, int port, snd_midi_event_t* encoder)
      : client_(std::move(c)), port_(port), encoder_(encoder) {
    for (std::atomic<int>& p : ports_) p = -1;
    ports_[0] = port;
  }
  ~AlsaOut() override {
    snd_midi_event_free(encoder_);
    for (std::atomic<int>& p : ports_) {
      if (p >= 0) snd_seq_delete_simple_port(client_->seq, p);
    }
  }

  // MIDI Out ports 2-16 are "out 2" ... "out 16", made as songs use them.
  void UsePorts(uint16_t ports) override {
    for (int p = 1; p < 16; ++p) {
      if (!(ports >> p & 1) || ports_[p] >= 0) continue;
      std::string name = "out " + std::to_string(p + 1);
      std::string error;
      int made = MakePort(*client_, name.c_str(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, &error);
      if (made < 0) {
        MidiNoticeF("MIDI Out: %s", error.c_str());
        continue;
      }
      ports_[p].store(made, std::memory_order_release);  // Send sees it from now on
    }
  }

  // True when some client reads from the port.
  bool Connected() const {
    snd_seq_query_subscribe_t* query;
    snd_seq_query_subscribe_alloca(&query);
    snd_seq_addr_t root;
    root.client = static_cast<unsigned char>(snd_seq_client_id(client_->seq));
    root.port = static_cast<unsigned char>(port_);
    snd_seq_query_subscribe_set_root(query, &root);
    snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_READ);
    snd_seq_query_subscribe_set_index(query, 0);
    return snd_seq_query_port_subscribers(client_->seq, query) == 0;
  }

  void Send(const uint8_t* bytes, size_t n, int64_t, int port) override {
    int source = ports_[port & 15].load(std::memory_order_acquire);
    if (failed_ || n == 0 || source < 0) return;  // a port not made: dropped
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    if (bytes[0] == 0xF0 || bytes[0] < 0x80) {  // a dump, or a later piece of one
      snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(n), const_cast<uint8_t*>(bytes));
    } else {
      snd_midi_event_reset_encode(encoder_);
      if (snd_midi_event_encode(encoder_, bytes, static_cast<long>(n), &ev) <= 0 ||
          ev.type == SND_SEQ_EVENT_NONE) {
        return;
      }
    }
    snd_seq_ev_set_source(&ev, static_cast<unsigned char>(source));
    snd_seq_ev_set_subs(&ev);
    snd_seq_ev_set_direct(&ev);
    int err = snd_seq_event_output_direct(client_->seq, &ev);
    if (err >= 0 || err == -EAGAIN) return;  // a full queue drops the message
    failed_ = true;
    MidiNoticeF("MIDI Out: the ALSA sequencer failed (%s); going on without it", snd_strerror(err));
  }

 private:
  std::shared_ptr<Client> client_;
  int port_;
  std::atomic<int> ports_[16];  // sequencer port of each MIDI Out port, -1 until made
  snd_midi_event_t* encoder_;
  bool failed_ = false;
};

class AlsaIn final : public MidiIn {
 public:
  AlsaIn(std::shared_ptr<Client> c, int port, snd_midi_event_t* decoder)
      : client_(std::move(c)), port_(port), decoder_(decoder) {
    snd_midi_event_no_status(decoder_, 1);  // whole messages, no running status
    // No event is longer than the input buffer: Poll never allocates.
    piece_.reserve(std::max<size_t>(snd_seq_get_input_buffer_size(client_->seq), 16));
  }
  ~AlsaIn() override {
    snd_midi_event_free(decoder_);
    snd_seq_delete_simple_port(client_->seq, port_);
  }

  // Each event's bytes go through piece_ first, so a dump or a message
  // longer than max leaves whole over several polls.
  size_t Poll(MidiInByte* buf, size_t max) override {
    size_t got = 0;
    for (;;) {
      while (piece_at_ < piece_.size() && got < max) buf[got++] = {piece_[piece_at_++], piece_time_ns_};
      if (got == max || failed_ || !NextEvent()) return got;
    }
  }

 private:
  std::shared_ptr<Client> client_;
  int port_;
  snd_midi_event_t* decoder_;
  bool failed_ = false;
  std::vector<uint8_t> piece_;  // the current event's bytes, sized at opening
  size_t piece_at_ = 0;         // how many of them have been taken
  int64_t piece_time_ns_ = 0;

  // Moves the next event for this port into piece_; false when none waits.
  bool NextEvent() {
    for (;;) {
      snd_seq_event_t* ev = nullptr;
      int err = snd_seq_event_input(client_->seq, &ev);
      if (err == -EAGAIN || err == -ENOSPC) return false;  // ENOSPC: the kernel's queue overran
      if (err < 0) {
        failed_ = true;
        MidiNoticeF("MIDI In: the ALSA sequencer failed (%s); going on without it", snd_strerror(err));
        return false;
      }
      if (!ev || ev->dest.port != port_) continue;
      piece_time_ns_ = EndpointNowNs();
      piece_at_ = 0;
      if (ev->type == SND_SEQ_EVENT_SYSEX) {
        const uint8_t* p = static_cast<const uint8_t*>(ev->data.ext.ptr);
        // Never longer than the input buffer the vector was sized to.
        const size_t n = std::min<size_t>(ev->data.ext.len, piece_.capacity());
        piece_.assign(p, p + n);
        return true;
      }
      uint8_t bytes[16];
      long n = snd_midi_event_decode(decoder_, bytes, sizeof bytes, ev);
      if (n <= 0) continue;
      piece_.assign(bytes, bytes + n);
      return true;
    }
  }
};

// Soft synths a user runs to hear a sequencer, by client name.
constexpr const char* kSoftSynths[] = {"FLUID Synth", "TiMidity", "Qsynth", "ZynAddSubFX",
                                       "Yoshimi", "LinuxSampler", "setBfree", "Hydrogen"};

bool AutoConnectWanted() {
  const char* v = std::getenv("QUAV_MIDI_CONNECT");
  return !(v && std::strcmp(v, "none") == 0);
}

// For MIDI Out the first port that takes writes and is no through port, a
// known soft synth before the rest; for MIDI In the first hardware source.
bool FindAutoPort(Client& c, bool out, snd_seq_addr_t* found, std::string* name) {
  snd_seq_client_info_t* ci;
  snd_seq_port_info_t* pi;
  snd_seq_client_info_alloca(&ci);
  snd_seq_port_info_alloca(&pi);
  const int self = snd_seq_client_id(c.seq);
  const unsigned need = out ? SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE
                            : SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
  int best = 3;  // rank: 0 soft synth, 1 hardware, 2 other
  snd_seq_client_info_set_client(ci, -1);
  while (snd_seq_query_next_client(c.seq, ci) >= 0) {
    const int client = snd_seq_client_info_get_client(ci);
    const char* cname = snd_seq_client_info_get_name(ci);
    if (client == self || client == SND_SEQ_CLIENT_SYSTEM || std::strstr(cname, "Through")) continue;
    int soft = 0;
    for (const char* s : kSoftSynths) soft |= std::strstr(cname, s) != nullptr;
    snd_seq_port_info_set_client(pi, client);
    snd_seq_port_info_set_port(pi, -1);
    while (snd_seq_query_next_port(c.seq, pi) >= 0) {
      const unsigned caps = snd_seq_port_info_get_capability(pi);
      const bool hardware = snd_seq_port_info_get_type(pi) & SND_SEQ_PORT_TYPE_HARDWARE;
      if ((caps & need) != need || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
      if (!out && !hardware) continue;
      const int rank = soft && out ? 0 : hardware ? 1 : 2;
      if (rank >= best) continue;
      best = rank;
      *found = *snd_seq_port_info_get_addr(pi);
      *name = std::string(cname) + " (" + std::to_string(found->client) + ":" + std::to_string(found->port) + ")";
    }
  }
  return best < 3;
}

void AutoConnect(Client& c, int port, bool out, std::string* connected) {
  snd_seq_addr_t addr;
  std::string name;
  if (!AutoConnectWanted() || !FindAutoPort(c, out, &addr, &name)) return;
  int err = out ? snd_seq_connect_to(c.seq, port, addr.client, addr.port)
                : snd_seq_connect_from(c.seq, port, addr.client, addr.port);
  if (err >= 0 && connected) *connected = name;
}

std::unique_ptr<AlsaOut> OpenAlsaOut(std::string_view target, std::string* error, std::string* connected) {
  auto c = SharedClient(error);
  if (!c) return nullptr;
  int port = MakePort(*c, "midi_out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, error);
  if (port < 0) return nullptr;
  if (target.empty()) {
    AutoConnect(*c, port, true, connected);
  } else {
    snd_seq_addr_t addr;
    if (!ParseTarget(*c, target, &addr, error) ||
        snd_seq_connect_to(c->seq, port, addr.client, addr.port) < 0) {
      if (error->empty()) *error = "cannot connect to " + std::string(target);
      snd_seq_delete_simple_port(c->seq, port);
      return nullptr;
    }
  }
  snd_midi_event_t* encoder = nullptr;
  if (snd_midi_event_new(16, &encoder) < 0) {
    snd_seq_delete_simple_port(c->seq, port);
    *error = "out of memory";
    return nullptr;
  }
  return std::make_unique<AlsaOut>(std::move(c), port, encoder);
}

}  // namespace

std::unique_ptr<MidiOut> OpenOut(std::string_view target, std::string* error, std::string* connected) {
  return OpenAlsaOut(target, error, connected);
}

std::unique_ptr<MidiOut> OpenConnectedOut(std::string* error, std::string* connected) {
  std::unique_ptr<AlsaOut> out = OpenAlsaOut({}, error, connected);
  if (!out) return nullptr;
  if (!out->Connected()) {
    *error = "nothing is connected to the ALSA port";
    return nullptr;
  }
  return out;
}

std::unique_ptr<MidiIn> OpenIn(std::string_view target, std::string* error, std::string* connected) {
  auto c = SharedClient(error);
  if (!c) return nullptr;
  int port = MakePort(*c, "midi_in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, error);
  if (port < 0) return nullptr;
  if (target.empty()) {
    AutoConnect(*c, port, false, connected);
  } else {
    snd_seq_addr_t addr;
    if (!ParseTarget(*c, target, &addr, error) ||
        snd_seq_connect_from(c->seq, port, addr.client, addr.port) < 0) {
      if (error->empty()) *error = "cannot connect from " + std::string(target);
      snd_seq_delete_simple_port(c->seq, port);
      return nullptr;
    }
  }
  snd_midi_event_t* decoder = nullptr;
  if (snd_midi_event_new(16, &decoder) < 0) {
    snd_seq_delete_simple_port(c->seq, port);
    *error = "out of memory";
    return nullptr;
  }
  return std::make_unique<AlsaIn>(std::move(c), port, decoder);
}

#else  // built without ALSA

std::unique_ptr<MidiOut> OpenOut(std::string_view, std::string* error, std::string*) {
  *error = "built without ALSA";
  return nullptr;
}

std::unique_ptr<MidiOut> OpenConnectedOut(std::string* error, std::string*) { return OpenOut({}, error); }

std::unique_ptr<MidiIn> OpenIn(std::string_view, std::string* error, std::string*) {
  *error = "built without ALSA";
  return nullptr;
}

#endif

}  // namespace quav::midiport::alsa
