#include "platform/midiport/alsa/port.h"

#ifdef QUAV_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cerrno>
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
      : client_(std::move(c)), port_(port), encoder_(encoder) {}
  ~AlsaOut() override {
    snd_midi_event_free(encoder_);
    snd_seq_delete_simple_port(client_->seq, port_);
  }

  void Send(const uint8_t* bytes, size_t n, int64_t) override {
    if (failed_ || n == 0) return;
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
    snd_seq_ev_set_source(&ev, static_cast<unsigned char>(port_));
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

}  // namespace

std::unique_ptr<MidiOut> OpenOut(std::string_view target, std::string* error) {
  auto c = SharedClient(error);
  if (!c) return nullptr;
  int port = MakePort(*c, "midi_out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, error);
  if (port < 0) return nullptr;
  if (!target.empty()) {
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

std::unique_ptr<MidiIn> OpenIn(std::string_view target, std::string* error) {
  auto c = SharedClient(error);
  if (!c) return nullptr;
  int port = MakePort(*c, "midi_in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, error);
  if (port < 0) return nullptr;
  if (!target.empty()) {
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

std::unique_ptr<MidiOut> OpenOut(std::string_view, std::string* error) {
  *error = "built without ALSA";
  return nullptr;
}

std::unique_ptr<MidiIn> OpenIn(std::string_view, std::string* error) {
  *error = "built without ALSA";
  return nullptr;
}

#endif

}  // namespace quav::midiport::alsa
