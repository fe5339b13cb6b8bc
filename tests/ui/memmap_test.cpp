// The memory-map diagnostic behind its password.
#include "ui_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ui/memmap.h"

namespace quav {
namespace {

class MemoryMapTest : public UiTest {
 protected:
  void TearDown() override {
    unsetenv("QUAV_DIAG_PASSWORD");
    UiTest::TearDown();
  }
  // Every row of every screen a wait showed, one text.
  static std::string AllShown() {
    std::string all;
    for (const Snapshot& s : snapshots)
      for (const std::string& row : s.rows) all += row + "\n";
    return all;
  }
};

TEST_F(MemoryMapTest, ThePasswordIsNeverShownAsTyped) {
  setenv("QUAV_DIAG_PASSWORD", "Sesame7", 1);
  term.Type("y");
  TypeLater("Sesame7");
  TypeLater("\r");
  TypeLater("x");  // ends the map
  ShowMemoryMap();
  const std::string shown = AllShown();
  EXPECT_NE(shown.find("End. Press a key to continue...."), std::string::npos) << "the right password opens the map";
  EXPECT_EQ(shown.find("Sesame7"), std::string::npos) << shown;
  EXPECT_NE(shown.find("║ Password:│*******│   ║"), std::string::npos) << shown;
}

}  // namespace
}  // namespace quav
