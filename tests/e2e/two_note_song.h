// The fixture of the end-to-end tests that start on the small two-note song:
// a fresh directory holding it as SONG.WRK, the program started there on it
// and past the sign-on before the test body runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/temp_dir.h"
#include "tmux_session.h"

namespace quav::e2e {

class TwoNoteSongE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(WriteTwoNoteSong(dir.path() + "/IN.MID", dir.path() + "/SONG.WRK"));
    session_ = std::make_unique<TmuxSession>(SongCommand(dir.path()));
    ASSERT_TRUE(session_->started()) << "tmux did not start";
    ASSERT_TRUE(PastSignOnWithSong(*session_)) << session_->Screen();
  }
  TmuxSession& session() { return *session_; }

  TempDir dir{false};

 private:
  std::unique_ptr<TmuxSession> session_;  // ends before dir goes
};

}  // namespace quav::e2e
