// Off-screen drawing: a texture that can be render target 0 (RenTexRenderTarget) and the handles
// through which the post-processing and the pipelines use such targets (RenTargetHandle and its
// kinds). The render-target manager (RenRTManager.h) makes and lends the pooled handles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "render/device/RenResource.h"

// Size kinds of requests, handles and acquire calls.
enum RenTargetSizeKind : uint32_t {
    kTargetChainFull = 6,  // a chain of levels from the display-mode size, each half the last
    kTargetChainHalf = 7,  // the same from half the display-mode size
    kTargetFull = 8,       // the display-mode size; 9 to 13 divide it by 2, 4, 8, 16 and 32
    kTargetThirtySecond = 13,
    kTargetExplicit = 14,  // a width and height of its own
};
// Format codes: the back buffer's format, or four 16-bit floating-point channels.
enum RenTargetFormatCode : uint32_t { kTargetBackBufferFormat = 4, kTargetFloat = 5 };

class RenTexRenderTarget : public RenResource {
public:
    // The display-mode size divided by `divisor`, or an explicit size; made at once.
    RenTexRenderTarget(uint32_t divisor, bool floatingPoint);
    RenTexRenderTarget(uint32_t width, uint32_t height, bool floatingPoint);
    ~RenTexRenderTarget() override;

    void RestoreDeviceObjects() override;     // creates
    void InvalidateDeviceObjects() override;  // releases

    // SetRenderTarget(index) with the surface; the target becomes the current one. Nothing
    // without a surface.
    void SetAsRenderTarget(uint32_t index);
    // The target last made render target 0, or null while the back buffer is current.
    static RenTexRenderTarget* GetCurrent();
    // Binds the texture to the stage (no texture when there is none).
    void SetTexture(uint32_t stage) const;
    // Whole-surface copies between the saved back buffer and the target.
    void CopyFromBackBuffer() const;
    void CopyToBackBuffer() const;

    gfx::Texture* GetTexture() const { return m_Texture.Get(); }
    gfx::Surface* GetSurface() const { return m_Surface.Get(); }
    uint32_t GetDivisor() const { return m_Divisor; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    bool IsFloatingPoint() const { return m_FloatingPoint != 0; }

private:
    gfx::Ref<gfx::Texture> m_Texture;
    gfx::Ref<gfx::Surface> m_Surface;
    uint32_t m_Divisor;
    uint32_t m_Width;
    uint32_t m_Height;
    uint8_t m_FloatingPoint;
};

// A target (or chain of targets) as its user sees it. Pooled handles stay valid until the next
// device reset or release of all targets; a user forgets them before that, when it is
// invalidated.
class RenTargetHandle {
public:
    enum Lifetime : uint32_t { kPermanent = 0, kTemporary = 1, kRunTime = 2 };

    virtual ~RenTargetHandle() = default;
    RenTargetHandle(const RenTargetHandle&) = delete;
    RenTargetHandle& operator=(const RenTargetHandle&) = delete;

    // The level is a mip-map handle's; the other handles have one target and ignore it.
    // The device's answer, or 0 without a surface.
    virtual gfx::Result SetAsRenderTarget(uint32_t level = 0) = 0;
    virtual void SetTexture(uint32_t stage, uint32_t level = 0) = 0;
    virtual void CopyFromBackBuffer(uint32_t level = 0) = 0;
    virtual void CopyToBackBuffer(uint32_t level = 0) = 0;
    // Gives a pooled handle back to the manager; a run-time handle does nothing.
    virtual void Release() = 0;

    uint32_t GetLifetime() const { return m_Lifetime; }
    uint32_t GetSizeKind() const { return m_SizeKind; }
    uint32_t GetFormatCode() const { return m_FormatCode; }
    // The target's size (for a chain, the display mode's).
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

protected:
    RenTargetHandle(uint32_t lifetime, uint32_t sizeKind, uint32_t formatCode, uint32_t width, uint32_t height)
        : m_Lifetime(lifetime), m_SizeKind(sizeKind), m_FormatCode(formatCode), m_Width(width), m_Height(height) {}

    uint32_t m_Lifetime;
    uint32_t m_SizeKind;
    uint32_t m_FormatCode;
    uint32_t m_Width;
    uint32_t m_Height;
};

// A handle of one target.
class RenTargetHandleSingle : public RenTargetHandle {
public:
    ~RenTargetHandleSingle() override;
    gfx::Result SetAsRenderTarget(uint32_t level = 0) override;
    void SetTexture(uint32_t stage, uint32_t level = 0) override;
    void CopyFromBackBuffer(uint32_t level = 0) override;
    void CopyToBackBuffer(uint32_t level = 0) override;
    RenTexRenderTarget* GetTarget() const { return m_Target; }
    // Where the manager puts the target it makes.
    RenTexRenderTarget** TargetSlot() { return &m_Target; }

protected:
    using RenTargetHandle::RenTargetHandle;
    RenTexRenderTarget* m_Target = nullptr;  // owned
};

// Lent by the manager for a moment and given back within the frame.
class RenTargetHandleTemp : public RenTargetHandleSingle {
public:
    RenTargetHandleTemp(uint32_t sizeKind, uint32_t formatCode, uint32_t width, uint32_t height)
        : RenTargetHandleSingle(kTemporary, sizeKind, formatCode, width, height) {}
    void Release() override;
};

// Held by one user for the device's lifetime.
class RenTargetHandlePerm : public RenTargetHandleSingle {
public:
    RenTargetHandlePerm(uint32_t sizeKind, uint32_t formatCode, uint32_t width, uint32_t height)
        : RenTargetHandleSingle(kPermanent, sizeKind, formatCode, width, height) {}
    void Release() override;
};

// Made and deleted by its user, outside the pools: a target of size kind 8 to 13 (none for
// another kind), which follows device resets like every resource.
class RenTargetHandleRunTime : public RenTargetHandleSingle {
public:
    RenTargetHandleRunTime(uint32_t sizeKind, uint32_t formatCode);
    void Release() override {}
};

// A chain of targets, level 0 the largest.
class RenTargetHandleMipMap : public RenTargetHandle {
public:
    RenTargetHandleMipMap(uint32_t sizeKind, uint32_t formatCode, uint32_t levels, uint32_t width, uint32_t height)
        : RenTargetHandle(kPermanent, sizeKind, formatCode, width, height), m_Levels(levels, nullptr) {}
    ~RenTargetHandleMipMap() override;
    gfx::Result SetAsRenderTarget(uint32_t level = 0) override;
    void SetTexture(uint32_t stage, uint32_t level = 0) override;
    void CopyFromBackBuffer(uint32_t level = 0) override;
    void CopyToBackBuffer(uint32_t level = 0) override;
    void Release() override;

    uint32_t GetLevelCount() const { return static_cast<uint32_t>(m_Levels.size()); }
    RenTexRenderTarget* GetLevel(uint32_t level) const { return level < m_Levels.size() ? m_Levels[level] : nullptr; }
    RenTexRenderTarget** LevelSlot(uint32_t level) { return &m_Levels[level]; }

private:
    std::vector<RenTexRenderTarget*> m_Levels;  // owned
};
