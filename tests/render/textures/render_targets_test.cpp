// The render-target manager, its pools built from the renderer's request lists, and the
// targets themselves, on the recording device.
#include <map>
#include <sstream>

#include "render/textures/RenRTManager.h"
#include "render/textures/TargetRequests.h"
#include "tests/render/DeviceFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Ties the target manager to the device through two hooks, one that builds the pools and one that
// releases them. A test sets its configuration and any extra request first and then calls Start,
// because the pools are built from what is registered at that moment. Afterwards it looks at the
// pools through Manager() and at the textures made through the system's call log.
class RenderTargetsTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                            [] {
                                                // Existing() is asked, not Instance(), so a release
                                                // with no manager around does nothing.
                                                if (RenRTManager* m = RenRTManager::Existing()) m->ReleaseAll();
                                            });
    }
    void TearDown() override {
        // The order matters: the device goes while the manager and hooks are still there, then the
        // manager, and only then are the hooks removed.
        RenderDevice::DestroyInstance();
        RenRTManager::DestroyInstance();
        RenderDevice::SetTargetManagerHooks(nullptr, nullptr);
        DeviceFixture::TearDown();
    }
    static RenRTManager& Manager() { return *RenRTManager::Instance(); }
    // The sizes of the handles of a pool, as "WxH" and a count.
    static std::map<std::string, int> Sizes(uint32_t pool, uint32_t formatCode) {
        // Each key starts with the size kind, as in "8:1024x768". Only free handles are counted,
        // so a handle that a test has acquired is missing here.
        std::map<std::string, int> sizes;
        for (const RenTargetHandle* h : Manager().FreeHandles(pool, formatCode))
            ++sizes[std::to_string(h->GetSizeKind()) + ":" + std::to_string(h->GetWidth()) + "x" +
                    std::to_string(h->GetHeight())];
        return sizes;
    }
    // The render-target textures made, as "WxH format", in order.
    Strings TargetsMade() const {
        // A log entry is split at blanks into call, size, levels, usage and format. Textures with
        // another usage are left out, and the level count stays in the result, as in "512x384 1
        // A8R8G8B8".
        Strings made;
        for (const std::string& e : system->Log().Only({"CreateTexture"})) {
            std::istringstream words(e);
            std::string call, size, levels, usage, format;
            words >> call >> size >> levels >> usage >> format;
            if (usage == "0x00000001") made.push_back(size + " " + levels + " " + format);
        }
        return made;
    }
};

TEST_F(RenderTargetsTest, TheRequestListsGiveThePoolsOfTheirOwners) {
    struct Case {
        int32_t shaderQuality;
        int floatTargets;
    };
    for (const Case& c : {Case{2, 0}, Case{3, 2}}) {
        SCOPED_TRACE(c.shaderQuality);
        // Has to be set before Start, which builds the pools from it.
        shaderQuality = c.shaderQuality;
        Start();
        // Permanent: distortion, soft shadows and the manager's two at full size, the glow
        // trail at a quarter; the pipeline's two floating-point ones only with shader quality 3.
        EXPECT_EQ(Sizes(0, 4), (std::map<std::string, int>{{"8:1024x768", 4}, {"10:256x192", 1}}));
        EXPECT_EQ(Manager().FreeHandles(0, 5).size(), size_t(c.floatTargets));
        // The glow's chain.
        ASSERT_EQ(Manager().FreeHandles(1, 4).size(), 1u);
        // Pool 0 holds the permanent single targets of every size, pool 1 the chains, and from
        // pool 2 on there is one pool of temporaries per size kind: kind 8 in pool 2, kind 9 in
        // pool 3.
        EXPECT_TRUE(Manager().FreeHandles(1, 5).empty());
        // Temporaries: the largest single demand, full size 1 and half size 2.
        EXPECT_EQ(Sizes(2, 4), (std::map<std::string, int>{{"8:1024x768", 1}}));
        EXPECT_EQ(Sizes(3, 4), (std::map<std::string, int>{{"9:512x384", 2}}));
        for (uint32_t pool = 4; pool < RenRTManager::kPoolKinds; ++pool) EXPECT_TRUE(Manager().FreeHandles(pool, 4).empty());
        if (c.floatTargets == 0) {
            // A request whose condition fails leaves no target behind, so acquiring one gives
            // null.
            EXPECT_EQ(Manager().AcquireTarget(8, 5), nullptr);
        }
        // The next case needs a fresh device and fresh pools; the exact counts above would fail if
        // handles of this one were left over.
        RenderDevice::DestroyInstance();
    }
}

TEST_F(RenderTargetsTest, ChainsHalveUntilASideReachesTwo) {
    // Two permanent requests: 0 opens each, 6 asks for a full-size chain, 13 for a single target
    // of the smallest size, and 15 ends the list.
    const uintptr_t fullChain[] = {0, 6, 0, 13, 15};
    // Constructing the request is enough to register it. It must exist before Start and stay alive
    // while the pools are in use.
    RenRTRequest request(fullChain);
    Start();
    auto* glow = static_cast<RenTargetHandleMipMap*>(Manager().AcquireMipMap(4));
    ASSERT_NE(glow, nullptr);
    auto* full = static_cast<RenTargetHandleMipMap*>(Manager().AcquireMipMap(4));
    ASSERT_NE(full, nullptr);
    // The pool may hand out its two chains in either order, so they are told apart by size kind: 6
    // is the full-size one.
    if (glow->GetSizeKind() == 6) std::swap(glow, full);
    // Levels run 512x384, 256x192 and so on down to 4x3, which is eight; the next would be 2x1.
    // The full-size chain has one more at the top.
    ASSERT_EQ(glow->GetLevelCount(), 8u);
    EXPECT_EQ(glow->GetLevel(0)->GetWidth(), 512u);
    EXPECT_EQ(glow->GetLevel(0)->GetHeight(), 384u);
    EXPECT_EQ(glow->GetLevel(7)->GetWidth(), 4u);
    EXPECT_EQ(glow->GetLevel(7)->GetHeight(), 3u);
    ASSERT_EQ(full->GetLevelCount(), 9u);
    EXPECT_EQ(full->GetLevel(0)->GetWidth(), 1024u);
    EXPECT_EQ(full->GetLevel(8)->GetHeight(), 3u);
    EXPECT_EQ(full->GetWidth(), 1024u);  // a chain's handle has the display mode's size
    RenTargetHandle* smallest = Manager().AcquireTarget(13, 4);
    ASSERT_NE(smallest, nullptr);
    // Each size kind after 8 halves the one before, so kind 13 is the mode divided by 32: 1024 /
    // 32 = 32 and 768 / 32 = 24.
    EXPECT_EQ(smallest->GetWidth(), 32u);
    EXPECT_EQ(smallest->GetHeight(), 24u);
    EXPECT_EQ(static_cast<RenTargetHandleSingle*>(smallest)->GetTarget()->GetWidth(), 32u);
}

TEST_F(RenderTargetsTest, AtALowerModeTheSizesFollow) {
    const uintptr_t smallest[] = {0, 13, 15};
    RenRTRequest request(smallest);
    // The desktop mode decides the target sizes, so it is changed before Start. 640 / 32 = 20 and
    // 480 / 32 = 15.
    system->Config().adapters[0].desktop = {640, 480, 60, gfx::kFmtX8R8G8B8};
    Start();
    RenTargetHandle* handle = Manager().AcquireTarget(13, 4);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetWidth(), 20u);
    EXPECT_EQ(handle->GetHeight(), 15u);
}

TEST_F(RenderTargetsTest, RequestCodesFollowTheirGrammar) {
    struct Case {
        const char* what;
        std::vector<uintptr_t> codes;
        size_t permanent, temporary;
    };
    // A 0 opens a permanent request and a 1 a temporary one, and a size code completes it. In the
    // second case 7 and 14 are refused for temporaries, so only the 9 counts; in the third, 8 and
    // 9 are read as width and height after 14, not as size codes.
    const Case cases[] = {
        {"a size code without a new 0 or 1 is ignored", {0, 8, 9, 15}, 1, 0},
        {"chains and explicit sizes only permanent", {1, 7, 1, 14, 64, 32, 1, 9, 15}, 0, 1},
        {"an explicit size takes its two codes", {0, 14, 8, 9, 0, 10, 15}, 2, 0},
        {"codes after the end are not read", {0, 8, 15, 0, 8}, 1, 0},
        {"a small condition value is none", {0, 3, 2, 8, 15}, 1, 0},
        {"unknown codes are skipped", {0, 99, 2, 8, 15}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The length is passed along because a vector, unlike the plain arrays elsewhere, does not
        // carry it in its type.
        RenRTRequest request(c.codes.data(), c.codes.size());
        EXPECT_EQ(request.GetPermanent().size(), c.permanent);
        EXPECT_EQ(request.GetTemporary().size(), c.temporary);
    }
    // The format code 5 comes before the size it applies to; 14 then takes 64 and 32 as width and
    // height.
    const uintptr_t floatFirst[] = {0, 5, 14, 64, 32, 15};
    RenRTRequest explicitSize(floatFirst);
    ASSERT_EQ(explicitSize.GetPermanent().size(), 1u);
    const RenRTRequest::Request& r = explicitSize.GetPermanent()[0];
    EXPECT_EQ(r.formatCode, 5u);
    EXPECT_EQ(r.width, 64u);
    EXPECT_EQ(r.height, 32u);
    EXPECT_EQ(r.condition, nullptr);
}

TEST_F(RenderTargetsTest, TemporariesAreLentOutAndGivenBack) {
    Start();
    RenTargetHandle* a = Manager().AcquireTemp(9, 4);
    RenTargetHandle* b = Manager().AcquireTemp(9, 4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The pool holds two half-size temporaries and both are out. The manager answers null and does
    // not make a third.
    EXPECT_EQ(Manager().AcquireTemp(9, 4), nullptr);
    // Kind 14, an explicit size, has no temporaries, and neither has format code 7.
    EXPECT_EQ(Manager().AcquireTemp(14, 4), nullptr);
    EXPECT_EQ(Manager().AcquireTemp(9, 7), nullptr);
    a->Release();
    a->Release();  // twice: nothing more
    EXPECT_EQ(Manager().FreeHandles(3, 4).size(), 1u);
    EXPECT_EQ(Manager().UsedHandles(3, 4).size(), 1u);
    // A free handle, or one of another pool, changes nothing.
    Manager().ReleaseTemp(a);
    // b is still lent out, but as a temporary, so giving it back as a permanent target must not
    // free it.
    Manager().ReleasePerm(b);
    Manager().ReleaseTemp(nullptr);
    EXPECT_EQ(Manager().FreeHandles(3, 4).size(), 1u);
    // a is the only free handle left, so it has to be the one that comes back.
    EXPECT_EQ(Manager().AcquireTemp(9, 4), a);
}

TEST_F(RenderTargetsTest, TargetsAreMadeLargestFirstInOneGo) {
    // Quality 3 brings in the two floating-point targets, so the order covers both formats.
    shaderQuality = 3;
    Start();
    // The floating-point targets count twice their width; equal sizes keep their order.
    Strings expected = {"1024x768 1 A16B16G16R16F", "1024x768 1 A16B16G16R16F"};
    // Four permanent targets and the one full-size temporary.
    for (int i = 0; i < 5; ++i) expected.push_back("1024x768 1 A8R8G8B8");
    // The two half-size temporaries and the top level of the glow's chain. The 256x192 pair that
    // follows is the glow trail and the chain's second level, and the six smaller sizes are the
    // rest of the chain.
    for (int i = 0; i < 3; ++i) expected.push_back("512x384 1 A8R8G8B8");
    for (int i = 0; i < 2; ++i) expected.push_back("256x192 1 A8R8G8B8");
    for (const char* size : {"128x96", "64x48", "32x24", "16x12", "8x6", "4x3"})
        expected.push_back(std::string(size) + " 1 A8R8G8B8");
    EXPECT_EQ(TargetsMade(), expected);
    // Each was made: the restore of every resource that follows finds them all with a surface.
    RenTargetHandle* pipeline = Manager().AcquireTarget(8, 5);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_NE(static_cast<RenTargetHandleSingle*>(pipeline)->GetTarget()->GetSurface(), nullptr);
    // Handed back so that no handle from the old pools is held over the reset.
    pipeline->Release();
    // After a reset the same again, after the old ones went.
    system->Log().Clear();
    ASSERT_TRUE(RenderDevice::Instance().TryRecoverDevice());
    EXPECT_EQ(TargetsMade(), expected);
}

TEST_F(RenderTargetsTest, ReleasingEveryTargetGivesUpTheSavedBackBuffer) {
    Start();
    RenderDevice::TargetContext& context = RenderDevice::GetTargetContext();
    // While targets exist, the shared context keeps a reference to the device's own back buffer,
    // so that drawing can return to it.
    ASSERT_TRUE(context.savedBackBuffer);
    gfx::Ref<gfx::Surface> backBuffer;
    RenderDevice::Instance().GetDevice()->GetBackBuffer(0, backBuffer);
    EXPECT_EQ(context.savedBackBuffer.Get(), backBuffer.Get());
    RenTargetHandle* glow = Manager().AcquireTemp(8, 4);
    ASSERT_EQ(glow->SetAsRenderTarget(), gfx::kOk);
    // Making a target current is what gives ReleaseAll something to undo: it must leave no current
    // target behind.
    EXPECT_EQ(RenTexRenderTarget::GetCurrent(), static_cast<RenTargetHandleSingle*>(glow)->GetTarget());
    system->Log().Clear();
    Manager().ReleaseAll();
    EXPECT_EQ(RenTexRenderTarget::GetCurrent(), nullptr);
    EXPECT_FALSE(context.savedBackBuffer);
    EXPECT_EQ(context.surfaces, 0);
    gfx::Ref<gfx::Surface> current;
    RenderDevice::Instance().GetDevice()->GetRenderTarget(0, current);
    // The device itself has to be back on the back buffer, not just the manager's bookkeeping.
    EXPECT_EQ(current.Get(), backBuffer.Get());
}

// With no targets pooled, one target whose texture the device refuses: the back buffer it saved
// goes at once, and a reset is not held back by it.
TEST_F(RenderTargetsTest, ATargetThatFailsKeepsNoBackBuffer) {
    // Removed before Start, so no pools are built and the target below is the only one that could
    // hold the back buffer.
    RenderDevice::SetTargetManagerHooks(nullptr, nullptr);
    Start();
    RenTexRenderTarget tooLarge(8192, 8192, false);
    EXPECT_EQ(tooLarge.GetSurface(), nullptr);
    EXPECT_FALSE(RenderDevice::GetTargetContext().savedBackBuffer);
    // Without a surface there is nothing to switch to, so no target becomes current.
    tooLarge.SetAsRenderTarget(0);
    EXPECT_EQ(RenTexRenderTarget::GetCurrent(), nullptr);
    EXPECT_TRUE(RenderDevice::Instance().TryRecoverDevice());
}

// A user that holds targets forgets them when it is invalidated and acquires again when it is
// restored; destroying every user after a reset touches nothing the manager deleted.
class TargetUser : public RenResource {
public:
    // Works on either side of device creation: a user made before it gets its handles at the later
    // restore, one made after it gets them at once.
    TargetUser() : RenResource(1) { CreateIfDeviceExists(); }
    ~TargetUser() override { Forget(); }
    void RestoreDeviceObjects() override {
        // No manager means no targets: both handles stay null, and none is created just for
        // asking.
        RenRTManager* manager = RenRTManager::Existing();
        if (!manager) return;
        source = manager->AcquireTarget(8, 4);
        work = manager->AcquireTemp(9, 4);
    }
    void InvalidateDeviceObjects() override { Forget(); }
    // Can be called repeatedly: the handles are nulled after release, so the destructor does
    // nothing more after an invalidate. The handles belong to the manager and are given back, not
    // deleted.
    void Forget() {
        if (source) source->Release();
        if (work) work->Release();
        source = work = nullptr;
    }
    RenTargetHandle* source = nullptr;
    RenTargetHandle* work = nullptr;
};

TEST_F(RenderTargetsTest, UsersForgetTheirHandlesBeforeTheManagerDeletesThem) {
    // One user is made before the device and one after, to cover both ways of getting handles.
    auto first = std::make_unique<TargetUser>();
    Start();
    auto second = std::make_unique<TargetUser>();
    ASSERT_NE(first->source, nullptr);
    ASSERT_NE(second->work, nullptr);
    // Two users of the same size and format must not share a permanent target.
    EXPECT_NE(first->source, second->source);
    ASSERT_TRUE(RenderDevice::Instance().TryRecoverDevice());
    ASSERT_NE(first->source, nullptr);  // acquired again, from the new pools
    // Looking the pointer up among the handles in use shows that it belongs to the rebuilt pools
    // and is not left over from the old ones.
    EXPECT_TRUE(Manager().UsedHandles(0, 4).count(first->source));
    first.reset();
    second.reset();
    // Both destructors gave their handles back, so nothing counts as lent out.
    EXPECT_TRUE(Manager().UsedHandles(0, 4).empty());
    EXPECT_TRUE(Manager().UsedHandles(3, 4).empty());
}

TEST_F(RenderTargetsTest, HandleOperationsWorkOnTheirTargets) {
    Start();
    // Kind 10 is a quarter of the mode per side, so both copies have to scale between 1024x768 and
    // 256x192.
    RenTargetHandle* handle = Manager().AcquireTarget(10, 4);
    ASSERT_NE(handle, nullptr);
    system->Log().Clear();
    handle->CopyFromBackBuffer();
    handle->CopyToBackBuffer();
    EXPECT_EQ(system->Log().Only({"StretchRect"}), (Strings{"StretchRect", "StretchRect"}));
    RenderDevice::Instance().RestoreBackBuffer();
    EXPECT_EQ(RenTexRenderTarget::GetCurrent(), nullptr);
    auto* chain = static_cast<RenTargetHandleMipMap*>(Manager().AcquireMipMap(4));
    ASSERT_EQ(chain->SetAsRenderTarget(3), gfx::kOk);
    EXPECT_EQ(RenTexRenderTarget::GetCurrent(), chain->GetLevel(3));
    EXPECT_EQ(chain->SetAsRenderTarget(40), gfx::kOk);  // no such level: nothing
    // The refused level reports success, so only the unchanged current target shows that nothing
    // was switched.
    EXPECT_EQ(RenTexRenderTarget::GetCurrent(), chain->GetLevel(3));
}

TEST_F(RenderTargetsTest, RunTimeTargetsFollowResetsAtTheNewSize) {
    // The smaller mode is listed first so that the change below can pick it; Start still comes up
    // at 1024x768.
    system->Config().adapters[0].modes = {{800, 600, 60, gfx::kFmtX8R8G8B8}, {1024, 768, 60, gfx::kFmtX8R8G8B8}};
    Start();
    // This handle has its own target outside the pools. It therefore stays usable over a device
    // change, while the target behind it is remade at the new size: 1024 / 4 = 256 before, 800 / 4
    // = 200 after.
    RenTargetHandleRunTime quarter(10, 4);
    ASSERT_NE(quarter.GetTarget(), nullptr);
    EXPECT_EQ(quarter.GetTarget()->GetWidth(), 256u);
    ASSERT_TRUE(RenderDevice::Instance().ChangeDevice(-1, 0, nullptr));
    EXPECT_NE(quarter.GetTarget()->GetSurface(), nullptr);
    EXPECT_EQ(quarter.GetTarget()->GetWidth(), 200u);
    quarter.Release();  // not pooled: nothing
    // Kind 14 needs an explicit width and height, and this constructor takes neither, so no target
    // is made.
    RenTargetHandleRunTime none(14, 4);
    EXPECT_EQ(none.GetTarget(), nullptr);
}

}  // namespace
