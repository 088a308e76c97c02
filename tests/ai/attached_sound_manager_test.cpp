// The attached-sound manager: sounds follow their objects and model components while they play;
// a stopped sound or a deleted object loses its record (a deleted object also ends the frame's
// walk); one record per sound; component indexes out of range; sounds deleted while attached;
// Destroy.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ai/AttachedSoundManager.h"
#include "platform/math/Math.h"
#include "tests/models/ModelsSupport.h"

namespace {

using namespace models_test;

class AttachedSoundTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        AttachedSoundManager::Destroy();
    }
    void TearDown() override {
        AttachedSoundManager::Destroy();
        sounds.clear();
        ModelsTest::TearDown();
    }

    static AttachedSoundManager& Manager() { return AttachedSoundManager::Instance(); }

    // n playing sounds, in the manager's order (by address).
    std::vector<QuietPlayable*> Sounds(size_t n) {
        for (size_t i = 0; i < n; ++i) sounds.push_back(std::make_unique<QuietPlayable>(deaths));
        std::vector<QuietPlayable*> out;
        for (auto& sound : sounds) out.push_back(sound.get());
        std::sort(out.begin(), out.end(), [](QuietPlayable* a, QuietPlayable* b) {
            return static_cast<AudioPlayable3DExtended*>(a) < static_cast<AudioPlayable3DExtended*>(b);
        });
        return out;
    }
    static WorldObjectModel* At(const Vec3& position) {
        auto* object = new WorldObjectModel;
        object->GetMatrix() = MatrixTranslation(position.x, position.y, position.z);
        object->UpdateContext();
        return object;
    }
    // A model at the origin whose boxes 1.. are unit boxes centred on their matrices' origins;
    // its instance's matrix k stands at (0, 0, 10 k).
    WorldObjectModel* Jointed(size_t boxes) {
        std::vector<RenBounds> bounds;
        std::vector<Matrix44> parts;
        for (size_t k = 0; k < boxes; ++k) {
            bounds.push_back(Bounds({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
            if (k > 0) parts.push_back(MatrixIdentity());
        }
        ResourceObjectModel* resource = MakeModel("Model_Crane" + std::to_string(++models), new BoxModel(bounds, parts));
        WorldObjectModel* model = At({0, 0, 0});
        model->SetModel(resource);
        model->GetRenderInstance()->SetModel(resource->GetRenderModel());
        std::vector<Matrix44>& matrices = model->GetRenderInstance()->GetMatrices();
        for (size_t k = 0; k < matrices.size(); ++k) matrices[k] = MatrixTranslation(0, 0, 10.0f * float(k));
        return model;
    }

    int deaths = 0;
    int models = 0;
    std::vector<std::unique_ptr<QuietPlayable>> sounds;
};

void ExpectAt(const AudioPlayable3DExtended& sound, const Vec3& want) {
    EXPECT_NEAR(sound.GetPosition().x, want.x, 1e-5f);
    EXPECT_NEAR(sound.GetPosition().y, want.y, 1e-5f);
    EXPECT_NEAR(sound.GetPosition().z, want.z, 1e-5f);
}

TEST_F(AttachedSoundTest, SoundsFollowTheirSourcesWhilePlaying) {
    std::vector<QuietPlayable*> s = Sounds(2);
    WorldObjectModel* cart = At({1, 2, 3});
    Manager().Attach(s[0], cart, 0);
    Manager().Attach(s[1], cart, 0);
    cart->SetPosition({4, 5, 6});
    Manager().Update();
    ExpectAt(*s[0], {4, 5, 6});
    ExpectAt(*s[1], {4, 5, 6});

    // The first finishes: its record goes, the walk goes on, and it is not moved again.
    s[0]->status = 0;
    cart->SetPosition({7, 8, 9});
    Manager().Update();
    EXPECT_EQ(Manager().Find(s[0]), nullptr);
    ExpectAt(*s[0], {4, 5, 6});
    ExpectAt(*s[1], {7, 8, 9});
    EXPECT_EQ(Manager().GetCount(), 1u);
}

TEST_F(AttachedSoundTest, ADeletedSourceLosesItsRecordAndTheRestWaitAFrame) {
    std::vector<QuietPlayable*> s = Sounds(3);
    WorldObjectModel* first = At({1, 0, 0});
    WorldObjectModel* doomed = At({2, 0, 0});
    WorldObjectModel* last = At({3, 0, 0});
    Manager().Attach(s[0], first, 0);
    Manager().Attach(s[1], doomed, 0);
    Manager().Attach(s[2], last, 0);
    delete doomed;
    Manager().Update();
    EXPECT_EQ(Manager().Find(s[1]), nullptr);
    ExpectAt(*s[0], {1, 0, 0});
    ExpectAt(*s[2], {0, 0, 0});  // not placed this frame
    Manager().Update();
    ExpectAt(*s[2], {3, 0, 0});
    EXPECT_EQ(Manager().GetCount(), 2u);
}

TEST_F(AttachedSoundTest, ComponentIndexesPlaceTheSound) {
    struct Case {
        size_t boxes;
        int32_t index;
        float z;  // where the sound is after an update
    };
    // Component k stands at z = 10 k; the source itself (component 0 is its own position here)
    // at the origin.
    const Case cases[] = {
        {4, 0, 0.0f},   // the source's own position
        {4, 2, 20.0f},  // that component
        {4, 4, 30.0f},  // beyond: the last component
        {4, 9, 30.0f},
        {4, -3, 0.0f},  // negative: component 0, the whole model under its world matrix
        {0, 2, 0.0f},   // no component boxes: the source
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxes << " boxes, index " << c.index);
        std::vector<QuietPlayable*> s = Sounds(1);
        WorldObjectModel* model = Jointed(c.boxes);
        Manager().Attach(s.back(), model, c.index);
        Manager().Update();
        ExpectAt(*s.back(), {0, 0, c.z});
        EXPECT_EQ(Manager().Find(s.back())->component, c.index);  // kept as given
        Manager().Detach(s.back());
    }
}

TEST_F(AttachedSoundTest, ASoundAttachedTwiceKeepsOneRecord) {
    std::vector<QuietPlayable*> s = Sounds(1);
    WorldObjectModel* model = Jointed(3);
    model->GetMatrix() = MatrixTranslation(0, 4, 0);  // the source, apart from its components
    Manager().Attach(s[0], model, 2);
    Manager().Attach(s[0], model, 0);
    EXPECT_EQ(Manager().GetCount(), 1u);
    Manager().Update();
    ExpectAt(*s[0], {0, 4, 0});
}

TEST_F(AttachedSoundTest, ASoundDeletedWhileAttachedIsNeverTouched) {
    std::vector<QuietPlayable*> s = Sounds(2);
    WorldObjectModel* cart = At({1, 0, 0});
    Manager().Attach(s[0], cart, 0);
    Manager().Attach(s[1], cart, 0);
    // One given back by its owner (who detaches it first), one deleted under the manager.
    Manager().Detach(s[0]);
    sounds.erase(std::find_if(sounds.begin(), sounds.end(), [&](auto& p) { return p.get() == s[0]; }));
    sounds.erase(std::find_if(sounds.begin(), sounds.end(), [&](auto& p) { return p.get() == s[1]; }));
    EXPECT_EQ(deaths, 2);
    Manager().Update();
    EXPECT_EQ(Manager().GetCount(), 0u);
}

TEST_F(AttachedSoundTest, DestroyLeavesANewEmptyManager) {
    std::vector<QuietPlayable*> s = Sounds(1);
    Manager().Attach(s[0], At({0, 0, 0}), 0);
    Manager().Attach(nullptr, At({0, 0, 0}), 0);
    Manager().Attach(s[0], nullptr, 0);
    EXPECT_EQ(Manager().GetCount(), 1u);
    AttachedSoundManager::Destroy();
    EXPECT_EQ(AttachedSoundManager::FindInstance(), nullptr);
    EXPECT_EQ(Manager().GetCount(), 0u);
}

}  // namespace
