// The random pair the welcome's star field depends on.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/backend/headless/headless.h"

namespace {

TEST(DosRandom, FollowsTheGeneratorFromSeed1958) {
  dos_srand(1958);
  // Worked out by hand from state * 22695477 + 1, bits 16..30.
  const int first[] = {22706, 4067, 14434, 8810, 12329};
  for (int want : first) EXPECT_EQ(dos_rand(), want);

  dos_srand(1958);
  uint32_t state = 1958;
  for (int i = 0; i < 10000; ++i) {
    state = state * 22695477u + 1u;
    ASSERT_EQ(dos_rand(), static_cast<int>((state >> 16) & 0x7FFF)) << "value " << i;
  }
}

TEST(DosRandom, AFreshMachineStartsAsSeedOne) {
  dos_srand(77);
  headless::install();
  EXPECT_EQ(dos_rand(), 346);
  EXPECT_EQ(dos_rand(), 130);
  EXPECT_EQ(dos_rand(), 10982);
}

}  // namespace
