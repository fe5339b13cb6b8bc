#include "platform/midiport/raw/port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/quiet_write.h"

namespace quav::midiport::raw {
namespace {

class RawOut final : public MidiOut {
 public:
  RawOut(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~RawOut() override { close(fd_); }

  // A message for another port than the last is preceded by the port
  // select of multi-port interfaces, 0xF5 and the port number from 1; the
  // first port needs none until another was selected, so a one-port song
  // sends exactly its messages. Never inside a system exclusive dump.
  void Send(const uint8_t* bytes, size_t n, int64_t, int port) override {
    if (failed_ || n == 0) return;
    if (port != port_ && !in_dump_) {
      const uint8_t select[2] = {0xF5, static_cast<uint8_t>(port + 1)};
      if (!Write(select, 2)) return;
      port_ = port;
    }
    if (bytes[0] == 0xF0 || (in_dump_ && bytes[0] < 0x80)) in_dump_ = bytes[n - 1] != 0xF7;
    Write(bytes, n);
  }

 private:
  bool Write(const uint8_t* bytes, size_t n) {
    ssize_t r = WriteQuietly(fd_, bytes, n);
    if (r == static_cast<ssize_t>(n)) return true;
    if (r >= 0 || errno == EAGAIN) return false;  // device busy: the message is lost, nobody waits
    failed_ = true;
    MidiNoticeF("MIDI Out: %s went away (%s); going on without it", path_.c_str(),
                std::strerror(errno));
    return false;
  }

  int fd_;
  std::string path_;
  bool failed_ = false;
  int port_ = 0;          // the port selected last
  bool in_dump_ = false;  // inside a system exclusive dump sent in pieces
};

class RawIn final : public MidiIn {
 public:
  RawIn(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~RawIn() override { close(fd_); }

  size_t Poll(MidiInByte* buf, size_t max) override {
    if (failed_ || max == 0) return 0;
    uint8_t bytes[256];
    ssize_t r = read(fd_, bytes, max < sizeof bytes ? max : sizeof bytes);
    if (r < 0) {
      if (errno == EAGAIN || errno == EINTR) return 0;
      failed_ = true;
      MidiNoticeF("MIDI In: %s went away (%s); going on without it", path_.c_str(),
                  std::strerror(errno));
      return 0;
    }
    int64_t now = EndpointNowNs();
    for (ssize_t i = 0; i < r; ++i) buf[i] = {bytes[i], now};
    return static_cast<size_t>(r);
  }

 private:
  int fd_;
  std::string path_;
  bool failed_ = false;
};

int OpenPath(std::string_view target, int mode, std::string* error) {
  if (target.empty()) {
    *error = "no device name";
    return -1;
  }
  std::string path(target);
  int fd = open(path.c_str(), mode | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) *error = errno == ENXIO ? "no reader on the FIFO" : std::strerror(errno);
  return fd;
}

}  // namespace

std::unique_ptr<MidiOut> OpenOut(std::string_view target, std::string* error) {
  int fd = OpenPath(target, O_WRONLY, error);
  if (fd < 0) return nullptr;
  return std::make_unique<RawOut>(fd, std::string(target));
}

std::unique_ptr<MidiIn> OpenIn(std::string_view target, std::string* error) {
  int fd = OpenPath(target, O_RDONLY, error);
  if (fd < 0) return nullptr;
  return std::make_unique<RawIn>(fd, std::string(target));
}

}  // namespace quav::midiport::raw
