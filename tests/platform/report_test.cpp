/*
 * Installs a hook that formats what it gets, reports one internal error, and checks that module,
 * line and message arrive unchanged.
 */
#include "platform/report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string last;

TEST(Report, InternalErrorGoesThroughInstalledHook) {
  quav::SetInternalErrorHook([](const char* module, int line, const char* message) {
    last = std::string(module) + "(" + std::to_string(line) + "):" + message;
  });
  quav::InternalError("heapmem", 42, "Bad free");
  quav::SetInternalErrorHook(nullptr);
  EXPECT_EQ(last, "heapmem(42):Bad free");
}

}  // namespace
