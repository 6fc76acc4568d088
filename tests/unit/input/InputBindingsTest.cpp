// Input bindings: the default keys of the 45 actions, down and pressed across polls, the mouse controls and
// the activity tests, and the bookkeeping of adding and clearing bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "input/InputBindings.h"

namespace {

// Feeds made-up key arrays and DIMOUSESTATE2 records to the bindings and reads back which actions
// are down, freshly pressed or moving. One table of expected keys drives the first two tests, once
// against the stored codes and once against the reaction to each key. The poll tests step through
// several states in a row, because pressed depends on earlier polls as well as the current one.
// The activity test feeds keys and mouse together, and the last tests clear and refill the
// bindings to check the count and the limits on actions and codes.
struct DefaultRow {
    int action;
    // Order counts: the first test compares these with the stored codes index by index.
    std::vector<int> keys;
};

// The documented default keys, first key first.
const std::vector<DefaultRow>& DefaultTable() {
    // Some keys serve several actions, such as DIK_T for 35, 36 and 37, or DIK_LEFT for 3 and 24.
    // A change to one row can therefore alter what a single key is expected to set.
    static const std::vector<DefaultRow> table = {
        {0, {DIK_NUMPAD5, DIK_S}},     {1, {DIK_NUMPAD0, DIK_CAPITAL}}, {2, {DIK_NUMPAD6, DIK_RIGHT}},
        {3, {DIK_NUMPAD4, DIK_LEFT}},  {4, {DIK_NUMPAD8, DIK_UP}},      {5, {DIK_NUMPAD2, DIK_DOWN}},
        {6, {DIK_NUMPAD9, DIK_E}},     {7, {DIK_NUMPAD7, DIK_Q}},       {8, {DIK_NUMPAD3, DIK_C}},
        {9, {DIK_NUMPAD1, DIK_Z}},     {10, {DIK_ADD, DIK_R}},          {11, {DIK_NUMPADENTER, DIK_V}},
        {12, {DIK_PRIOR, DIK_EQUALS}}, {13, {DIK_NEXT, DIK_MINUS}},     {14, {DIK_MULTIPLY, DIK_0}},
        {15, {DIK_DIVIDE, DIK_9}},     {16, {DIK_ESCAPE, DIK_F5}},      {17, {DIK_F4}},
        {18, {DIK_GRAVE}},             {19, {DIK_F1}},                  {20, {DIK_F11}},
        {21, {DIK_F2}},                {22, {DIK_F10}},                 {23, {DIK_TAB}},
        {24, {DIK_LEFT}},              {25, {DIK_RIGHT}},               {26, {DIK_UP}},
        {27, {DIK_DOWN}},              {28, {DIK_RETURN, DIK_NUMPADENTER}}, {29, {DIK_BACK}},
        {30, {DIK_DELETE}},            {31, {DIK_SPACE}},               {32, {DIK_LMENU}},
        {33, {DIK_LSHIFT}},            {34, {DIK_LCONTROL}},            {35, {DIK_T}},
        {36, {DIK_T}},                 {37, {DIK_T}},                   {38, {DIK_F12}},
        {39, {DIK_RSHIFT}},            {40, {DIK_F6}},                  {41, {DIK_SLASH}},
        {42, {DIK_F}},                 {43, {DIK_F10}},                 {44, {DIK_F11}},
    };
    return table;
}

TEST(DefaultKeys, EveryActionHasItsKeysInOrder) {
    InputBindings b;
    EXPECT_EQ(b.count, InputBindings::kActionCount);
    // A new action without a row here fails on the size instead of going unchecked in the loop.
    ASSERT_EQ(DefaultTable().size(), static_cast<size_t>(InputBindings::kActionCount));
    for (const DefaultRow& row : DefaultTable()) {
        SCOPED_TRACE(row.action);
        KeyBinding* k = b.bindings[row.action];
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->action, row.action);
        // Stops on a length mismatch, so the loop below does not compare codes beyond those in
        // use.
        ASSERT_EQ(k->codeCount, static_cast<int>(row.keys.size()));
        for (size_t i = 0; i < row.keys.size(); ++i) EXPECT_EQ(k->codes[i], row.keys[i]);
    }
}

TEST(DefaultKeys, EachKeySetsEveryActionBoundToIt) {
    // The set merges keys that appear in several rows, so each key is tried once against the whole
    // table.
    std::set<int> keys;
    for (const DefaultRow& row : DefaultTable()) keys.insert(row.keys.begin(), row.keys.end());
    InputBindings b;
    for (int key : keys) {
        SCOPED_TRACE(key);
        BYTE state[256] = {};
        state[key] = 0x80;
        b.PollBindings(state);
        for (const DefaultRow& row : DefaultTable()) {
            // The check runs for unbound actions too: with DIK_T held, 35, 36 and 37 must be set
            // and the other 42 must stay clear.
            const bool bound = std::find(row.keys.begin(), row.keys.end(), key) != row.keys.end();
            EXPECT_EQ(b.ActionDown(row.action), bound) << "action " << row.action;
            EXPECT_EQ(b.ActionPressed(row.action), bound) << "action " << row.action;
        }
        BYTE none[256] = {};
        // After a one-poll press the first empty poll still reads as pressed. The second brings
        // the action fully to rest before the next key.
        b.PollBindings(none);
        b.PollBindings(none);
    }
}

// Pressed turns on when the key goes down and drops on the next poll if the key is still held. If
// the key is released after a single poll, the mark lasts through that released poll: held 1, 0, 0
// gives pressed 1, 1, 0, while 1, 1, 1, 0, 0 gives 1, 0, 0, 0, 0.
TEST(KeyBindingPoll, PressedMarksThePollInWhichTheKeyWentDown) {
    // held per poll -> down and pressed after it
    const struct {
        const char* name;
        std::vector<int> held;
        std::vector<int> down;
        std::vector<int> pressed;
    } cases[] = {
        {"held for three polls", {1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}, {1, 0, 0, 0, 0}},
        {"one-poll press is still pressed when released", {1, 0, 0}, {1, 0, 0}, {1, 1, 0}},
        {"two presses", {1, 1, 0, 0, 1}, {1, 1, 0, 0, 1}, {1, 0, 0, 0, 1}},
        {"released before held again", {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new binding for each case, since the result depends on earlier polls.
        KeyBinding k(0, DIK_A);
        BYTE state[256] = {};
        for (size_t i = 0; i < c.held.size(); ++i) {
            // 0x7F sets the other seven bits, so a plain test for nonzero would take the released
            // key as held.
            state[DIK_A] = c.held[i] ? 0x80 : 0x7F;  // only bit 7 means held
            k.Poll(state);
            EXPECT_EQ(k.down, c.down[i]) << "poll " << i;
            EXPECT_EQ(k.pressed, c.pressed[i]) << "poll " << i;
        }
    }
}

// Takes one action through its first key, both keys, its second key alone and no state at all.
// Down belongs to the action, so it must not break while either key is held.
TEST(KeyBindingPoll, AnyOfTheCodesHoldsTheAction) {
    InputBindings b;
    BYTE state[256] = {};
    state[DIK_NUMPAD5] = 0x80;
    b.PollBindings(state);
    EXPECT_TRUE(b.ActionDown(ActionMoveForward));
    state[DIK_S] = 0x80;  // second key while the first is held: no new press
    b.PollBindings(state);
    EXPECT_TRUE(b.ActionDown(ActionMoveForward));
    EXPECT_FALSE(b.ActionPressed(ActionMoveForward));
    // Releasing the key that began the press must not end it while DIK_S is held.
    state[DIK_NUMPAD5] = 0;
    b.PollBindings(state);
    EXPECT_TRUE(b.ActionDown(ActionMoveForward));
    b.PollBindings(nullptr);  // no state reads as nothing held
    EXPECT_FALSE(b.ActionDown(ActionMoveForward));
}

// Buttons 0, 1 and 2 read as left, right and middle. The second state has no movement, so a delta
// has to be replaced by each update and not summed.
TEST(MouseControls, DeltasAndButtonsFollowTheMouseState) {
    InputBindings b;
    DIMOUSESTATE2 s{};
    s.lX = 7;
    s.lY = -3;
    s.lZ = 120;
    s.rgbButtons[0] = 0x80;
    s.rgbButtons[2] = 0x80;
    s.rgbButtons[3] = 0x80;  // a side button has no control
    b.UpdateMouseControls(s);
    EXPECT_EQ(b.MouseDelta(MouseX), 7);
    EXPECT_EQ(b.MouseDelta(MouseY), -3);
    EXPECT_EQ(b.MouseDelta(MouseWheel), 120);
    EXPECT_TRUE(b.MouseDown(MouseLeft));
    EXPECT_TRUE(b.mouse[MouseLeft]->pressed);
    EXPECT_FALSE(b.MouseDown(MouseRight));
    EXPECT_TRUE(b.MouseDown(MouseMiddle));

    DIMOUSESTATE2 still{};
    still.rgbButtons[0] = 0x80;
    b.UpdateMouseControls(still);
    EXPECT_EQ(b.MouseDelta(MouseX), 0);
    EXPECT_TRUE(b.MouseDown(MouseLeft));
    EXPECT_FALSE(b.mouse[MouseLeft]->pressed);
    EXPECT_FALSE(b.MouseDown(MouseMiddle));
    EXPECT_TRUE(b.mouse[MouseMiddle]->pressed);  // released after one poll: still marked
}

// Movement keys and the middle button count as translating; roll and pitch keys, the left and
// right buttons and x or y motion count as rotating. The speed key and the wheel count as neither.
TEST(ActivityFlags, TranslatingAndRotatingInputs) {
    const struct {
        const char* name;
        int key;
        int button;  // -1 none
        LONG dx, dy, wheel;
        int translating, rotating;
    } cases[] = {
        {"nothing", -1, -1, 0, 0, 0, 0, 0},
        {"forward key", DIK_S, -1, 0, 0, 0, 1, 0},
        {"down arrow", DIK_DOWN, -1, 0, 0, 0, 1, 0},
        {"roll key", DIK_Q, -1, 0, 0, 0, 0, 1},
        {"pitch key", DIK_NUMPADENTER, -1, 0, 0, 0, 0, 1},
        {"speed key", DIK_PRIOR, -1, 0, 0, 0, 0, 0},
        {"left button", -1, 0, 0, 0, 0, 0, 1},
        {"right button", -1, 1, 0, 0, 0, 0, 1},
        {"middle button", -1, 2, 0, 0, 0, 1, 0},
        {"x motion", -1, -1, 1, 0, 0, 0, 1},
        {"y motion", -1, -1, 0, -2, 0, 0, 1},
        {"wheel only", -1, -1, 0, 0, 120, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputBindings b;
        BYTE keys[256] = {};
        // -1 stands for no key and must not be used as an index.
        if (c.key >= 0) keys[c.key] = 0x80;
        DIMOUSESTATE2 m{};
        m.lX = c.dx;
        m.lY = c.dy;
        m.lZ = c.wheel;
        if (c.button >= 0) m.rgbButtons[c.button] = 0x80;
        b.PollBindings(keys);
        b.UpdateMouseControls(m);
        EXPECT_EQ(b.IsTranslating(), c.translating);
        EXPECT_EQ(b.IsRotating(), c.rotating);
    }
}

TEST(Bookkeeping, ClearingStartsTheCountAgain) {
    InputBindings b;
    b.SetDefaultKeys();  // clears all 45, then binds 0 to 15
    EXPECT_EQ(b.count, 16);
    EXPECT_EQ(b.bindings[16], nullptr);
    BYTE keys[256] = {};
    keys[DIK_F1] = 0x80;
    keys[DIK_S] = 0x80;
    EXPECT_TRUE(b.PollBindings(keys));
    EXPECT_TRUE(b.ActionDown(ActionMoveForward));
    // F1 is held, but its action 19 lost its binding when the keys were cleared.
    EXPECT_FALSE(b.ActionDown(ActionHelp));
    b.ClearBindings();
    EXPECT_EQ(b.count, 0);
    b.SetMoreDefaultKeys();
    // 45 actions less the 16 bound by SetDefaultKeys leaves 29.
    EXPECT_EQ(b.count, 29);
}

TEST(Bookkeeping, AddKeyKeepsFiveCodesAndIgnoresBadInput) {
    InputBindings b;
    b.ClearBindings();
    b.AddKey(40, DIK_A);  // a binding that is not among the first `count` slots is still polled
    // With DIK_A this makes six codes for one action, one more than a binding holds.
    for (int code : {DIK_B, DIK_C, DIK_D, DIK_E, DIK_F}) b.AddKey(40, code);
    // Actions run from 0 to 44 and codes from 0 to 255, so these four calls lie just outside. The
    // two with a bad code must not create a binding for action 3 either.
    b.AddKey(-1, DIK_A);
    b.AddKey(45, DIK_A);
    b.AddKey(3, 256);
    b.AddKey(3, -1);
    // The count is of bindings, not keys: five stored codes on action 40 still make one.
    EXPECT_EQ(b.count, 1);
    ASSERT_NE(b.bindings[40], nullptr);
    EXPECT_EQ(b.bindings[40]->codeCount, KeyBinding::kMaxCodes);
    EXPECT_EQ(b.bindings[40]->codes[4], DIK_E);
    BYTE keys[256] = {};
    keys[DIK_F] = 0x80;  // the sixth code was not stored
    b.PollBindings(keys);
    EXPECT_FALSE(b.ActionDown(40));
    // DIK_F is still held from the poll before, so only the fifth code, DIK_E, can bring the
    // action down.
    keys[DIK_E] = 0x80;
    b.PollBindings(keys);
    EXPECT_TRUE(b.ActionDown(40));
    // Actions out of range read as not down.
    EXPECT_FALSE(b.ActionDown(-1));
    EXPECT_FALSE(b.ActionDown(45));
}

}  // namespace
