// RenRTManager: builds every pooled render-target handle the renderer will need from the
// request lists its users register at start-up, makes all their targets in one pass after each
// device creation or reset (largest first), and lends the handles out by size and format.
//
// Calling order per device lifetime: CreateTargets; users acquire (when their device objects are
// made); per frame AcquireTemp / Release pairs; before a reset the users forget their handles
// (when they are invalidated) and then ReleaseAll deletes them; after the reset CreateTargets
// again and the users acquire again.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "render/textures/RenTexRenderTarget.h"

class RenRTRequest;

class RenRTManager {
public:
    // A condition a request list attaches to some of its requests, asked each time the handles
    // are built.
    class Conditional {
    public:
        virtual ~Conditional() = default;
        virtual bool IsTrue() const = 0;
    };

    // Made on first use.
    static RenRTManager* Instance();
    // The manager when it exists; never makes it.
    static RenRTManager* Existing();
    // Shut-down: deletes the manager and its handles. The request lists stay registered, with
    // their owners, for a manager made later.
    static void DestroyInstance();

    virtual ~RenRTManager();
    RenRTManager(const RenRTManager&) = delete;
    RenRTManager& operator=(const RenRTManager&) = delete;

    // A free temporary handle of size kind 8 to 13 and the format code, now in use; null when
    // none is free.
    RenTargetHandle* AcquireTemp(uint32_t sizeKind, uint32_t formatCode);
    // The first free permanent handle of the format code and size kind (and, for size kind 14,
    // of that width and height), now in use; null when none.
    RenTargetHandle* AcquireTarget(uint32_t sizeKind, uint32_t formatCode, uint32_t width = 0, uint32_t height = 0);
    // A free chain of the format code, now in use; null when none.
    RenTargetHandle* AcquireMipMap(uint32_t formatCode);
    // Back to the free handles when in use; nothing otherwise (a second release, a free or
    // foreign handle, null).
    void ReleaseTemp(RenTargetHandle* handle);
    void ReleasePerm(RenTargetHandle* handle);
    void ReleaseMipMap(RenTargetHandle* handle);

    // Builds the handles for the current display mode and makes every target.
    void CreateTargets();
    // Deletes every handle, in use or free, with its targets.
    void ReleaseAll();

    // ---- The request lists (their constructors and destructors only), in registration order
    static void Register(RenRTRequest* request);
    static void Unregister(RenRTRequest* request);
    static const std::vector<RenRTRequest*>& GetRequests();

    // ---- For inspection
    // The handles of a pool, free and in use. Pool kinds: 0 permanent, 1 chains, 2 to 7
    // temporary of size kinds 8 to 13.
    static constexpr uint32_t kPoolKinds = 8;
    const std::set<RenTargetHandle*>& FreeHandles(uint32_t pool, uint32_t formatCode) const;
    const std::set<RenTargetHandle*>& UsedHandles(uint32_t pool, uint32_t formatCode) const;

private:
    RenRTManager() = default;

    // One target to make: where its pointer goes, and what it is.
    struct Slot {
        RenTexRenderTarget** target;
        uint32_t formatCode;
        uint64_t sizeKey;  // (format code - 3) x width: the float format counts twice
        uint32_t divisor;  // 0: the explicit width and height
        uint32_t width;
        uint32_t height;
    };
    struct Pool {
        std::set<RenTargetHandle*> free;
        std::set<RenTargetHandle*> used;
    };

    void BuildHandles();
    Pool* FindPool(uint32_t pool, uint32_t formatCode);
    const Pool* FindPool(uint32_t pool, uint32_t formatCode) const;
    RenTargetHandle* TakeFirst(Pool* pool, bool (*fits)(const RenTargetHandle&, uint32_t, uint32_t, uint32_t),
                               uint32_t sizeKind, uint32_t width, uint32_t height);
    void GiveBack(uint32_t pool, RenTargetHandle* handle);

    std::vector<Slot> m_Slots;
    std::array<std::array<Pool, 2>, kPoolKinds> m_Pools;
};

// One user's list of target requests, registered with the manager when constructed. The list is
// a series of codes:
//   0 / 1      the next request is permanent / temporary (format code back to 4, no condition)
//   3, c       the next request applies only while condition c answers true (15 or less: none)
//   4, 5       the format code of the next request
//   6, 7       a chain (permanent only)
//   8 to 13    a target of that size kind
//   14, w, h   a target of width w and height h (permanent only)
//   15         the end
// A size code not preceded by a new 0 or 1 is ignored; so are other codes.
class RenRTRequest {
public:
    struct Request {
        const RenRTManager::Conditional* condition;
        uint32_t formatCode;
        uint32_t sizeKind;
        uint32_t width;
        uint32_t height;
    };

    // The codes are read up to the first 15 (a list without one is read to its end).
    RenRTRequest(const uintptr_t* codes, size_t count);
    template <size_t N>
    explicit RenRTRequest(const uintptr_t (&codes)[N]) : RenRTRequest(codes, N) {}
    ~RenRTRequest();
    RenRTRequest(const RenRTRequest&) = delete;
    RenRTRequest& operator=(const RenRTRequest&) = delete;

    const std::vector<Request>& GetPermanent() const { return m_Permanent; }
    const std::vector<Request>& GetTemporary() const { return m_Temporary; }

private:
    std::vector<Request> m_Permanent;
    std::vector<Request> m_Temporary;
};
