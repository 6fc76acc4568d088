// DirectSound 8 over SDL2 audio: the device object opens the default output (16-bit stereo at the primary
// buffer's rate) and runs our mixer in SDL's callback; secondary buffers are voices of that mixer. PCM only
// (8 or 16 bits, mono or stereo, 100 to 200000 Hz). No 3-D, effects, hardware buffers or capture; the primary
// buffer takes a format (its rate becomes the output rate) but cannot be written. Pan and volume need their
// DSBCAPS_CTRL flag, as on Windows.
#include <SDL.h>
#include <dsound.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "Mixer.h"
#include "TestHooks.h"
#include "internal/com_object.h"

namespace plat::dsound {
namespace {

// DirectSoundCreate8 builds a Device, whose Open starts SDL's audio and an output stream; from
// then on SDL's callback pulls frames from the one Mixer that the Device created.
// CreateSoundBuffer passes that mixer by shared_ptr to a SecondaryBuffer, which registers a Voice
// in it when built and removes it when destroyed, so a buffer can outlive the device. Playing,
// stopping or adjusting a buffer only edits its Voice under the mixer's mutex. A PrimaryBuffer has
// no voice: its format calls go to the Device. SetCooperativeLevel must come before
// CreateSoundBuffer, and at least priority level before a primary format change.
constexpr uint32_t kDefaultRate = 44100;
// Distance, in milliseconds of sound, that a playing buffer reports between its play and write
// cursors.
constexpr uint32_t kWriteLeadMs = 15;

// The block align must agree with the other fields, for example 2 channels * 16 bits / 8 = 4.
// Later code divides by it and uses it to step whole frames, so a format has to pass here before a
// buffer is built on it; a zero align cannot get through.
bool ValidPcm(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
           f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Declared early because PrimaryBuffer keeps a pointer to it. The PrimaryBuffer members that call
// into Device are defined after the Device class for the same reason.
class Device;

// Holds no sound and no settings of its own. Volume and pan read as fixed values, their setters
// refuse, and format calls are passed to the device.
class PrimaryBuffer final : public plat::ComObject<IDirectSoundBuffer> {
public:
    explicit PrimaryBuffer(Device* device);
    ~PrimaryBuffer() override;
    STDMETHOD(GetCaps)(LPDSBCAPS caps) override {
        if (caps == nullptr || caps->dwSize < sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
        caps->dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_LOCSOFTWARE;
        caps->dwBufferBytes = 0;
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }
    STDMETHOD(GetCurrentPosition)(LPDWORD play, LPDWORD write) override {
        if (play) *play = 0;
        if (write) *write = 0;
        return DS_OK;
    }
    STDMETHOD(GetFormat)(LPWAVEFORMATEX format, DWORD allocated, LPDWORD written) override;
    STDMETHOD(GetVolume)(LPLONG volume) override {
        if (volume == nullptr) return DSERR_INVALIDPARAM;
        *volume = DSBVOLUME_MAX;
        return DS_OK;
    }
    STDMETHOD(GetPan)(LPLONG pan) override {
        if (pan == nullptr) return DSERR_INVALIDPARAM;
        *pan = DSBPAN_CENTER;
        return DS_OK;
    }
    STDMETHOD(GetFrequency)(LPDWORD) override { return DSERR_CONTROLUNAVAIL; }
    STDMETHOD(GetStatus)(LPDWORD status) override {
        if (status == nullptr) return DSERR_INVALIDPARAM;
        *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;  // the output always runs
        return DS_OK;
    }
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }
    STDMETHOD(Lock)(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override {
        return DSERR_PRIOLEVELNEEDED;  // writing the primary buffer needs DSSCL_WRITEPRIMARY, which we lack
    }
    // The primary buffer is accepted only as a looping one. Play and Stop change nothing, since
    // the output stream belongs to the device and runs regardless.
    STDMETHOD(Play)(DWORD, DWORD, DWORD flags) override {
        return (flags & DSBPLAY_LOOPING) ? DS_OK : DSERR_INVALIDPARAM;
    }
    STDMETHOD(SetCurrentPosition)(DWORD) override { return DSERR_INVALIDCALL; }
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX format) override;
    STDMETHOD(SetVolume)(LONG) override { return DSERR_CONTROLUNAVAIL; }
    STDMETHOD(SetPan)(LONG) override { return DSERR_CONTROLUNAVAIL; }
    STDMETHOD(SetFrequency)(DWORD) override { return DSERR_CONTROLUNAVAIL; }
    STDMETHOD(Stop)() override { return DS_OK; }
    STDMETHOD(Unlock)(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
    STDMETHOD(Restore)() override { return DS_OK; }

private:
    void* Interface(REFIID riid) override {
        return riid == IID_IDirectSoundBuffer ? static_cast<IDirectSoundBuffer*>(this) : nullptr;
    }

    Device* device_;
};

// One mixer voice with the COM interfaces around it. The mixer keeps a raw pointer to voice_, so
// the object must stay at its address from construction to destruction, and fields the mixer reads
// are changed under the mixer's mutex.
class SecondaryBuffer final : public plat::ComObject<IDirectSoundBuffer, IDirectSoundNotify> {
public:
    SecondaryBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<SoundData> data, DWORD flags)
        : mixer_(std::move(mixer)), flags_(flags) {
        voice_.data = std::move(data);
        // A cached pointer into the shared container: it stays valid only while the bytes are
        // never resized. Lose therefore fills them in place.
        voice_.bytes = voice_.data->bytes.data();
        voice_.size = static_cast<uint32_t>(voice_.data->bytes.size());
        voice_.blockAlign = voice_.data->format.nBlockAlign;
        voice_.channels = voice_.data->format.nChannels;
        voice_.bits = voice_.data->format.wBitsPerSample;
        voice_.frequency = voice_.data->format.nSamplesPerSec;
        // Registration comes last, under the mutex, so that the mixer finds a voice with its data,
        // size and rate already set.
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        mixer_->Add(&voice_);
    }
    ~SecondaryBuffer() override {
        // The guard ends with this body, before the mixer_ member drops its reference. The mutex
        // is thus released before the mixer can be destroyed with it.
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        mixer_->Remove(&voice_);
    }

    // A duplicate shares the sound bytes; position, volume, pan, frequency and play state are its own.
    SecondaryBuffer* Duplicate() {
        auto* copy = new (std::nothrow) SecondaryBuffer(mixer_, voice_.data, flags_);
        if (copy == nullptr) return nullptr;
        // Taken only after the copy is built, because the copy's constructor locks the same
        // non-recursive mutex; locking earlier would deadlock.
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        // The constructor set the copy to the format's own rate, so a rate changed by SetFrequency
        // has to be carried over. Position and play state are not copied.
        copy->voice_.frequency = voice_.frequency;
        copy->volume_ = volume_;
        copy->pan_ = pan_;
        copy->UpdateGains();
        return copy;
    }

    // Puts the buffer in the lost state: Lock and Play then fail until Restore succeeds. The next
    // failingRestores calls to Restore return restoreError; with 2, the third call is the one that
    // recovers.
    void Lose(int failingRestores, HRESULT restoreError) {
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        voice_.lost = true;
        voice_.playing = false;
        voice_.looping = false;
        // Silence depends on the sample size: 8-bit PCM is unsigned with its middle at 0x80,
        // 16-bit PCM is signed around zero.
        std::fill(voice_.data->bytes.begin(), voice_.data->bytes.end(), voice_.bits == 8 ? 0x80 : 0x00);
        failingRestores_ = failingRestores;
        restoreError_ = restoreError;
    }

    void* Interface(REFIID riid) override {
        if (riid == IID_IDirectSoundBuffer) return static_cast<IDirectSoundBuffer*>(this);
        // The notify interface is offered only if the buffer was created with the matching flag.
        // The cast matters because the two interfaces are separate bases at different addresses
        // within the object.
        if (riid == IID_IDirectSoundNotify && (flags_ & DSBCAPS_CTRLPOSITIONNOTIFY)) {
            return static_cast<IDirectSoundNotify*>(this);
        }
        return nullptr;
    }

    STDMETHOD(GetCaps)(LPDSBCAPS caps) override {
        if (caps == nullptr || caps->dwSize < sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
        // Deferred placement is reported as already settled: LOCDEFER is dropped and software
        // mixing stated, whatever the caller asked for.
        caps->dwFlags = (flags_ & ~DSBCAPS_LOCDEFER) | DSBCAPS_LOCSOFTWARE;
        caps->dwBufferBytes = voice_.size;
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }
    STDMETHOD(GetCurrentPosition)(LPDWORD play, LPDWORD write) override {
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        const uint32_t cursor = voice_.position;
        uint32_t lead = 0;
        if (voice_.playing) {
            // Dividing before multiplying by the frame size keeps the lead on a whole frame. At
            // 44100 Hz in 16-bit stereo it is 44100 * 15 / 1000 = 661 frames, or 2644 bytes.
            lead = voice_.frequency * kWriteLeadMs / 1000 * voice_.blockAlign;
            // In a very short buffer the lead stops one frame short of a full lap; otherwise the
            // write cursor could wrap onto or past the play cursor. The subtraction cannot go
            // below zero, as CreateSoundBuffer refuses buffers smaller than a frame.
            lead = std::min(lead, voice_.size - voice_.blockAlign);
        }
        if (play) *play = cursor;
        // Wraps at the end of the buffer: with 4000 bytes, a cursor at 3000 and a lead of 2644,
        // the write cursor is 1644.
        if (write) *write = voice_.size ? (cursor + lead) % voice_.size : 0;
        return DS_OK;
    }
    STDMETHOD(GetFormat)(LPWAVEFORMATEX format, DWORD allocated, LPDWORD written) override {
        if (format == nullptr && written == nullptr) return DSERR_INVALIDPARAM;
        // A null format is a size query: only the number of bytes needed is returned.
        if (format == nullptr) {
            *written = sizeof(WAVEFORMATEX);
            return DS_OK;
        }
        if (allocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
        *format = voice_.data->format;
        if (written) *written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    STDMETHOD(GetVolume)(LPLONG volume) override { return ReadControl(volume, DSBCAPS_CTRLVOLUME, volume_); }
    STDMETHOD(GetPan)(LPLONG pan) override { return ReadControl(pan, DSBCAPS_CTRLPAN, pan_); }
    STDMETHOD(GetFrequency)(LPDWORD frequency) override {
        return ReadControl(frequency, DSBCAPS_CTRLFREQUENCY, voice_.frequency);
    }
    // A control's value, read under the mixer's lock; only buffers made with that control have it.
    template <typename Out, typename Value>
    HRESULT ReadControl(Out* out, DWORD control, const Value& value) {
        if (out == nullptr) return DSERR_INVALIDPARAM;
        if (!(flags_ & control)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        *out = value;
        return DS_OK;
    }
    STDMETHOD(GetStatus)(LPDWORD status) override {
        if (status == nullptr) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        DWORD s = DSBSTATUS_LOCSOFTWARE;
        // Looping is reported only together with playing, so a stopped buffer shows neither.
        if (voice_.playing) s |= DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0);
        if (voice_.lost) s |= DSBSTATUS_BUFFERLOST;
        *status = s;
        return DS_OK;
    }
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }

    // Returns pointers straight into the sound bytes, in two pieces when the range runs past the
    // end. The outputs are cleared first, so a failed call leaves null pointers and zero lengths.
    // The mutex is held only during the call, not until Unlock.
    STDMETHOD(Lock)(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                    LPDWORD secondBytes, DWORD flags) override {
        if (first == nullptr || firstBytes == nullptr) return DSERR_INVALIDPARAM;
        *first = nullptr;
        *firstBytes = 0;
        if (second) *second = nullptr;
        if (secondBytes) *secondBytes = 0;
        // The write cursor replaces the caller's offset. This has to happen before the lock below,
        // since GetCurrentPosition takes the same mutex itself.
        if (flags & DSBLOCK_FROMWRITECURSOR) {
            DWORD play = 0;
            GetCurrentPosition(&play, &offset);
        }
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        if (voice_.lost) return DSERR_BUFFERLOST;
        const uint32_t size = voice_.size;
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        // Splits the range at the end of the buffer: with 1000 bytes, offset 900 and length 300,
        // the head is 100 bytes and the tail is 200 bytes from the start.
        const DWORD head = std::min<DWORD>(bytes, size - offset);
        const DWORD tail = bytes - head;
        // A range that wraps needs somewhere to return its second piece, so the whole call fails
        // rather than quietly locking less than was asked.
        if (tail > 0 && (second == nullptr || secondBytes == nullptr)) return DSERR_INVALIDPARAM;
        *first = voice_.bytes + offset;
        *firstBytes = head;
        if (tail > 0) {
            *second = voice_.bytes;
            *secondBytes = tail;
        }
        return DS_OK;
    }
    STDMETHOD(Play)(DWORD reserved, DWORD priority, DWORD flags) override {
        if (reserved != 0) return DSERR_INVALIDPARAM;
        // A priority has meaning only for buffers whose placement was deferred; others must pass
        // 0.
        if (priority != 0 && !(flags_ & DSBCAPS_LOCDEFER)) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        if (voice_.lost) return DSERR_BUFFERLOST;
        // Calling this on a playing buffer only updates the looping flag. The position is left
        // alone, so a stopped buffer goes on from where it was.
        voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
        voice_.playing = true;
        return DS_OK;
    }
    STDMETHOD(SetCurrentPosition)(DWORD position) override {
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        if (position >= voice_.size) return DSERR_INVALIDPARAM;
        // Rounds down to a frame start, so that channels and sample bytes stay aligned: with
        // 4-byte frames, 1003 becomes 1000. The part of a frame carried over from resampling is
        // dropped too, so playback starts exactly there.
        voice_.position = position - position % voice_.blockAlign;
        voice_.fraction = 0;
        return DS_OK;
    }
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
    STDMETHOD(SetVolume)(LONG volume) override {
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        volume_ = volume;
        UpdateGains();
        return DS_OK;
    }
    STDMETHOD(SetPan)(LONG pan) override {
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        pan_ = pan;
        UpdateGains();
        return DS_OK;
    }
    STDMETHOD(SetFrequency)(DWORD frequency) override {
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        // The "original" value is 0, which the range check would refuse, so it is replaced by the
        // format's rate first.
        if (frequency == DSBFREQUENCY_ORIGINAL) frequency = voice_.data->format.nSamplesPerSec;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        voice_.frequency = frequency;
        return DS_OK;
    }
    STDMETHOD(Stop)() override {
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        const bool wasPlaying = voice_.playing;
        voice_.playing = false;
        voice_.looping = false;
        // Stop events go out only on the change from playing to stopped; a second Stop signals
        // nothing.
        if (wasPlaying) SignalStop(voice_);
        return DS_OK;
    }
    // There is nothing to copy back, because Lock gave out the buffer's own memory. Only the two
    // ranges are checked, and a null pointer is accepted if its length is 0.
    STDMETHOD(Unlock)(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) override {
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        auto inside = [&](LPVOID p, DWORD n) {
            if (p == nullptr) return n == 0;
            auto* b = static_cast<uint8_t*>(p);
            return b >= voice_.bytes && b + n <= voice_.bytes + voice_.size;
        };
        if (!inside(first, firstBytes) || !inside(second, secondBytes)) return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    // Clears only the lost state. The buffer stays stopped and silent, so the caller has to write
    // the sound again and call Play.
    STDMETHOD(Restore)() override {
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        if (!voice_.lost) return DS_OK;
        if (failingRestores_ > 0) {
            --failingRestores_;
            return restoreError_;
        }
        voice_.lost = false;
        return DS_OK;
    }

    // Replaces the whole list, and a count of 0 clears it. Every entry is checked before anything
    // changes, so a refused call leaves the old list in place.
    STDMETHOD(SetNotificationPositions)(DWORD count, LPCDSBPOSITIONNOTIFY positions) override {
        if (count > 0 && positions == nullptr) return DSERR_INVALIDPARAM;
        if (count > DSBNOTIFICATIONS_MAX) return DSERR_INVALIDPARAM;
        for (DWORD i = 0; i < count; ++i) {
            if (positions[i].hEventNotify == nullptr) return DSERR_INVALIDPARAM;
            if (positions[i].dwOffset != DSBPN_OFFSETSTOP && positions[i].dwOffset >= voice_.size)
                return DSERR_INVALIDPARAM;
        }
        // Built before the mutex is taken and declared ahead of the guard. The allocation, and the
        // freeing of the old list after the swap, thus both happen with the mutex released.
        std::vector<DSBPOSITIONNOTIFY> list;
        try {
            list.assign(positions, positions + count);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        // Tested under the mutex, so the list cannot be swapped while the voice is playing.
        if (voice_.playing) return DSERR_INVALIDCALL;
        voice_.notifications.swap(list);
        return DS_OK;
    }

private:
    // Called with the mixer's mutex held.
    void UpdateGains() {
        const int32_t gain = GainFromVolume(volume_);
        const int32_t left = pan_ > 0 ? GainFromVolume(-pan_) : 65536;
        const int32_t right = pan_ < 0 ? GainFromVolume(pan_) : 65536;
        // Gains are fixed point with 16 fraction bits, so 32768 * 32768 >> 16 gives 16384, a
        // quarter. The product needs 64 bits, since full gain times full gain is 2^32.
        voice_.gainLeft = static_cast<int32_t>(static_cast<int64_t>(gain) * left >> 16);
        voice_.gainRight = static_cast<int32_t>(static_cast<int64_t>(gain) * right >> 16);
    }

    std::shared_ptr<Mixer> mixer_;
    DWORD flags_;
    Voice voice_;
    // Volume and pan are kept as the caller set them, because the voice holds only the two
    // combined channel gains, from which they could not be read back.
    LONG volume_ = DSBVOLUME_MAX;
    LONG pan_ = DSBPAN_CENTER;
    int failingRestores_ = 0;
    HRESULT restoreError_ = DSERR_BUFFERLOST;
};

// Owns the SDL output stream and shares the mixer with the buffers it creates. Open must succeed
// before other use, as it also creates the mixer that the other methods dereference.
class Device final : public plat::ComObject<IDirectSound8> {
public:
    Device() = default;
    ~Device() override {
        // The stream must be closed before the members go, because its callback holds a plain
        // pointer to the mixer.
        Close();
        if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    HRESULT Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
        audioInitialised_ = true;
        format_.wFormatTag = WAVE_FORMAT_PCM;
        format_.nChannels = 2;
        format_.wBitsPerSample = 16;
        format_.nSamplesPerSec = kDefaultRate;
        format_.nBlockAlign = 4;
        format_.nAvgBytesPerSec = kDefaultRate * 4;
        if (OpenOutput(kDefaultRate)) return DS_OK;
        // No output: SDL's audio stays up, since quitting it now waits for its device-probing thread (a tenth of
        // a second at start-up) and the program goes on silent anyway.
        audioInitialised_ = false;
        return DSERR_NODRIVER;
    }

    // The output runs 16-bit stereo at `rate`; SDL converts to what the hardware takes.
    bool OpenOutput(uint32_t rate) {
        Close();
        if (!mixer_) mixer_ = std::make_shared<Mixer>(rate);
        mixer_->outputRate = rate;  // the callback is closed, so nobody mixes meanwhile
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        // Frames per callback; at 44100 Hz, 512 frames are about 11.6 ms of sound.
        want.samples = 512;
        want.callback = &Device::Callback;
        want.userdata = mixer_.get();
        SDL_AudioSpec have{};
        // The last argument allows SDL no changes to the requested format, so the callback can
        // count on 16-bit stereo at this rate.
        output_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (output_ == 0) return false;
        // SDL opens a device paused, so without this call the callback would not run.
        SDL_PauseAudioDevice(output_, 0);
        return true;
    }

    // Can be called repeatedly, since the zeroed id marks the output as closed.
    void Close() {
        if (output_ != 0) SDL_CloseAudioDevice(output_);  // waits for a running callback
        output_ = 0;
    }

    void Pause(bool paused) {
        if (output_ != 0) SDL_PauseAudioDevice(output_, paused ? 1 : 0);
    }
    Mixer& mixer() { return *mixer_; }
    DWORD level() const { return level_; }
    const WAVEFORMATEX& format() const { return format_; }

    // Only the rate reaches the output, which stays 16-bit stereo. Channels and sample size are
    // just recorded for GetFormat, so a change from stereo to mono at the same rate does not
    // interrupt the sound.
    HRESULT ChangeFormat(const WAVEFORMATEX& format) {
        if (level_ < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
        if (!ValidPcm(format)) return DSERR_BADFORMAT;
        // A new rate reopens the output around the same mixer, so buffers already made keep playing.
        if (format.nSamplesPerSec != mixer_->outputRate) {
            const uint32_t oldRate = mixer_->outputRate;
            if (!OpenOutput(format.nSamplesPerSec)) {
                // The old stream is already closed by now, so the previous rate is opened again.
                // format_ has not been touched and still describes it.
                OpenOutput(oldRate);
                return DSERR_GENERIC;
            }
        }
        format_ = format;
        format_.cbSize = 0;
        return DS_OK;
    }


    STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) override {
        if (out == nullptr) return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (outer != nullptr) return DSERR_NOAGGREGATION;
        // Both layouts of the description are accepted, the older one being shorter. The fields
        // used below are common to both.
        if (desc == nullptr || (desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != sizeof(DSBUFFERDESC1)))
            return DSERR_INVALIDPARAM;
        if (level_ == 0) return DSERR_PRIOLEVELNEEDED;  // SetCooperativeLevel comes first
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
            auto* primary = new (std::nothrow) PrimaryBuffer(this);
            if (primary == nullptr) return DSERR_OUTOFMEMORY;
            *out = primary;
            return DS_OK;
        }
        if (desc->dwFlags & (DSBCAPS_CTRL3D | DSBCAPS_CTRLFX | DSBCAPS_LOCHARDWARE)) return DSERR_CONTROLUNAVAIL;
        if (desc->lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
        const WAVEFORMATEX& format = *desc->lpwfxFormat;
        if (format.wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
        if (!ValidPcm(format)) return DSERR_INVALIDPARAM;
        // Drops a trailing partial frame: 1003 bytes with 4-byte frames become 1000. ValidPcm has
        // already ruled out a zero block align, so the division is defined.
        const DWORD bytes = desc->dwBufferBytes - desc->dwBufferBytes % format.nBlockAlign;
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX || bytes == 0)
            return DSERR_INVALIDPARAM;
        auto data = std::make_shared<SoundData>();
        try {
            data->bytes.assign(bytes, format.wBitsPerSample == 8 ? 0x80 : 0x00);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        data->format = format;
        data->format.cbSize = 0;
        // The buffer gets a share of the mixer but no reference to the device. If the device goes
        // first, the buffer still works as an object, though no output pulls its sound any more.
        auto* buffer = new (std::nothrow) SecondaryBuffer(mixer_, std::move(data), desc->dwFlags);
        if (buffer == nullptr) return DSERR_OUTOFMEMORY;
        *out = static_cast<IDirectSoundBuffer*>(buffer);
        return DS_OK;
    }
    STDMETHOD(GetCaps)(LPDSCAPS caps) override {
        if (caps == nullptr || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
        const DWORD size = caps->dwSize;
        std::memset(caps, 0, sizeof(DSCAPS));
        caps->dwSize = size;
        caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
        caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
        caps->dwPrimaryBuffers = 1;
        return DS_OK;
    }
    STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override {
        if (original == nullptr || duplicate == nullptr) return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        auto* source = dynamic_cast<SecondaryBuffer*>(original);
        if (source == nullptr) return DSERR_INVALIDCALL;  // the primary buffer cannot be duplicated
        SecondaryBuffer* copy = source->Duplicate();
        if (copy == nullptr) return DSERR_OUTOFMEMORY;
        *duplicate = static_cast<IDirectSoundBuffer*>(copy);
        return DS_OK;
    }
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD level) override {
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        // The window is ignored. The stored level is what CreateSoundBuffer, Compact and
        // ChangeFormat test.
        level_ = level;
        return DS_OK;
    }
    STDMETHOD(Compact)() override { return level_ >= DSSCL_PRIORITY ? DS_OK : DSERR_PRIOLEVELNEEDED; }
    STDMETHOD(GetSpeakerConfig)(LPDWORD config) override {
        if (config == nullptr) return DSERR_INVALIDPARAM;
        *config = 4;  // DSSPEAKER_STEREO
        return DS_OK;
    }
    STDMETHOD(SetSpeakerConfig)(DWORD) override { return DS_OK; }
    STDMETHOD(Initialize)(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }
    STDMETHOD(VerifyCertification)(LPDWORD certified) override {
        if (certified == nullptr) return DSERR_INVALIDPARAM;
        *certified = 1;  // DS_UNCERTIFIED
        return DS_OK;
    }

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int length) {
        // SDL gives the length in bytes and the mixer wants frames: at 4 bytes per stereo frame,
        // 2048 bytes are 512 frames.
        static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
    }

    void* Interface(REFIID riid) override {
        return riid == IID_IDirectSound || riid == IID_IDirectSound8 ? static_cast<IDirectSound8*>(this) : nullptr;
    }

    // True while this object still owes SDL a matching quit call, which the destructor makes.
    bool audioInitialised_ = false;
    SDL_AudioDeviceID output_ = 0;
    std::shared_ptr<Mixer> mixer_;
    // 0 means that no level has been set; it lies below every valid level, so the comparisons for
    // priority fail too.
    DWORD level_ = 0;
    // The format reported for the primary buffer, which can differ from the stream's in channels
    // and sample size.
    WAVEFORMATEX format_{};
};

// The reference keeps the device alive for as long as the primary buffer exists, since its format
// calls go through this pointer.
PrimaryBuffer::PrimaryBuffer(Device* device) : device_(device) { device_->AddRef(); }
PrimaryBuffer::~PrimaryBuffer() { device_->Release(); }

HRESULT PrimaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD allocated, LPDWORD written) {
    if (format == nullptr && written == nullptr) return DSERR_INVALIDPARAM;
    if (format == nullptr) {
        *written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    if (allocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
    *format = device_->format();
    if (written) *written = sizeof(WAVEFORMATEX);
    return DS_OK;
}

HRESULT PrimaryBuffer::SetFormat(LPCWAVEFORMATEX format) {
    if (format == nullptr) return DSERR_INVALIDPARAM;
    return device_->ChangeFormat(*format);
}

}  // namespace

// Does nothing for a null pointer or a primary buffer, because the cast then yields null.
void LoseBuffer(IDirectSoundBuffer* buffer, int failingRestores, HRESULT restoreError) {
    if (auto* secondary = dynamic_cast<SecondaryBuffer*>(buffer)) secondary->Lose(failingRestores, restoreError);
}

void PauseOutput(IDirectSound8* device, bool paused) {
    if (auto* d = dynamic_cast<Device*>(device)) d->Pause(paused);
}

// Runs the same mixer as the callback and advances the same voices. Pause the output first if the
// result has to be repeatable. The output array needs two samples for each frame.
void MixInto(IDirectSound8* device, int16_t* out, uint32_t frames) {
    if (auto* d = dynamic_cast<Device*>(device)) d->mixer().Mix(out, frames);
}

}  // namespace plat::dsound

// The device GUID is ignored and the default output is used. The caller's pointer is nulled early
// and set only after Open succeeds, so a failure never leaves it pointing at a released device.
extern "C" HRESULT WINAPI DirectSoundCreate8(LPCGUID pcGuidDevice, LPDIRECTSOUND8* ppDS8, LPUNKNOWN pUnkOuter) {
    if (ppDS8 == nullptr) return DSERR_INVALIDPARAM;
    *ppDS8 = nullptr;
    if (pUnkOuter != nullptr) return DSERR_NOAGGREGATION;
    auto* device = new (std::nothrow) plat::dsound::Device();
    if (device == nullptr) return DSERR_OUTOFMEMORY;
    HRESULT hr = device->Open();
    if (FAILED(hr)) {
        device->Release();
        return hr;
    }
    *ppDS8 = device;
    return DS_OK;
}
