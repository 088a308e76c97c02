// The sound actions: a sound played once at an object or one component of its model and handed
// to the attached-sound manager, or played unplaced (no source, a source deleted since reading, a
// sound that is not positional); the play's flags and priority; a fresh playable at each reading,
// the old one detached first; references of the wrong class; the ambient lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/AttachedSoundManager.h"
#include "ai/actions/AIActionsSound.h"
#include "audio/AmbientSoundObject.h"
#include "audio/AudioPlayableManager.h"
#include "core/PQVariableList.h"
#include "platform/math/Math.h"
#include "tests/audio/SilentPlayable.h"
#include "tests/audio/SoundFiles.h"
#include "tests/models/ModelsSupport.h"

namespace {

using namespace models_test;

// A sound whose playables play nothing and have no 3-D side.
class FlatSound : public ResourceSound {
    PQ_DECLARE_CLASS(FlatSound)
public:
    AudioPlayable* CreatePlayable() override { return Keep(new SilentPlayable(2, 2)); }
};

class SoundActionTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        AudioPlayableManager::DestroyInstance();
        AttachedSoundManager::Destroy();
        QuietSound::Deaths() = 0;
        bell = Named<QuietSound>("Snd_Bell");
        drone = Named<FlatSound>("Snd_Drone");
        // A crane of three components: box k (a unit box about the origin) hangs from instance
        // matrix k, which stands at (0, 0, 10 k); the crane itself at the origin.
        ResourceObjectModel* resource = MakeModel(
            "Model_Crane", new BoxModel({Bounds({-1, -1, -1}, {1, 1, 1}), Bounds({-1, -1, -1}, {1, 1, 1}),
                                         Bounds({-1, -1, -1}, {1, 1, 1})},
                                        {MatrixIdentity(), MatrixIdentity()}));
        crane = Named<WorldObjectModel>("Crane_Wharf");
        crane->SetModel(resource);
        crane->GetRenderInstance()->SetModel(resource->GetRenderModel());
        crane->UpdateContext();
        std::vector<Matrix44>& matrices = crane->GetRenderInstance()->GetMatrices();
        ASSERT_EQ(matrices.size(), 3u);
        for (size_t k = 0; k < matrices.size(); ++k) matrices[k] = MatrixTranslation(0, 0, 10.0f * float(k));
    }
    void TearDown() override {
        actions.clear();
        AttachedSoundManager::Destroy();
        ModelsTest::TearDown();
        AudioPlayableManager::DestroyInstance();
    }

    template <class T>
    static T* Named(const std::string& name) {
        auto* object = new T;
        object->SetName(name);
        return object;
    }
    AIA_PlaySound& PlaySound(const sound_test::Properties& properties) {
        actions.emplace_back(sound_test::MakeResource<AIA_PlaySound>("Play_" + std::to_string(actions.size()), properties));
        return static_cast<AIA_PlaySound&>(*actions.back());
    }
    static const AudioPlayableManager::PlayRecord* LastPlay() {
        const auto& log = AudioPlayableManager::Instance().GetPlayLog();
        return log.empty() ? nullptr : &log.back();
    }
    static const AttachedSoundManager::Record* Attached(AIA_PlaySound& action) {
        return AttachedSoundManager::Instance().Find(action.GetPlayable3D());
    }
    static void ExpectAt(const AudioPlayable3DExtended* sound, const Vec3& want) {
        ASSERT_NE(sound, nullptr);
        EXPECT_NEAR(sound->GetPosition().x, want.x, 1e-5f);
        EXPECT_NEAR(sound->GetPosition().y, want.y, 1e-5f);
        EXPECT_NEAR(sound->GetPosition().z, want.z, 1e-5f);
    }

    QuietSound* bell = nullptr;
    FlatSound* drone = nullptr;
    WorldObjectModel* crane = nullptr;
    std::vector<std::unique_ptr<AIAction>> actions;
};

TEST_F(SoundActionTest, APositionalSoundIsPlacedAtItsSourceOrComponentAndFollowsIt) {
    struct Case {
        const char* bone;
        Vec3 first;   // placed by the action
        Vec3 follow;  // after the manager's next update
        int32_t recorded;
    };
    // The crane stands at (0, 3, 0), apart from its components 1 and 2 at z 10 and 20; its
    // component 0 is the whole model's box under the world matrix: the crane's own position.
    const Case cases[] = {
        {"0", {0, 3, 0}, {0, 3, 0}, 0},     // the source itself, never a component
        {"1", {0, 0, 10}, {0, 0, 10}, 1},   // that component
        {"7", {0, 3, 0}, {0, 0, 20}, 7},    // past the last: component 0 at first, then the last
        {"-3", {0, 3, 0}, {0, 3, 0}, -3},   // negative: component 0 throughout
    };
    crane->GetMatrix() = MatrixTranslation(0, 3, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        AIA_PlaySound& action = PlaySound({{"Target", "Snd_Bell"}, {"Source", "Crane_Wharf"}, {"SoundBone", c.bone}});
        EXPECT_EQ(action.GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
        action.Run(nullptr);
        ExpectAt(action.GetPlayable3D(), c.first);
        ASSERT_NE(Attached(action), nullptr);
        EXPECT_EQ(Attached(action)->component, c.recorded);
        ASSERT_NE(LastPlay(), nullptr);
        EXPECT_EQ(LastPlay()->playable, action.GetPlayable());
        EXPECT_EQ(LastPlay()->flags, 9u);
        EXPECT_EQ(LastPlay()->priority, 0);
        AttachedSoundManager::Instance().Update();
        ExpectAt(action.GetPlayable3D(), c.follow);
    }
}

TEST_F(SoundActionTest, WithoutALiveSourceOrA3DSideTheSoundPlaysUnplacedAndUnattached) {
    auto* buoy = Named<WorldObjectModel>("Buoy_Outer");
    buoy->GetMatrix() = MatrixTranslation(5, 5, 5);
    buoy->UpdateContext();
    AIA_PlaySound& gone = PlaySound({{"Target", "Snd_Bell"}, {"Source", "Buoy_Outer"}});
    delete buoy;
    AIA_PlaySound& none = PlaySound({{"Target", "Snd_Bell"}});
    AIA_PlaySound& flat = PlaySound({{"Target", "Snd_Drone"}, {"Source", "Crane_Wharf"}, {"SoundBone", "2"}});
    EXPECT_EQ(none.GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    EXPECT_EQ(flat.GetPlayable3D(), nullptr);
    for (AIA_PlaySound* action : {&gone, &none, &flat}) {
        action->Run(nullptr);
        ASSERT_NE(LastPlay(), nullptr);
        EXPECT_EQ(LastPlay()->playable, action->GetPlayable());
        if (action->GetPlayable3D()) ExpectAt(action->GetPlayable3D(), {0, 0, 0});
    }
    EXPECT_EQ(AttachedSoundManager::Instance().GetCount(), 0u);
}

TEST_F(SoundActionTest, EachReadingGivesAFreshPlayableAndDetachesTheOldOne) {
    AIA_PlaySound& action = PlaySound({{"Target", "Snd_Bell"}, {"Source", "Crane_Wharf"}});
    AudioPlayable* first = action.GetPlayable();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(AudioPlayableManager::Instance().IsSounding(first));
    action.Run(nullptr);
    EXPECT_EQ(AttachedSoundManager::Instance().GetCount(), 1u);
    // Read again while its sound plays: the old playable leaves the manager and is deleted.
    action.ReadVariables();
    EXPECT_EQ(QuietSound::Deaths(), 1);
    EXPECT_EQ(AttachedSoundManager::Instance().GetCount(), 0u);
    ASSERT_NE(action.GetPlayable(), nullptr);
    EXPECT_FALSE(AudioPlayableManager::Instance().IsSounding(action.GetPlayable()));
    AttachedSoundManager::Instance().Update();
    // Run again, then destroyed while attached: the same.
    action.Run(nullptr);
    EXPECT_EQ(AttachedSoundManager::Instance().GetCount(), 1u);
    actions.clear();
    EXPECT_EQ(QuietSound::Deaths(), 2);
    EXPECT_EQ(AttachedSoundManager::Instance().GetCount(), 0u);
    AttachedSoundManager::Instance().Update();
}

TEST_F(SoundActionTest, ReferencesOfTheWrongClassMakeTheRunANoOp) {
    const size_t before = AudioPlayableManager::Instance().GetPlayLog().size();
    AIA_PlaySound& wrongSound = PlaySound({{"Target", "Crane_Wharf"}, {"Source", "Crane_Wharf"}});
    AIA_PlaySound& wrongSource = PlaySound({{"Target", "Snd_Bell"}, {"Source", "Snd_Drone"}});
    EXPECT_EQ(wrongSound.GetPlayable(), nullptr);
    wrongSound.Run(nullptr);
    wrongSource.Run(nullptr);
    EXPECT_EQ(AudioPlayableManager::Instance().GetPlayLog().size(), before);
    EXPECT_EQ(AttachedSoundManager::Instance().GetCount(), 0u);
}

TEST_F(SoundActionTest, AmbientListsStartAndStopTheLiveEmittersOnly) {
    auto emitter = [&](const std::string& name) {
        auto* object = Named<AmbientSoundObject>(name);
        object->SetSound(bell);
        return object;
    };
    AmbientSoundObject* surf = emitter("Amb_Surf");
    AmbientSoundObject* gulls = emitter("Amb_Gulls");
    AmbientSoundObject* rigging = emitter("Amb_Rigging");
    auto* start = Named<AIA_AmbientSoundObject_Start>("Amb_Start");
    auto* stop = Named<AIA_AmbientSoundObject_Stop>("Amb_Stop");
    actions.emplace_back(start);
    actions.emplace_back(stop);
    for (AIAction* action : {static_cast<AIAction*>(start), static_cast<AIAction*>(stop)}) {
        sound_test::SetList(*action, "Ambient Effects", {"Amb_Surf", "Amb_Gulls", "Crane_Wharf", "Amb_Rigging"});
        action->ReadVariables();
    }
    EXPECT_EQ(start->GetEmitters().size(), 4u);
    delete gulls;
    start->Run(nullptr);
    EXPECT_TRUE(surf->IsSoundActive());
    EXPECT_TRUE(rigging->IsSoundActive());
    stop->Run(nullptr);
    EXPECT_FALSE(surf->IsSoundActive());
    EXPECT_FALSE(rigging->IsSoundActive());
    delete surf;
    delete rigging;
}

}  // namespace
