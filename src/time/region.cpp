#include "time/region.h"

#include "song/ownstring.h"

namespace quav {

std::array<Region, REGION_COUNT> regions;

void FreeRegions() {
  for (Region& r : regions) {
    FreeString(&r.name);
    r = Region{};
  }
}

}  // namespace quav
