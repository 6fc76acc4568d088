// Test hooks of platform/dsound: what a real sound card does on its own (another application taking the
// device) and direct access to the mixer for benchmarks.
#pragma once
#include <dsound.h>

#include <cstdint>

namespace plat::dsound {

// Marks a secondary buffer lost: it stops, its contents are gone (silence), GetStatus reports
// DSBSTATUS_BUFFERLOST and Lock/Play answer DSERR_BUFFERLOST until Restore. The next `failingRestores`
// calls of Restore answer `restoreError` instead of succeeding.
void LoseBuffer(IDirectSoundBuffer* buffer, int failingRestores = 0, HRESULT restoreError = DSERR_BUFFERLOST);

// Pauses (true) or resumes the device's own audio callback, so a caller can run the mixer itself.
void PauseOutput(IDirectSound8* device, bool paused);

// Runs the device's mixer for `frames` stereo frames into `out`, as the audio callback does.
void MixInto(IDirectSound8* device, int16_t* out, uint32_t frames);

}  // namespace plat::dsound
