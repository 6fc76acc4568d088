// The openness contract of the shell types: a type that follows a shell reads float 4 of the effect state
// block of the entity its first link names, 0 while the shell is closed and 1 once it is open.
#pragma once

class EffectInstance;

constexpr int kShellOpennessFloat = 4;

// The openness of the instance's first linked shell; 1 without a link, and when the first link names no
// entity, an entity without an effect instance, or one whose state block holds no openness.
float LinkedShellOpenness(const EffectInstance& instance);
