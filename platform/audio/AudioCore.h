// What every sound backend shares: the rules of the interface (checks, refusals, locks, the
// primary buffer, deferred 3-D values and their commit), the call log and injected refusals.
// A backend derives its device from DeviceCore and gives each secondary buffer a Voice: the part
// that plays the ring and answers its cursors.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/os/CallLog.h"

namespace snd {

class BufferCore;
class DeviceCore;

// A backend's side of one secondary buffer.
class Voice {
public:
    virtual ~Voice() = default;
    virtual void Play(bool looping) = 0;
    virtual void Stop() = 0;
    // False once stopped, or once a buffer played without looping has reached its end.
    virtual bool IsPlaying() = 0;
    // The sample frame the device reads next, and the first one the game may still change for
    // this lap (at or after the play frame).
    virtual uint32_t PlayFrame() = 0;
    virtual uint32_t WriteFrame() = 0;
    virtual void SetPlayFrame(uint32_t frame) = 0;
    // The game wrote `bytes` from `offset` (not past the end; a wrapped lock gives two calls).
    virtual void Written(uint32_t offset, uint32_t bytes) = 0;
    // Volume, pan, rate, or the committed 3-D values (the buffer's or the listener's) changed.
    virtual void ParamsChanged() = 0;
};

// What a device and its objects share; buffers may outlive their device.
struct DeviceLink {
    DeviceCore* device = nullptr;  // null once the device is gone
    std::vector<BufferCore*> buffers;  // secondary buffers alive, in creation order
    BufferCore* primary = nullptr;
    ListenerParams listenerPending;
    ListenerParams listenerCommitted;
    WindowHandle window = nullptr;
    uint32_t cooperativeLevel = 0;
    WaveFormat primaryFormat;
    uint32_t hardwareInUse = 0;
    int nextBufferId = 1;
    bool logging = false;
    plat::CallLog log;
    // Call name -> calls to let through first, plus one. Looked up by a view: the names are
    // literals, and some too long to be made into a string without an allocation on each call.
    std::map<std::string, int, std::less<>> refusals;

    void Log(const std::string& entry) {
        if (logging) log.Add(entry);
    }
    // True when an injected refusal hits this call.
    bool Refused(std::string_view name);
};

class Listener3DCore final : public Listener {
public:
    Result SetPosition(const Vec3& position, uint32_t apply) override;
    Result SetVelocity(const Vec3& velocity, uint32_t apply) override;
    Result SetOrientation(const Vec3& front, const Vec3& top, uint32_t apply) override;
    Result SetDistanceFactor(float factor, uint32_t apply) override;
    Result SetRolloffFactor(float factor, uint32_t apply) override;
    Result SetDopplerFactor(float factor, uint32_t apply) override;
    Result SetAllParameters(const ListenerParams& params, uint32_t apply) override;
    Result GetAllParameters(ListenerParams& out) override;
    Result CommitDeferredSettings() override;

private:
    friend class BufferCore;
    explicit Listener3DCore(BufferCore& primary);
    // Checks, logs and applies one change (deferred or not); `values` gives the log's text.
    template <class Values, class Change>
    Result Set(const char* call, Values values, uint32_t apply, bool valid, Change change);
    BufferCore& m_Primary;
};

class Buffer3DCore final : public Buffer3D {
public:
    Result SetPosition(const Vec3& position, uint32_t apply) override;
    Result SetVelocity(const Vec3& velocity, uint32_t apply) override;
    Result SetMinDistance(float distance, uint32_t apply) override;
    Result SetMaxDistance(float distance, uint32_t apply) override;
    Result SetConeAngles(uint32_t inside, uint32_t outside, uint32_t apply) override;
    Result SetConeOrientation(const Vec3& orientation, uint32_t apply) override;
    Result SetConeOutsideVolume(int32_t volume, uint32_t apply) override;
    Result SetMode(uint32_t mode, uint32_t apply) override;
    Result SetAllParameters(const Buffer3DParams& params, uint32_t apply) override;
    Result GetAllParameters(Buffer3DParams& out) override;

private:
    friend class BufferCore;
    explicit Buffer3DCore(BufferCore& buffer);
    template <class Values, class Change>
    Result Set(const char* call, Values values, uint32_t apply, bool valid, Change change);
    BufferCore& m_Buffer;
};

class BufferCore final : public Buffer {
public:
    ~BufferCore() override;

    Result GetCaps(BufferCaps& out) override;
    Result GetFormat(WaveFormat& out) override;
    Result SetFormat(const WaveFormat& format) override;
    Result GetStatus(uint32_t& out) override;
    Result Play(uint32_t reserved, uint32_t priority, uint32_t flags) override;
    Result Stop() override;
    Result GetCurrentPosition(uint32_t* play, uint32_t* write) override;
    Result SetCurrentPosition(uint32_t position) override;
    Result Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                uint32_t flags) override;
    Result Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override;
    Result SetVolume(int32_t volume) override;
    Result GetVolume(int32_t& out) override;
    Result SetPan(int32_t pan) override;
    Result GetPan(int32_t& out) override;
    Result SetFrequency(uint32_t hz) override;
    Result GetFrequency(uint32_t& out) override;
    Result Get3DBuffer(Ref<Buffer3D>& out) override;
    Result GetListener(Ref<Listener>& out) override;
    Result QueryPropertySet() override;

    // ---- For backends
    const WaveFormat& Format() const { return m_Format; }
    uint32_t Bytes() const { return m_Caps.bufferBytes; }
    uint32_t Frames() const { return m_Caps.bufferBytes / m_Format.blockAlign; }
    uint32_t Channels() const { return m_Format.channels; }
    const int16_t* Samples() const { return m_Samples.data(); }
    int32_t Volume() const { return m_Volume; }
    int32_t Pan() const { return m_Pan; }
    // The playback rate in Hz (the format's when set to 0).
    uint32_t Rate() const { return m_Frequency ? m_Frequency : m_Format.samplesPerSec; }
    bool Is3D() const { return (m_Caps.flags & kBufCtrl3D) != 0; }
    // The 3-D values being heard (deferred ones only after the commit).
    const Buffer3DParams& Heard3D() const { return m_3DCommitted; }
    const ListenerParams& HeardListener() const { return m_Link->listenerCommitted; }
    // True when the buffer is heard without 3-D placement: not a 3-D buffer, or mode 2.
    bool Centred() const { return !Is3D() || m_3DCommitted.mode == kMode3DDisable; }
    Voice* GetVoice() const { return m_Voice.get(); }
    // The device went: the voice goes with it, and every later call is refused.
    void Detach();

private:
    friend class DeviceCore;
    friend class Buffer3DCore;
    friend class Listener3DCore;
    BufferCore(std::shared_ptr<DeviceLink> link, const BufferCaps& caps, const WaveFormat& format, int id);

    // Syncs the backend and answers false (with the entry logged as refused) when the device is
    // gone or a refusal was injected for `name`.
    bool Enter(std::string_view name, const std::string& entry, Result& refusal);
    Result Answer(const std::string& entry, Result r);
    std::string Name() const;
    bool IsPrimary() const { return (m_Caps.flags & kBufPrimary) != 0; }

    std::shared_ptr<DeviceLink> m_Link;
    BufferCaps m_Caps;
    WaveFormat m_Format;
    int m_Id = 0;
    std::vector<int16_t> m_Samples;
    std::unique_ptr<Voice> m_Voice;
    bool m_PrimaryPlaying = false;
    bool m_Looping = false;
    int32_t m_Volume = 0;
    int32_t m_Pan = 0;
    uint32_t m_Frequency = 0;
    Buffer3DParams m_3DPending;
    Buffer3DParams m_3DCommitted;
    bool m_Locked = false;
    uint8_t* m_LockPart1 = nullptr;
    uint8_t* m_LockPart2 = nullptr;
    uint32_t m_LockBytes1 = 0;
    uint32_t m_LockBytes2 = 0;
    Buffer3DCore m_3D;
    Listener3DCore m_Listener;
};

class DeviceCore : public Device {
public:
    Result SetCooperativeLevel(WindowHandle window, uint32_t level) override;
    Result CreateSoundBuffer(const BufferDesc& desc, Ref<Buffer>& out) override;

    // ---- For tests
    // The log records every call of the device and its objects from now on.
    void EnableCallLog(bool on = true) { m_Link->logging = on; }
    plat::CallLog& Log() { return m_Link->log; }
    // The `nth` call named `name` from now on answers kErrFail and changes nothing. Names are the
    // call log's first word ("CreateSoundBuffer", "Lock", "Play", "SetFormat", "Get3DBuffer"...).
    void RefuseCall(const std::string& name, int nth = 1);
    // Secondary buffers alive.
    size_t BufferCount() const { return m_Link->buffers.size(); }

    // ---- For backends and buffers
    DeviceLink& Link() { return *m_Link; }
    virtual void Sync() {}
    // Around a commit of deferred values, so a backend can apply them as one batch.
    virtual void BeginCommit() {}
    virtual void EndCommit() {}
    // The listener's heard values changed (inside a commit bracket).
    virtual void ListenerChanged() {}
    // How many buffers may be placed in hardware at once.
    virtual uint32_t HardwareVoiceLimit() const = 0;
    virtual Result MakeVoice(BufferCore& buffer, std::unique_ptr<Voice>& out) = 0;

protected:
    DeviceCore();
    ~DeviceCore() override;
    // A backend's destructor calls this first, while its own resources still exist.
    void DetachAll();

private:
    std::shared_ptr<DeviceLink> m_Link;
};

// Checks of outside values, shared with the fuzz target's model.
bool ValidPcmFormat(const WaveFormat& format, bool secondary);
bool ValidBuffer3DParams(const Buffer3DParams& params);
bool ValidListenerParams(const ListenerParams& params);

}  // namespace snd
