// One pass of drawing over several screen devices: lost devices, resets, and who presents.
#include <gtest/gtest.h>

#include <memory>

#include "ShellProbe.h"
#include "support/RecordingDevice.h"

namespace {

using orv::test::RecordingDevice;

// The shell holds plain pointers to three recording devices that the fixture owns through
// unique_ptr. Each test scripts failures on a device, runs one pass and then reads both the
// device's call log and the counters in the shell.
class DrawPass : public testing::Test {
protected:
    void SetUp() override {
        for (unsigned i = 0; i < 3; ++i) {
            devices[i] = std::make_unique<RecordingDevice>();
            shell.screens[i].device = devices[i].get();
            // Both marks start at 1, as for a unit whose objects are in place, so a test can see
            // them change: a failed reset leaves objectsRestored at 0, and a release leaves
            // objectsCreated at 0.
            shell.screens[i].objectsCreated = 1;
            shell.screens[i].objectsRestored = 1;
        }
        shell.screenCount = 3;
    }
    void TearDown() override {
        // The devices belong to the test.
        for (unsigned i = 0; i < 3; ++i) {
            // Members are destroyed in reverse order, so the devices go before the shell. Clearing
            // the pointers here keeps the shell from holding dangling ones while it is destroyed.
            shell.screens[i].device = nullptr;
        }
        shell.screenCount = 0;
    }
    size_t Presents(unsigned unit) const { return devices[unit]->CallsOf("Present").size(); }

    ShellProbe shell;
    std::unique_ptr<RecordingDevice> devices[3];
};

TEST_F(DrawPass, EveryUnitGetsAFrameThenEveryUnitPresents) {
    shell.DrawAllScreens();
    EXPECT_EQ(shell.framesOfUnit, (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(shell.frameCount, 3);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(Presents(i), 1u) << i;
    }
}

// With unit 1 lost, unit 0 is drawn, the pass ends at unit 1 and unit 2 is not reached, so
// framesOfUnit is {0}. Unit 0 does not present either, although its frame was drawn.
TEST_F(DrawPass, OneLostDeviceEndsThePassAndNothingPresents) {
    for (unsigned lostUnit = 0; lostUnit < 3; ++lostUnit) {
        shell.framesOfUnit.clear();
        // The shell and devices are reused for all three rounds, so the logs must be emptied or a
        // round would count the calls of the one before.
        for (auto& d : devices) d->ClearCalls();
        devices[lostUnit]->FailNext("TestCooperativeLevel", D3DERR_DEVICELOST);
        shell.DrawAllScreens();
        std::vector<unsigned> drawn;
        for (unsigned i = 0; i < lostUnit; ++i) drawn.push_back(i);
        EXPECT_EQ(shell.framesOfUnit, drawn) << "lost unit " << lostUnit;
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(Presents(i), 0u) << "lost unit " << lostUnit << ", unit " << i;
        }
        // A device that is still lost cannot be reset yet, so the pass ends without running the
        // lost hook.
        EXPECT_EQ(shell.lost, 0);
    }
}

TEST_F(DrawPass, DeviceReadyForResetIsResetAndDrawn) {
    // D3DERR_DEVICENOTRESET, unlike D3DERR_DEVICELOST, means the device can be reset now, so the
    // same pass goes on to reset, restore, draw and present the unit.
    devices[1]->FailNext("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    shell.DrawAllScreens();
    EXPECT_EQ(shell.lost, 1);
    EXPECT_EQ(devices[1]->CallsOf("Reset").size(), 1u);
    EXPECT_EQ(shell.restored, 1);
    EXPECT_EQ(shell.screens[1].objectsRestored, 1);
    EXPECT_EQ(shell.framesOfUnit, (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(Presents(1), 1u);
    EXPECT_EQ(shell.errorPending, 0);
}

TEST_F(DrawPass, FailedResetSetsOnlyTheFlagAndSkipsThatUnit) {
    // A code recorded earlier is planted here so the test can tell that a failed reset raises
    // errorPending without replacing errorCode.
    shell.errorCode = (HRESULT)0x82000003L;
    devices[0]->FailNext("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    devices[0]->FailNext("Reset", D3DERR_INVALIDCALL);
    shell.DrawAllScreens();
    EXPECT_EQ(shell.errorPending, 1);
    EXPECT_EQ(shell.errorCode, (HRESULT)0x82000003L);
    EXPECT_EQ(shell.restored, 0);
    EXPECT_EQ(shell.screens[0].objectsRestored, 0);
    // Unlike a lost device, a failed reset costs only its own unit the frame; units 1 and 2 are
    // still drawn.
    EXPECT_EQ(shell.framesOfUnit, (std::vector<unsigned>{1, 2}));
}

TEST_F(DrawPass, FailedRestoreSetsTheFlagAndSkipsThatUnit) {
    devices[2]->FailNext("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    // The reset is left to succeed and the restore step fails instead, which must cost the unit
    // its frame just as a failed reset does.
    shell.restoredResult = E_FAIL;
    shell.DrawAllScreens();
    EXPECT_EQ(shell.errorPending, 1);
    EXPECT_EQ(shell.framesOfUnit, (std::vector<unsigned>{0, 1}));
}

TEST_F(DrawPass, UnitWithoutADeviceIsSkippedAndDoesNotPresent) {
    // What a failed re-creation after a refused password leaves behind.
    shell.screens[1].device = nullptr;
    // The gap is in the middle, so the pass has to step over unit 1 and still reach unit 2.
    shell.DrawAllScreens();
    EXPECT_EQ(shell.framesOfUnit, (std::vector<unsigned>{0, 2}));
    EXPECT_EQ(Presents(0), 1u);
    EXPECT_EQ(Presents(2), 1u);
}

TEST_F(DrawPass, SetQuitFlagDrawsButDoesNotPresent) {
    shell.quitRequested = 1;
    shell.DrawAllScreens();
    EXPECT_EQ(shell.framesOfUnit.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(Presents(i), 0u) << i;
    }
}

TEST_F(DrawPass, ReleaseRunsTheHooksOfEveryUnitAndForgetsTheDevices) {
    shell.ReleaseScreens();
    EXPECT_EQ(shell.lost, 3);
    EXPECT_EQ(shell.destroyed, 3);
    EXPECT_EQ(shell.screenCount, 0u);
    EXPECT_EQ(shell.device, nullptr);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(shell.screens[i].device, nullptr);
        EXPECT_EQ(shell.screens[i].objectsCreated, 0);
    }
}

}  // namespace
