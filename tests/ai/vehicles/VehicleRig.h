// The flying vehicles' test rig: a world of collision cells, the session's clock and object
// list, waypoint routes, sounds whose playables start playing when they are played, a listener
// to pass, and ground of a material that raises (or does not raise) a dust ring.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/AIManager.h"
#include "ai/AIWaypoint.h"
#include "ai/vehicles/AIFlyingVehicle.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/materials/ResourceMaterial.h"
#include "particles/effects/ResourceObjectSFXFlyingVehicle.h"
#include "particles/resources/ResourceParticleDustRing.h"
#include "tests/audio/SilentPlayable.h"
#include "tests/models/ModelsSupport.h"
#include "tests/support/CollisionTerrain.h"
#include "world/CollisionCellStore.h"

namespace vehicle_rig {

using namespace models_test;

// Silent until played; counts its plays.
class RigPlayable : public SilentPlayable3D {
public:
    RigPlayable() : SilentPlayable3D(0, 0) {}
    bool Play(uint32_t) override {
        status = 1;
        ++plays;
        return true;
    }
    bool Stop() override {
        status = 0;
        return true;
    }
    int plays = 0;
};

class RigSound : public ResourceSound {
    PQ_DECLARE_CLASS(RigSound)
public:
    AudioPlayable* CreatePlayable() override { return Keep(new RigPlayable); }
};

class RigListener : public AudioListener {
public:
    void SetPosition(const Vec3& position) override { m_Position = position; }
    void SetVelocity(const Vec3&) override {}
    void SetOrientation(const Vec3&, const Vec3&) override {}
    void SetDistanceFactor(float) override {}
    void SetDopplerFactor(float) override {}
    void SetRolloffFactor(float) override {}
    const Vec3& GetPosition() const override { return m_Position; }
    const Vec3& GetVelocity() const override { return m_Zero; }
    void GetOrientation(Vec3& front, Vec3& top) const override {
        front = {0, 0, 1};
        top = {0, 1, 0};
    }
    float GetDistanceFactor() const override { return 1.0f; }
    float GetDopplerFactor() const override { return 1.0f; }
    float GetRolloffFactor() const override { return 1.0f; }
    void Commit() override {}

private:
    Vec3 m_Position{0, 0, 0};
    Vec3 m_Zero{0, 0, 0};
};

class VehicleRigTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        m_Store = std::make_unique<CollisionCellStore>();
        CollisionCellStore::SetCurrent(m_Store.get());
        AudioPlayableManager::DestroyInstance();
        m_Clock.Reset(20.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        AIManager::SetCurrent(&m_Manager);
        AudioManager::Instance().SetListener(&m_Listener);
    }
    void TearDown() override {
        if (AudioManager* audio = AudioManager::FindInstance()) audio->SetListener(nullptr);
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        m_Root->DeleteAllObjects();
        for (ResourceSound* sound : m_Sounds)
            if (ObjectRegistry::Instance().FindLive(sound)) delete sound;
        GameObjectList::SetCurrent(nullptr);
        AIManager::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        ModelsTest::TearDown();
        AudioPlayableManager::DestroyInstance();
        CollisionCellStore::SetCurrent(nullptr);
        m_Store.reset();
    }

    static constexpr double kStep = GameTime::kFixedStep;
    double Now() const { return GameTime::GetSessionGameTime(); }

    // A chain of waypoints through the points, the first returned.
    std::vector<AIWaypoint*> Route(const std::vector<Vec3>& points) {
        std::vector<AIWaypoint*> route;
        for (const Vec3& at : points) {
            auto* waypoint = new AIWaypoint;
            waypoint->SetPosition(at);
            if (!route.empty()) route.back()->SetNextWaypoint(waypoint);
            route.push_back(waypoint);
        }
        return route;
    }
    // The craft at the point facing +z, its next waypoint given, in the mode, started as the
    // level start starts it.
    template <class Vehicle = AIFlyingVehicle>
    Vehicle* Craft(const Vec3& at, AIWaypoint* next, eAIMode mode = AIMODE_MOVING) {
        auto* craft = new Vehicle;
        Place(*craft, at, next, mode);
        return craft;
    }
    static void Place(AIFlyingVehicle& craft, const Vec3& at, AIWaypoint* next, eAIMode mode) {
        craft.SetMatrix(MatrixTranslation(at.x, at.y, at.z));
        craft.SetNextWaypoint(next);
        craft.SetMode(mode);
        craft.SetActive(true);
        craft.BuildCollidables();
        craft.StartInPlay();
    }
    // One frame of the clock and of the craft (while it processes).
    void Frame(AIFlyingVehicle& craft) {
        m_Clock.SetPaused(false);
        m_Clock.Advance();
        EventQueue::Instance().ProcessUntil(Now());
        if (craft.IsActive()) craft.Process();
    }
    // Frames until the mode changes to the one asked or the time runs out; whether it did.
    bool RunUntilMode(AIFlyingVehicle& craft, eAIFlyingVehicleSpecialMode mode, double seconds = 60.0) {
        const double end = Now() + seconds;
        while (Now() < end) {
            Frame(craft);
            if (craft.GetSpecialMode() == mode) return true;
        }
        return false;
    }
    ResourceSound* Sound(const std::string& name) {
        auto* sound = new RigSound;
        sound->SetName(name);
        m_Sounds.push_back(sound);
        return sound;
    }
    // An effect set of the kind with every sound.
    template <class Set>
    Set* Sounds(const std::string& name) {
        const std::string body = "\tSoundGlobal_Engine: { \"" + Sound(name + "_Engine")->GetName() + "\" }\n" +
                                 "\tSoundGlobal_Ascend: { \"" + Sound(name + "_Ascend")->GetName() + "\" }\n" +
                                 "\tSoundGlobal_Descend: { \"" + Sound(name + "_Descend")->GetName() + "\" }\n" +
                                 "\tSoundGlobal_Hover: { \"" + Sound(name + "_Hover")->GetName() + "\" }\n" +
                                 "\tSoundGlobal_FlyBy: { \"" + Sound(name + "_FlyBy")->GetName() + "\" }\n";
        Load(ScriptObject(Set::StaticClassName(), name, body));
        return Find<Set>(name);
    }
    // Level ground at height y over x and z in [-200, 200]; its material raises a dust ring.
    ModelTerrain* Ground(float y, bool dust = true) {
        const std::string name = dust ? "Dusty" : "Bare";
        if (dust && !Find<Abstract>("Rig_Ring")) (new ResourceParticleDustRing)->SetName("Rig_Ring");
        if (!Find<ResourceMaterial>("ResourceMaterial_" + name))
            Load(ScriptObject("ResourceMaterial", "Rig_Material_" + name,
                              "\tMaterialName: { \"" + name + "\" }\n\tDustRingParticleResource: { \"" +
                                  (dust ? "Rig_Ring" : "") + "\" }\n"));
        return MakeCollisionTerrain({{-200, y, -200}, {-200, y, 200}, {200, y, -200}, {200, y, 200}},
                                    {0, 1, 2, 2, 1, 3}, Find<ResourceMaterial>("ResourceMaterial_" + name));
    }

    std::unique_ptr<CollisionCellStore> m_Store;
    GameTime m_Clock{true};
    GameObjectList m_Objects;
    AIManager m_Manager;
    RigListener m_Listener;
    std::vector<ResourceSound*> m_Sounds;
};

}  // namespace vehicle_rig
