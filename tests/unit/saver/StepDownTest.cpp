// The mode a failed creation steps down to.
#include <gtest/gtest.h>

#include <initializer_list>

#include "saver/SaverShell.h"

namespace {

struct Mode {
    DWORD width;
    DWORD height;
    D3DFORMAT format;
};

DeviceTypeRecord TypeWithModes(std::initializer_list<Mode> modes) {
    DeviceTypeRecord type = {};
    type.type = D3DDEVTYPE_HAL;
    for (const Mode& m : modes) {
        type.modes[type.modeCount++] = DisplayModeEntry{m.width, m.height, m.format, 0, D3DFMT_D16};
    }
    return type;
}

struct StepCase {
    const char* name;
    unsigned from;
    bool chosen;
    unsigned to;
};

// The survey's order: width, then height ascending, then format number descending.
const std::initializer_list<Mode> fullList = {
    {640, 480, D3DFMT_R5G6B5},   {640, 480, D3DFMT_X8R8G8B8},   // 0, 1
    {800, 600, D3DFMT_R5G6B5},   {800, 600, D3DFMT_X8R8G8B8},   // 2, 3
    {1024, 768, D3DFMT_X1R5G5B5}, {1024, 768, D3DFMT_R5G6B5}, {1024, 768, D3DFMT_X8R8G8B8},  // 4, 5, 6
};

class StepDownRule : public testing::TestWithParam<StepCase> {};

TEST_P(StepDownRule, ChoosesTheNextMode) {
    const StepCase& c = GetParam();
    SaverShell shell;
    DeviceTypeRecord type = TypeWithModes(fullList);
    type.currentMode = c.from;
    EXPECT_EQ(shell.StepDownMode(type), c.chosen) << c.name;
    EXPECT_EQ(type.currentMode, c.to) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepDownRule,
    testing::Values(
        // From 32 bits: the first other format at the same size.
        StepCase{"32-bit to first 16-bit of its size", 6, true, 4},
        StepCase{"32-bit 800x600 to 16-bit 800x600", 3, true, 2},
        // From 16 bits: the largest smaller area, a 32-bit mode winning over a 16-bit one of the same area.
        StepCase{"16-bit 1024x768 to 32-bit 800x600", 4, true, 3},
        StepCase{"other 16-bit 1024x768 the same", 5, true, 3},
        StepCase{"16-bit 800x600 to 32-bit 640x480", 2, true, 1},
        StepCase{"smallest 16-bit: nothing left", 0, false, 0},
        StepCase{"32-bit 640x480 to its 16-bit twin", 1, true, 0}));

TEST(StepDown, ThirtyTwoBitWithoutAnotherFormatGoesOnToSmallerModes) {
    SaverShell shell;
    DeviceTypeRecord type = TypeWithModes({{640, 480, D3DFMT_R5G6B5},
                                           {640, 480, D3DFMT_X8R8G8B8},
                                           {800, 600, D3DFMT_R5G6B5},
                                           {800, 600, D3DFMT_X8R8G8B8},
                                           {1024, 768, D3DFMT_X8R8G8B8}});
    type.currentMode = 4;
    EXPECT_TRUE(shell.StepDownMode(type));
    EXPECT_EQ(type.currentMode, 3u);  // 800 x 600 in 32 bits
}

TEST(StepDown, AThirtyTwoBitModeOfSmallerAreaReplacesASixteenBitBest) {
    SaverShell shell;
    DeviceTypeRecord type = TypeWithModes({{640, 480, D3DFMT_X8R8G8B8},
                                           {800, 600, D3DFMT_R5G6B5},
                                           {1024, 768, D3DFMT_R5G6B5}});
    type.currentMode = 2;
    EXPECT_TRUE(shell.StepDownMode(type));
    // The scan meets 640x480 (32-bit) first; 800x600 (16-bit) is larger and replaces it.
    EXPECT_EQ(type.currentMode, 1u);
    DeviceTypeRecord reversed = TypeWithModes({{640, 480, D3DFMT_R5G6B5},
                                               {800, 600, D3DFMT_R5G6B5},
                                               {700, 500, D3DFMT_X8R8G8B8},
                                               {1024, 768, D3DFMT_R5G6B5}});
    reversed.currentMode = 3;
    EXPECT_TRUE(shell.StepDownMode(reversed));
    // 800x600 is the best 16-bit mode when the 32-bit 700x500 comes and takes its place.
    EXPECT_EQ(reversed.currentMode, 2u);
}

TEST(StepDown, SteppingDownAlwaysEnds) {
    SaverShell shell;
    DeviceTypeRecord type = TypeWithModes(fullList);
    type.currentMode = 6;
    int steps = 0;
    while (shell.StepDownMode(type)) {
        ASSERT_LT(++steps, 10);
    }
    EXPECT_EQ(type.currentMode, 0u);
}

TEST(StepDown, NoModesNothingChosen) {
    SaverShell shell;
    DeviceTypeRecord type = TypeWithModes({});
    type.currentMode = 0;
    EXPECT_FALSE(shell.StepDownMode(type));
}

}  // namespace
