// Program code sees the Windows RAND_MAX of the layer's 15-bit rand, whichever header comes first.
#include <cstdlib>
#include <windows.h>
#include <gtest/gtest.h>

static_assert(RAND_MAX == 32767, "the C library's header came first, then ours");

TEST(RandRange, ResultsSpanZeroToRandMaxSoEffectsReachOne) {
    srand(0);
    int lowest = RAND_MAX;
    int highest = 0;
    for (int i = 0; i < 200000; ++i) {
        const int v = rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, RAND_MAX);
        if (v < lowest) lowest = v;
        if (v > highest) highest = v;
    }
    // Effects divide by 32767 for values in [0, 1]: the whole interval is reached, not its first 1/65536.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, RAND_MAX);
    EXPECT_FLOAT_EQ(float(highest) / float(RAND_MAX), 1.0f);
}
