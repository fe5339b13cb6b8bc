/*
 * Captures MIDI Out as text in a file. OpenOut creates or empties the file and passes its
 * descriptor to a FileOut, which closes it on destruction. Send stamps each message relative to
 * the moment the endpoint was constructed. The first failed write gives one notice and turns later
 * sends into no-ops.
 */
#include "platform/midiport/file/port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace quav::midiport::file {
namespace {

class FileOut final : public MidiOut {
 public:
  FileOut(int fd, std::string path) : fd_(fd), path_(std::move(path)), start_ns_(EndpointNowNs()) {}
  ~FileOut() override { close(fd_); }

  // One line: "<seconds>.<nanoseconds> P<port from 1> <hex bytes>". Long
  // dumps continue on further lines with the same time.
  void Send(const uint8_t* bytes, size_t n, int64_t when_ns, int port) override {
    if (failed_) return;
    int64_t t = when_ns - start_ns_;
    // A message timed before the endpoint opened is shown at 0; a negative t would put a minus
    // sign in both halves of the stamp.
    if (t < 0) t = 0;
    char line[16 * 3 + 40];
    size_t done = 0;
    // The body runs at least once, so an empty message still leaves a line; 40 bytes give three
    // lines of 16, 16 and 8.
    do {
      int len = std::snprintf(line, sizeof line, "%" PRId64 ".%09" PRId64 " P%d", t / 1'000'000'000,
                              t % 1'000'000'000, port + 1);
      for (size_t i = 0; i < 16 && done < n; ++i, ++done) {
        len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), " %02X",
                             bytes[done]);
      }
      line[len++] = '\n';
      if (write(fd_, line, static_cast<size_t>(len)) != len) {
        failed_ = true;
        MidiNoticeF("MIDI Out: writing %s failed (%s); going on without it", path_.c_str(),
                    std::strerror(errno));
        return;
      }
    } while (done < n);
  }

 private:
  int fd_;
  std::string path_;
  int64_t start_ns_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<MidiOut> OpenOut(std::string_view target, std::string* error) {
  if (target.empty()) {
    *error = "no file name";
    return nullptr;
  }
  std::string path(target);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<FileOut>(fd, path);
}

std::unique_ptr<MidiIn> OpenIn(std::string_view, std::string* error) {
  *error = "a capture file is for MIDI Out only";
  return nullptr;
}

}  // namespace quav::midiport::file
