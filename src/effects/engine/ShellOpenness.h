// The shell's openness, through which the shell types that follow a shell scale or fade themselves: float 4
// of a "shell" instance's state block, 0 closed to 1 open, written once a pass by the shell's Animate. A
// follower names its shell by its first link.
#pragma once

class EffectInstance;

// The openness machine of a shell: the current index of its state block.
enum ShellState : int { kShellClosed = 0, kShellOpening = 1, kShellOpen = 2, kShellClosing = 3 };

// The floats of a shell's state block.
constexpr int kShellOpenDuration = 0;
constexpr int kShellOpenness = 4;
constexpr int kShellCoronaRoll1 = 5;
constexpr int kShellCoronaRoll2 = 6;
constexpr int kShellFloatCount = 7;

// The openness of the shell the instance's first link names; 1 when it has no link, or the link names no
// entity, or an entity without an effect state block that holds an openness.
float LinkedShellOpenness(const EffectInstance& instance);
