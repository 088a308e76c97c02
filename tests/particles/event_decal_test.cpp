// The timed decal: placed when the game time comes, where the zone leaves room; none while the
// effects adapt to a frame rate of 30 or less; a dead decal places nothing; a quick save keeps
// its decal, place and size.
#include <gtest/gtest.h>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/EventDecal.h"
#include "render/effects/ResourceDecal.h"
#include "resources/ResourceManager.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectDecal.h"

namespace {

// The lambda that SetUp installs reads this on each call, so a test can switch the quality between
// two events by assigning it; SetUp puts it back to 2 for the next test.
int g_Quality = 2;

// Gives each test a fresh root context for decals to land in and one decal resource; the event
// queue and the object registry are singletons, so whatever a test leaves in them has to be undone
// in TearDown.
class EventDecalTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Root = new WorldObjectContext;
        // The box spans 200 units on each axis, so the places used below, out to {40, 0, 40}, all
        // lie inside it.
        m_Root->GetWorldBox().Set({-100, -100, -100}, {100, 100, 100});
        WorldObjectContext::SetRoot(m_Root);
        m_Resource = new ResourceDecal;
        g_Quality = 2;
        WorldObjectDecal::SetEffectQualitySource([] { return g_Quality; });
    }
    void TearDown() override {
        // The queue goes first, while the root and the resource that a still queued event refers
        // to exist.
        EventQueue::DestroyInstance();
        WorldObjectDecal::SetEffectQualitySource(nullptr);
        m_Root->DeleteAllObjects();
        delete m_Root;
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
        TuningDataManager::DestroyInstance();
        // The quick save tests end with the registry in a quick save phase, and SetUp does not set
        // one, so without this the phase would carry over into the next test.
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    WorldObjectContext* m_Root = nullptr;
    ResourceDecal* m_Resource = nullptr;
};

TEST_F(EventDecalTest, AdaptiveEffectsPlaceNoDecalAtThirtyFramesASecondOrLess) {
    struct Case {
        int quality;
        unsigned rate;
        bool placed;
    };
    // The limit is inclusive: at quality 3 a rate of 30 is refused and 31 passes, and a rate of 0
    // counts as low. Qualities 2 and 0 ignore the rate, so 10 and 30 both pass there.
    for (const Case& c : {Case{3, 30, false}, Case{3, 0, false}, Case{3, 31, true}, Case{2, 10, true}, Case{0, 30, true}}) {
        // Quality and rate share one number in the trace: quality 3 at rate 31 reads 3031.
        SCOPED_TRACE(c.quality * 1000 + int(c.rate));
        EXPECT_EQ(EventDecal::PlacesDecal(c.quality, c.rate), c.placed);
    }
}

TEST_F(EventDecalTest, ItPlacesItsDecalWhenItsTimeComesAndNothingForADeadOne) {
    auto* event = new EventDecal;
    event->Setup(1.0, m_Resource, {1, 0, 1}, {0, 1, 0}, 0.5f);
    // The event is due at 1.0, so running the queue to 0.5 must leave it waiting and running it to
    // 1.5 must place the decal.
    EventQueue::Instance().ProcessUntil(0.5);
    EXPECT_EQ(m_Root->GetDecalCount(), 0);
    EventQueue::Instance().ProcessUntil(1.5);
    ASSERT_EQ(m_Root->GetDecalCount(), 1);
    const WorldObjectDecal* placed = m_Root->GetDecals().front();
    EXPECT_EQ(placed->GetCentre(), (Vec3{1, 0, 1}));
    EXPECT_EQ(placed->GetSize(), 0.5f);
    EXPECT_FALSE(placed->IsPermanent());

    // Adaptive effects without a measured frame rate above 30: nothing.
    g_Quality = 3;
    (new EventDecal)->Setup(2.0, m_Resource, {20, 0, 20}, {0, 1, 0}, 0.5f);
    // The place is well away from the first decal, so a count still at 1 comes from the quality
    // and not from a lack of room.
    EventQueue::Instance().ProcessUntil(2.5);
    EXPECT_EQ(m_Root->GetDecalCount(), 1);
    // The decal died before the event ran: nothing, and no crash.
    g_Quality = 2;
    // A resource of its own, so that its death leaves m_Resource alone; with the quality back at
    // 2, only the dead resource can keep the count at 1.
    auto* gone = new ResourceDecal;
    (new EventDecal)->Setup(3.0, gone, {40, 0, 40}, {0, 1, 0}, 0.5f);
    delete gone;
    EventQueue::Instance().ProcessUntil(3.5);
    EXPECT_EQ(m_Root->GetDecalCount(), 1);
}

TEST_F(EventDecalTest, ANegativeSizeIsTheDecalsRandomSizeWithoutTouchingTheGamesSequence) {
    m_Resource->m_SizeAverage = 2.0f;
    m_Resource->m_SizeRange = 1.0f;
    // A copy, taken before Setup, so that a draw from the global generator in either Setup or the
    // event's run would show up as a different next number.
    RandomR250Generator before = GlobalRandomR250();
    (new EventDecal)->Setup(1.0, m_Resource, {1, 0, 1}, {0, 1, 0}, -1.0f);
    EventQueue::Instance().ProcessUntil(1.5);
    ASSERT_EQ(m_Root->GetDecalCount(), 1);
    const float size = m_Root->GetDecals().front()->GetSize();
    // The range is the full width around the average: 2 with a range of 1 gives sizes from 1.5 to
    // 2.5.
    EXPECT_GT(size, 1.5f);
    EXPECT_LE(size, 2.5f);
    // The game's generator gives the draw it would have given without the decal.
    EXPECT_EQ(GlobalRandomR250().Next(), before.Next());
}

TEST_F(EventDecalTest, AQuickSaveKeepsTheDecalPlaceAndSize) {
    auto* saved = new EventDecal;
    saved->Setup(7.0, m_Resource, {1, 2, 3}, {0, 0, 1}, -1.0f);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    saved->WriteVariables();
    PQVariableSet* group = saved->GetVariableSet()->FindAs<PQVariableSet>("m_pPQVS_QUICKSAVE");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetLockState(), 2);

    // Made by class name, as a quick save's reader makes it.
    auto* restored = dynamic_cast<EventDecal*>(BuilderRegistry::Instance().CreateByType<EventDecal>());
    ASSERT_NE(restored, nullptr);
    PQVariableSet* into = restored->GetVariableSet()->FindAs<PQVariableSet>("m_pPQVS_QUICKSAVE");
    into->SetLocked(0);
    // The reference is set by hand and not taken from the saved group, so only the place,
    // direction and size below make the full trip from one event to the other.
    into->FindAs<PQVariableAbstractRef>("m_pResource")->Set(m_Resource, true);
    into->FindAs<PQVariableSetVector3>("m_Pos")->SetValue(group->FindAs<PQVariableSetVector3>("m_Pos")->GetValue());
    into->FindAs<PQVariableSetVector3>("m_Dir")->SetValue(group->FindAs<PQVariableSetVector3>("m_Dir")->GetValue());
    into->FindAs<PQVariableFloat>("m_Size")->SetValue(group->FindAs<PQVariableFloat>("m_Size")->Get());
    // Outside a quick save's reading the members are not taken.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    restored->ReadVariables();
    EXPECT_EQ(restored->m_pResource, nullptr);
    // Nothing but the phase changes between the two reads, so the phase alone decides whether the
    // members are taken.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    restored->ReadVariables();
    EXPECT_EQ(restored->m_pResource, m_Resource);
    EXPECT_EQ(restored->m_Pos, (Vec3{1, 2, 3}));
    EXPECT_EQ(restored->m_Dir, (Vec3{0, 0, 1}));
    // The negative size comes back as it was given: saving does not replace it with a drawn size.
    EXPECT_EQ(restored->m_Size, -1.0f);
    delete restored;
    delete saved;
}

TEST_F(EventDecalTest, ASavedDecalOfAnotherClassIsRefused) {
    auto* other = new EventDecal;  // any live object that is not a decal
    auto* restored = new EventDecal;
    PQVariableSet* into = restored->GetVariableSet()->FindAs<PQVariableSet>("m_pPQVS_QUICKSAVE");
    ASSERT_NE(into, nullptr);
    into->SetLocked(0);
    into->FindAs<PQVariableAbstractRef>("m_pResource")->Set(other, true);
    // Needed for the check to mean anything: in the running phase the member would stay null
    // whatever the class of the object.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    restored->ReadVariables();
    EXPECT_EQ(restored->m_pResource, nullptr);
    delete restored;
    delete other;
}

}  // namespace
