/*
 * Turns the registered request lists into pools of render-target handles, and moves each pooled
 * handle between its pool's free and used sets as it is lent and given back. BuildHandles walks
 * the lists, makes the handles and notes in m_Slots where each one keeps its target pointers;
 * CreateTargets then sorts those slots and fills them. The lists are stored outside the manager,
 * so they can register before one exists and serve a later one. ReleaseAll deletes both sets, and
 * CreateTargets begins with it, so a handle pointer kept across either call dangles.
 */
#include "render/textures/RenRTManager.h"

#include <algorithm>

#include "render/device/RenderDevice.h"

namespace {

RenRTManager*& InstanceSlot() {
    static RenRTManager* manager = nullptr;
    return manager;
}

constexpr uint32_t kPermanentPool = 0;
constexpr uint32_t kChainPool = 1;
constexpr uint32_t kFirstTempKind = kTargetFull;
constexpr uint32_t kLastTempKind = kTargetThirtySecond;
constexpr uint32_t kTempKinds = kLastTempKind - kFirstTempKind + 1;

// Size kinds 8 to 13 map to pools 2 to 7: kind 10 gives 2 + 10 - 8 = 4. Kinds 6 and 7 would land
// on the permanent and chain pools, so callers pass only kinds that satisfy IsTempKind.
uint32_t TempPool(uint32_t sizeKind) { return 2 + sizeKind - kFirstTempKind; }
bool IsTempKind(uint32_t sizeKind) { return sizeKind >= kFirstTempKind && sizeKind <= kLastTempKind; }
// A float target 512 wide gets (5 - 3) * 512 = 1024, level with a 1024-wide one in the back
// buffer's format. Height plays no part.
uint64_t SizeKey(uint32_t formatCode, uint32_t width) { return uint64_t(formatCode - 3) * width; }

// Lets the inspection calls return a reference even for a pool or format code that does not exist.
const std::set<RenTargetHandle*> kNoHandles;

bool Holds(const RenRTManager::Conditional* condition) { return !condition || condition->IsTrue(); }

}  // namespace

// ---- Singleton ----------------------------------------------------------------------------------

RenRTManager* RenRTManager::Instance() {
    if (!InstanceSlot()) InstanceSlot() = new RenRTManager();
    return InstanceSlot();
}

RenRTManager* RenRTManager::Existing() { return InstanceSlot(); }

void RenRTManager::DestroyInstance() {
    RenRTManager* manager = InstanceSlot();
    // The slot is emptied before the delete, so Existing() already answers null while the handles
    // are being destroyed.
    InstanceSlot() = nullptr;
    delete manager;
}

RenRTManager::~RenRTManager() { ReleaseAll(); }

namespace {

// Registered during start-up, before any manager is made, and kept when one is deleted.
std::vector<RenRTRequest*>& Requests() {
    // Made on first use, so request lists that are static objects in other source files can
    // register whatever the initialisation order. Being complete before the first list's
    // constructor ends, it also outlives static lists, whose destructors still unregister from it.
    static std::vector<RenRTRequest*> requests;
    return requests;
}

}  // namespace

void RenRTManager::Register(RenRTRequest* request) { Requests().push_back(request); }

void RenRTManager::Unregister(RenRTRequest* request) { std::erase(Requests(), request); }

const std::vector<RenRTRequest*>& RenRTManager::GetRequests() { return Requests(); }

// ---- Pools --------------------------------------------------------------------------------------

RenRTManager::Pool* RenRTManager::FindPool(uint32_t pool, uint32_t formatCode) {
    // Format codes 4 and 5 index the inner array as 0 and 1. Null for anything else is what the
    // acquire, release and build paths rely on to reject bad codes.
    if (pool >= kPoolKinds || (formatCode != kTargetBackBufferFormat && formatCode != kTargetFloat)) return nullptr;
    return &m_Pools[pool][formatCode - kTargetBackBufferFormat];
}

const RenRTManager::Pool* RenRTManager::FindPool(uint32_t pool, uint32_t formatCode) const {
    return const_cast<RenRTManager*>(this)->FindPool(pool, formatCode);
}

const std::set<RenTargetHandle*>& RenRTManager::FreeHandles(uint32_t pool, uint32_t formatCode) const {
    const Pool* p = FindPool(pool, formatCode);
    return p ? p->free : kNoHandles;
}

const std::set<RenTargetHandle*>& RenRTManager::UsedHandles(uint32_t pool, uint32_t formatCode) const {
    const Pool* p = FindPool(pool, formatCode);
    return p ? p->used : kNoHandles;
}

RenTargetHandle* RenRTManager::TakeFirst(Pool* pool,
                                         bool (*fits)(const RenTargetHandle&, uint32_t, uint32_t, uint32_t),
                                         uint32_t sizeKind, uint32_t width, uint32_t height) {
    if (!pool) return nullptr;
    // The set is ordered by pointer value, so among several fitting handles the one returned does
    // not follow the order of the requests.
    for (RenTargetHandle* handle : pool->free) {
        if (!fits(*handle, sizeKind, width, height)) continue;
        // The erase invalidates the loop's iterator, so the function has to return before the loop
        // advances.
        pool->free.erase(handle);
        pool->used.insert(handle);
        return handle;
    }
    return nullptr;
}

RenTargetHandle* RenRTManager::AcquireTemp(uint32_t sizeKind, uint32_t formatCode) {
    if (!IsTempKind(sizeKind)) return nullptr;
    return TakeFirst(FindPool(TempPool(sizeKind), formatCode), [](const RenTargetHandle&, uint32_t, uint32_t, uint32_t) {
        return true;
    }, sizeKind, 0, 0);
}

RenTargetHandle* RenRTManager::AcquireTarget(uint32_t sizeKind, uint32_t formatCode, uint32_t width, uint32_t height) {
    return TakeFirst(
        FindPool(kPermanentPool, formatCode),
        [](const RenTargetHandle& h, uint32_t kind, uint32_t w, uint32_t ht) {
            // Width and height count only for kind 14; for kinds 8 to 13 the arguments are
            // ignored, as the kind already fixes the size. Chains sit in another pool, so kinds 6
            // and 7 find nothing here.
            return h.GetSizeKind() == kind && (kind != kTargetExplicit || (h.GetWidth() == w && h.GetHeight() == ht));
        },
        sizeKind, width, height);
}

RenTargetHandle* RenRTManager::AcquireMipMap(uint32_t formatCode) {
    // Full-size and half-size chains share one pool, and either may be returned; GetSizeKind on
    // the result tells them apart.
    return TakeFirst(FindPool(kChainPool, formatCode), [](const RenTargetHandle&, uint32_t, uint32_t, uint32_t) {
        return true;
    }, 0, 0, 0);
}

void RenRTManager::GiveBack(uint32_t pool, RenTargetHandle* handle) {
    if (!handle) return;
    Pool* p = FindPool(pool, handle->GetFormatCode());
    // Only a handle found in the used set moves. The handle is read for its format code first, so
    // it must still exist: a pointer from before ReleaseAll may not be passed.
    if (!p || p->used.erase(handle) == 0) return;
    p->free.insert(handle);
}

void RenRTManager::ReleaseTemp(RenTargetHandle* handle) {
    // Permanent and run-time handles can have kinds 8 to 13 too; they pass this test, but GiveBack
    // does not find them among the used temporaries and leaves them alone.
    if (handle && IsTempKind(handle->GetSizeKind())) GiveBack(TempPool(handle->GetSizeKind()), handle);
}

void RenRTManager::ReleasePerm(RenTargetHandle* handle) { GiveBack(kPermanentPool, handle); }

void RenRTManager::ReleaseMipMap(RenTargetHandle* handle) { GiveBack(kChainPool, handle); }

void RenRTManager::ReleaseAll() {
    // The slots point into the handles deleted below, so they go with them.
    m_Slots.clear();
    for (auto& kind : m_Pools)
        for (Pool& pool : kind) {
            for (RenTargetHandle* handle : pool.free) delete handle;
            for (RenTargetHandle* handle : pool.used) delete handle;
            pool.free.clear();
            pool.used.clear();
        }
}

// ---- Building -----------------------------------------------------------------------------------

void RenRTManager::BuildHandles() {
    ReleaseAll();
    RenderDevice* renderDevice = RenderDevice::Existing();
    const gfx::DisplayMode mode = renderDevice ? renderDevice->GetCurrentMode() : gfx::DisplayMode{};
    const uint32_t W = mode.width, H = mode.height;
    // The most temporary targets of each size kind and format code that one list asks for.
    uint32_t tempCounts[kTempKinds][2] = {};

    for (RenRTRequest* list : Requests()) {
        for (const RenRTRequest::Request& r : list->GetPermanent()) {
            // A request whose condition is false gets no handle, and a later change of the answer
            // shows only at the next build.
            if (!Holds(r.condition)) continue;
            Pool* pool = nullptr;
            if (r.sizeKind == kTargetChainFull || r.sizeKind == kTargetChainHalf) {
                const uint32_t w0 = r.sizeKind == kTargetChainHalf ? W / 2 : W;
                const uint32_t h0 = r.sizeKind == kTargetChainHalf ? H / 2 : H;
                // Levels while both sides can still be halved above 2.
                uint32_t levels = 0;
                // At 1024x768 the levels run 1024x768, 512x384 and so on to 4x3, which makes 9;
                // the next would be 2x1. A starting size with a side of 2 or less gives a chain
                // without levels.
                for (uint32_t w = w0, h = h0; w > 2 && h > 2; w /= 2, h /= 2) ++levels;
                pool = FindPool(kChainPool, r.formatCode);
                if (!pool) continue;
                auto* handle = new RenTargetHandleMipMap(r.sizeKind, r.formatCode, levels, W, H);
                // Each level gets its own slot, so the sort can spread one chain's levels among
                // other targets. The slots point into the handle's level vector, which must
                // therefore keep its size.
                for (uint32_t i = 0; i < levels; ++i)
                    m_Slots.push_back({handle->LevelSlot(i), r.formatCode, SizeKey(r.formatCode, w0 >> i), 0, w0 >> i,
                                       h0 >> i});
                pool->free.insert(handle);
            } else if (IsTempKind(r.sizeKind)) {
                pool = FindPool(kPermanentPool, r.formatCode);
                if (!pool) continue;
                const uint32_t k = r.sizeKind - kTargetFull;
                auto* handle = new RenTargetHandlePerm(r.sizeKind, r.formatCode, W >> k, H >> k);
                // Kind 11 gives k = 3 and divisor 8, so at 1920x1080 the handle reports 240x135.
                // The slot carries the divisor instead of a size, and the target derives its own
                // from the display mode.
                m_Slots.push_back({handle->TargetSlot(), r.formatCode, SizeKey(r.formatCode, W >> k), 1u << k, 0, 0});
                pool->free.insert(handle);
            } else if (r.sizeKind == kTargetExplicit) {
                pool = FindPool(kPermanentPool, r.formatCode);
                if (!pool) continue;
                auto* handle = new RenTargetHandlePerm(r.sizeKind, r.formatCode, r.width, r.height);
                m_Slots.push_back(
                    {handle->TargetSlot(), r.formatCode, SizeKey(r.formatCode, r.width), 0, r.width, r.height});
                pool->free.insert(handle);
            }
        }
        uint32_t counts[kTempKinds][2] = {};
        for (const RenRTRequest::Request& r : list->GetTemporary()) {
            // The permanent pool is looked up only to check the format code; the answer is the
            // same for every valid pool.
            if (!Holds(r.condition) || !IsTempKind(r.sizeKind) || !FindPool(kPermanentPool, r.formatCode)) continue;
            ++counts[r.sizeKind - kFirstTempKind][r.formatCode - kTargetBackBufferFormat];
        }
        // Lists share temporaries: if one asks for 2 of a kind and format and another for 3, 3 are
        // made, not 5. A user can count on its full number only while the other lists' users have
        // given theirs back.
        for (uint32_t k = 0; k < kTempKinds; ++k)
            for (uint32_t f = 0; f < 2; ++f) tempCounts[k][f] = std::max(tempCounts[k][f], counts[k][f]);
    }

    for (uint32_t f = 0; f < 2; ++f) {
        const uint32_t formatCode = kTargetBackBufferFormat + f;
        for (uint32_t k = 0; k < kTempKinds; ++k) {
            Pool* pool = FindPool(TempPool(kFirstTempKind + k), formatCode);
            for (uint32_t n = 0; n < tempCounts[k][f]; ++n) {
                auto* handle = new RenTargetHandleTemp(kFirstTempKind + k, formatCode, W >> k, H >> k);
                m_Slots.push_back({handle->TargetSlot(), formatCode, SizeKey(formatCode, W >> k), 1u << k, 0, 0});
                pool->free.insert(handle);
            }
        }
    }
}

void RenRTManager::CreateTargets() {
    BuildHandles();
    // Largest key first; targets with equal keys keep the order in which BuildHandles noted them.
    std::stable_sort(m_Slots.begin(), m_Slots.end(), [](const Slot& a, const Slot& b) { return a.sizeKey > b.sizeKey; });
    for (const Slot& slot : m_Slots) {
        // A non-zero divisor selects the constructor that follows the display mode. The target
        // object is stored even if its surface could not be made, so a handle can have a target
        // without a surface.
        const bool floatingPoint = slot.formatCode == kTargetFloat;
        *slot.target = slot.divisor != 0 ? new RenTexRenderTarget(slot.divisor, floatingPoint)
                                         : new RenTexRenderTarget(slot.width, slot.height, floatingPoint);
    }
}

// ---- Request lists ------------------------------------------------------------------------------

RenRTRequest::RenRTRequest(const uintptr_t* codes, size_t count) {
    // Holds the last 0, 1 or size code. A size code is added only while this is 0 or 1 and then
    // overwrites it, which is why each request needs its own 0 or 1. For example, 0, 8, 1, 5, 9,
    // 15 gives a permanent full-size target in format 4 and a temporary half-size one in format 5.
    uintptr_t mode = 0;
    uint32_t formatCode = 0;
    const RenRTManager::Conditional* condition = nullptr;
    auto add = [&](std::vector<Request>& list, uint32_t sizeKind, uint32_t w, uint32_t h) {
        list.push_back({condition, formatCode, sizeKind, w, h});
    };
    for (size_t i = 0; i < count && codes[i] != 15; ++i) {
        const uintptr_t code = codes[i];
        if (code == 0 || code == 1) {
            mode = code;
            formatCode = kTargetBackBufferFormat;
            condition = nullptr;
        } else if (code == 3) {
            if (++i >= count) break;
            // The value after 3 is consumed here, so a 15 in this place means no condition and
            // does not end the list. Larger values are taken as pointers, and the object must live
            // as long as handles may be built from the list.
            condition = codes[i] <= 15 ? nullptr : reinterpret_cast<const RenRTManager::Conditional*>(codes[i]);
        } else if (code == 4 || code == 5) {
            formatCode = static_cast<uint32_t>(code);
        } else if (code == 6 || code == 7) {
            // Chains exist only as permanent requests; after a 1 the code adds nothing but still
            // uses up the mode.
            if (mode == 0) add(m_Permanent, static_cast<uint32_t>(code), 0, 0);
            mode = code;
        } else if (code >= 8 && code <= 13) {
            if (mode == 0) add(m_Permanent, static_cast<uint32_t>(code), 0, 0);
            if (mode == 1) add(m_Temporary, static_cast<uint32_t>(code), 0, 0);
            mode = code;
        } else if (code == 14) {
            if (i + 2 >= count) break;
            if (mode == 0) add(m_Permanent, 14, static_cast<uint32_t>(codes[i + 1]), static_cast<uint32_t>(codes[i + 2]));
            // Skips the width and height, so that a size such as 8 or 15 is not read as a code.
            i += 2;
            mode = 14;
        }
    }
    // The manager keeps this address, and reads the list again at every build.
    RenRTManager::Register(this);
}

RenRTRequest::~RenRTRequest() { RenRTManager::Unregister(this); }
