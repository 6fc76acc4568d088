// The input object over a fake DirectInput fed poll by poll: device creation and its failures, HOME,
// "Interrupt on Any Input", frozen polls during a warp, failed reads and the bounded re-acquire, and a new
// object after a device reset.
#include <gtest/gtest.h>

#include <memory>

#include "input/InputDevices.h"
#include "support/InputFakeBackend.h"

using inputfake::InputFakeBackend;

namespace {

// The polls stand in for the frame step: a poll that asks for a stop sets the stop request.
class InputDevicesTest : public ::testing::Test {
protected:
    // Creation goes through the shared fake, so results set on it before this call decide how
    // creation ends.
    std::unique_ptr<InputDevices> Make() { return std::make_unique<InputDevices>(window); }
    // The stop request is only ever set here. A test that wants to see a second stop has to clear
    // it first.
    void Poll(InputDevices& input, int frozen = 0) {
        if (input.Update(window, frozen, interruptOnAnyInput != 0)) quitRequested = 1;
    }

    // Outlives the input object of a test, because that is a local of the test body and goes
    // first.
    InputFakeBackend fake;
    DWORD interruptOnAnyInput = 0;
    int quitRequested = 0;
    // Not a real window, just a value to compare with the one the fake devices were given.
    HWND window = reinterpret_cast<HWND>(0x1234);
};

TEST_F(InputDevicesTest, CreatesBothDevicesExclusiveInTheForeground) {
    auto input = Make();
    ASSERT_EQ(input->keyboard, &fake.keyboard);
    ASSERT_EQ(input->mouse, &fake.mouse);
    EXPECT_EQ(fake.keyboard.format, &c_dfDIKeyboard);
    EXPECT_EQ(fake.mouse.format, &c_dfDIMouse2);
    for (const inputfake::FakeDevice* d : {&fake.keyboard, &fake.mouse}) {
        EXPECT_EQ(d->window, window);
        EXPECT_EQ(d->level, static_cast<DWORD>(DISCL_EXCLUSIVE | DISCL_FOREGROUND));
        EXPECT_EQ(d->acquireCalls, 1);
    }
    EXPECT_EQ(fake.liveObjects, 2);
    EXPECT_EQ(input->rotating + input->translating + input->anyKey, 0);

    // Destroying the object must give back both devices, so the reference counts are read after
    // it.
    input.reset();
    EXPECT_EQ(fake.keyboard.refs, 0u);
    EXPECT_EQ(fake.mouse.refs, 0u);
    EXPECT_EQ(fake.liveObjects, 0);
    EXPECT_GE(fake.keyboard.unacquireCalls, 1);
}

// Creation stops at the first failure. A refused keyboard leaves no mouse even where the mouse
// result is DI_OK, and a refused keyboard format keeps the keyboard but never gets to the mouse.
TEST_F(InputDevicesTest, CreationFailuresLeaveThatDeviceAtRest) {
    const struct {
        const char* name;
        HRESULT create, keyboard, mouse, keyboardFormat;
        bool keyboardMade, mouseMade;
    } cases[] = {
        {"no DirectInput", DIERR_OUTOFMEMORY, DI_OK, DI_OK, DI_OK, false, false},
        {"no keyboard", DI_OK, DIERR_DEVICENOTREG, DI_OK, DI_OK, false, false},
        {"no mouse", DI_OK, DI_OK, DIERR_DEVICENOTREG, DI_OK, true, false},
        {"keyboard format refused", DI_OK, DI_OK, DI_OK, DIERR_INVALIDPARAM, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.createResult = c.create;
        fake.keyboardCreateResult = c.keyboard;
        fake.mouseCreateResult = c.mouse;
        fake.keyboard.setDataFormatResult = c.keyboardFormat;
        // Whatever the missing device would have said stays out of the states.
        fake.keyboard.Hold(DIK_S);
        fake.mouse.Move(5, 5);
        fake.mouse.Button(2, true);
        auto input = Make();
        EXPECT_EQ(input->keyboard != nullptr, c.keyboardMade);
        EXPECT_EQ(input->mouse != nullptr, c.mouseMade);
        Poll(*input);
        if (!c.mouseMade) {
            EXPECT_EQ(input->MouseDelta(MouseX), 0);
            EXPECT_FALSE(input->MouseDown(MouseMiddle));
        }
        if (!c.keyboardMade) {
            EXPECT_FALSE(input->ActionDown(ActionMoveForward));
        }
        // A creation that stopped halfway must still release whatever it had made.
        input.reset();
        EXPECT_EQ(fake.liveObjects, 0);
        EXPECT_EQ(fake.keyboard.refs + fake.mouse.refs, 0u);
        // The fake is shared by all cases, so its held key and mouse state are cleared for the
        // next one.
        fake.keyboard.Hold(DIK_S, false);
        fake.mouse.Reset();
    }
}

TEST_F(InputDevicesTest, HomeEndsTheSaverWhateverTheInterruptSetting) {
    for (DWORD interrupt : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "interrupt " << interrupt);
        interruptOnAnyInput = interrupt;
        quitRequested = 0;
        auto input = Make();
        // A poll with nothing held shows that the stop below comes from HOME.
        Poll(*input);
        EXPECT_EQ(quitRequested, 0);
        fake.keyboard.Hold(DIK_HOME);
        // One poll is enough for HOME; the run of five polls does not apply to it.
        Poll(*input);
        EXPECT_EQ(quitRequested, 1);
        fake.keyboard.Hold(DIK_HOME, false);
    }
}

TEST_F(InputDevicesTest, InterruptAfterFivePollsInARowWithInput) {
    interruptOnAnyInput = 1;
    const struct {
        const char* name;
        void (*feed)(InputFakeBackend&);
    } inputs[] = {
        {"a key", [](InputFakeBackend& f) { f.keyboard.Hold(DIK_F1); }},
        {"shift with a key", [](InputFakeBackend& f) {
             f.keyboard.Hold(DIK_LSHIFT);
             f.keyboard.Hold(DIK_A);
         }},
        {"mouse motion", [](InputFakeBackend& f) { f.mouse.Move(1, 0); }},
        {"a button", [](InputFakeBackend& f) { f.mouse.Button(1, true); }},
    };
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.name);
        quitRequested = 0;
        // A new object starts with no run, so polls from the previous input are not counted.
        auto input = Make();
        for (int poll = 1; poll <= 4; ++poll) {
            // Fed again before every poll, because the run needs input in each of the five polls
            // and a movement does not stay like a held key.
            in.feed(fake);
            Poll(*input);
            EXPECT_EQ(quitRequested, 0) << "poll " << poll;
        }
        in.feed(fake);
        Poll(*input);
        EXPECT_EQ(quitRequested, 1);
        fake.keyboard.Reset();
        fake.mouse.Reset();
    }
}

// Two runs of four polls with a quiet one between them make eight polls with input and still no
// stop, so the count is of polls in a row and not a total.
TEST_F(InputDevicesTest, AQuietPollOrTheSettingOffResetsTheRun) {
    interruptOnAnyInput = 1;
    auto input = Make();
    fake.keyboard.Hold(DIK_S);
    for (int i = 0; i < 4; ++i) Poll(*input);
    fake.keyboard.Hold(DIK_S, false);
    Poll(*input);  // quiet
    fake.keyboard.Hold(DIK_S);
    for (int i = 0; i < 4; ++i) Poll(*input);
    EXPECT_EQ(quitRequested, 0);
    interruptOnAnyInput = 0;
    // DIK_S is still held here, so only the setting being off can end the run of four. Without
    // that reset the next poll with the setting on would be the fifth and would stop.
    Poll(*input);
    interruptOnAnyInput = 1;
    for (int i = 0; i < 4; ++i) Poll(*input);
    EXPECT_EQ(quitRequested, 0);
    Poll(*input);
    EXPECT_EQ(quitRequested, 1);
}

TEST_F(InputDevicesTest, AShiftKeyAloneIsNoInput) {
    interruptOnAnyInput = 1;
    auto input = Make();
    for (int dik : {DIK_LSHIFT, DIK_RSHIFT}) {
        fake.keyboard.Reset();
        fake.keyboard.Hold(dik);
        // Eight polls are more than the five that would stop the saver if a shift key counted.
        for (int i = 0; i < 8; ++i) Poll(*input);
        EXPECT_FALSE(input->AnyKeyDown());
        EXPECT_EQ(input->anyKey, 0);
        EXPECT_EQ(quitRequested, 0);
    }
    // The right shift is still held from the loop, so this also shows that shift does not hide
    // another key.
    fake.keyboard.Hold(DIK_SPACE);
    Poll(*input);
    EXPECT_TRUE(input->AnyKeyDown());
}

// A frozen poll still reads the devices to look for input, but leaves the bindings and mouse
// controls as they were. The two must stay separate: the kept Q and movement would otherwise count
// as input on every frozen poll and end the saver.
TEST_F(InputDevicesTest, FrozenPollsKeepTheStatesAndCountOnlyFreshInput) {
    interruptOnAnyInput = 1;
    auto input = Make();
    fake.keyboard.Hold(DIK_Q);
    fake.mouse.Move(4, -2);
    Poll(*input);
    ASSERT_TRUE(input->ActionDown(ActionRollOther));
    ASSERT_EQ(input->MouseDelta(MouseX), 4);

    // The warp begins: the user lets go, the bindings and the mouse keep the last states.
    fake.keyboard.Hold(DIK_Q, false);
    for (int i = 0; i < 10; ++i) Poll(*input, 1);
    EXPECT_TRUE(input->ActionDown(ActionRollOther));
    EXPECT_EQ(input->MouseDelta(MouseX), 4);
    EXPECT_EQ(input->MouseDelta(MouseY), -2);
    // The activity flag follows the kept states, so rotation goes on through the warp.
    EXPECT_EQ(input->rotating, 1);
    EXPECT_EQ(quitRequested, 0);  // kept states are not input

    // Fresh input during the warp counts.
    fake.keyboard.Hold(DIK_X);
    for (int i = 0; i < 5; ++i) Poll(*input, 1);
    EXPECT_EQ(quitRequested, 1);
    EXPECT_FALSE(input->ActionDown(ActionMoveForward));

    Poll(*input, 0);  // after the warp the bindings follow the devices again
    EXPECT_FALSE(input->ActionDown(ActionRollOther));
    EXPECT_EQ(input->MouseDelta(MouseX), 0);
}

TEST_F(InputDevicesTest, AFailedReadLeavesTheDevicesAtRestAndReacquires) {
    auto input = Make();
    fake.mouse.Move(9, 9);
    fake.mouse.Button(0, true);
    // This key stays held in the fake during the failed read, so the action going up below is due
    // to the failure and not to a release.
    fake.keyboard.Hold(DIK_S);
    Poll(*input);
    ASSERT_EQ(input->MouseDelta(MouseX), 9);
    ASSERT_TRUE(input->ActionDown(ActionMoveForward));

    fake.mouse.readResult = DIERR_INPUTLOST;
    fake.keyboard.readResult = DIERR_INPUTLOST;
    // Creation has already acquired both devices, so the check below uses the difference.
    const int mouseAcquires = fake.mouse.acquireCalls;
    const int keyboardAcquires = fake.keyboard.acquireCalls;
    Poll(*input);
    EXPECT_EQ(input->MouseDelta(MouseX), 0);  // not the previous movement again
    EXPECT_EQ(input->MouseDelta(MouseY), 0);
    EXPECT_FALSE(input->MouseDown(MouseLeft));
    EXPECT_FALSE(input->ActionDown(ActionMoveForward));
    EXPECT_EQ(quitRequested, 0);  // what a failed read left behind is not HOME
    EXPECT_EQ(input->rotating + input->translating + input->anyKey, 0);
    EXPECT_EQ(fake.mouse.acquireCalls, mouseAcquires + 1);
    EXPECT_EQ(fake.keyboard.acquireCalls, keyboardAcquires + 1);
}

TEST_F(InputDevicesTest, TheReacquireLoopIsBounded) {
    auto input = Make();
    fake.keyboard.readResult = DIERR_INPUTLOST;
    // Every queued answer is input-lost, so only the limit on attempts can end the loop.
    fake.keyboard.acquireResults.assign(1000, DIERR_INPUTLOST);
    const int before = fake.keyboard.acquireCalls;
    Poll(*input);
    EXPECT_EQ(fake.keyboard.acquireCalls - before, InputDevices::kAcquireAttempts);
    // An answer other than input-lost ends the loop at once.
    fake.keyboard.acquireResults.assign(3, DIERR_OTHERAPPHASPRIO);
    Poll(*input);
    // Counted from the same start as before: the full first loop plus the single attempt of this
    // poll.
    EXPECT_EQ(fake.keyboard.acquireCalls - before, InputDevices::kAcquireAttempts + 1);
}

TEST_F(InputDevicesTest, ANewObjectAfterAResetSeesAHeldKeyAsANewPress) {
    auto input = Make();
    fake.keyboard.Hold(DIK_F1);
    Poll(*input);
    // The second poll with the key held drops the pressed mark, so a later mark has to come from
    // the new object.
    Poll(*input);
    ASSERT_TRUE(input->ActionDown(ActionHelp));
    ASSERT_FALSE(input->ActionPressed(ActionHelp));
    // Needed before the next line: assigning alone would build the new object while the old one
    // still held the devices.
    input.reset();  // device lost
    input = Make();  // device restored, the key still held
    // Before its first poll the new object knows nothing of the held key.
    EXPECT_FALSE(input->ActionDown(ActionHelp));
    Poll(*input);
    EXPECT_TRUE(input->ActionDown(ActionHelp));
    EXPECT_TRUE(input->ActionPressed(ActionHelp));
}

}  // namespace
