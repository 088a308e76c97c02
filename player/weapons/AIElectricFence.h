// The electric fence: two posts and the gap between them.
//
// AIElectricFencePost: a model that scripts switch on and off (AISwitchOnOffable) and that damage
// switches off once its health falls below zero. Each switch in play runs the post's "Default"
// animation forwards (on) or backwards (off) over the animation's length, always from the full
// pose of the other state, and starts or stops the post's hum. A post model without that
// animation has no switch length: the post is not posed and switches at once.
//
// AIElectricFence: while both posts are on and it is active, it tests the gap at a fixed rate
// ("TestDelay"): a segment from one post to the other at a random height, which strikes the first
// object carrying COLTYPE_EFENCE in its way (never a post) with electricity, shows the arc effect
// on it and cracks. A post missing, dead or switched off deactivates the fence; only an
// activation from outside starts it again, from that moment on.
//
// The fence keeps its posts and its arc effect as plain pointers: each is checked alive and of
// its class whenever it is used, so a post or effect a script deletes counts as none. Their
// numbers come from the tuning script "TDS_ElectricFence", read each time they are needed; the
// sounds from the current fence effect resource when they are built.
#pragma once

#include <array>
#include <cstdint>

#include "ai/AISwitchOnOffable.h"
#include "game/objects/Processable.h"
#include "models/ModelDetailDynamic.h"
#include "particles/systems/ParticleSystemElectricFence.h"
#include "player/weapons/ProjectileSound.h"
#include "resources/ResourcePtr.h"
#include "world/WorldObject.h"

class PQVariableSet;
class ResourceObjectAnimation;
class ResourceObjectAnimationSet;
class ResourceSound;

class AIElectricFencePost : public ModelDetailDynamic, public AISwitchOnOffable {
    PQ_DECLARE_CLASS(AIElectricFencePost)
public:
    static constexpr const char* kDefaultModel = "AIModel_ElectricFencePost";
    static constexpr const char* kDefaultSet = "Default";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIElectricFencePost";
    // The hum: at once, exclusive, looping.
    static constexpr uint32_t kHumFlags = 0x109;
    // The tuning values: the strengths against damage types 0 to 8 ("PostDamageStrength").
    static constexpr int kFirstStrength = 1016;
    static constexpr int kStrengthCount = 9;

    // On, at rest, health 1, on the model "AIModel_ElectricFencePost" when it exists, with the
    // hum of the current fence effect resource. The first post alive looks up the switch.
    AIElectricFencePost();
    ~AIElectricFencePost() override;

    // After ModelDetailDynamic's: "On", "Health", "Vulnerability", then the quick-save group
    // ("GetIsActive", "m_AnimTime_0_", "m_AnimTime_1_"), locked except while a quick save is
    // written.
    void DeclareVariables() override;
    // "On" runs the state hook: in play the post switches; while a level loads it only takes
    // the pose of its state.
    void ReadVariables() override;
    void WriteVariables() override;

    // The model's bounds, then the pose of the switch at the game time.
    void UpdateBounds() override;
    // The model's damage effects, then health lost to every damage type the post is not immune
    // to; below zero it switches off.
    void ApplyDamage(DamageInfo& damage) override;
    void SetPosition(const Vec3& position) override;
    // The switch under way, posed until it ends.
    void Process() override;

    // The state hook: in play, the switch motion and the hum.
    void OnSwitchedChanged() override;

    float GetHealth() const { return m_Health; }
    void SetHealth(float health) { m_Health = health; }
    float GetVulnerability() const { return m_Vulnerability; }
    void SetVulnerability(float vulnerability) { m_Vulnerability = vulnerability; }
    // The game times of the switch's off pose (0) and on pose (1).
    double GetAnimTime(int entry) const { return m_AnimTime[size_t(entry & 1)]; }
    // Where the switch stands: 0 the off pose, 1 the on pose.
    float GetSwitchFactor() const { return m_SwitchFactor; }
    const ProjectileSound& GetHum() const { return m_Hum; }

    // The switch's length: the first animation of the post model's "Default" set (0 without).
    static float GetSwitchLength();
    static int32_t GetPostCount() { return s_PostCount; }

private:
    void MakeSoundPlayable();

    float m_Health = 1.0f;
    float m_Vulnerability = 1.0f;
    std::array<double, 2> m_AnimTime{-2.0, -1.0};
    float m_SwitchFactor = 1.0f;
    ResourcePtr<ResourceSound> m_Sound;
    ProjectileSound m_Hum;
    PQVariableSet* m_QuickSave = nullptr;

    static int32_t s_PostCount;
    // Looked up by the first post, forgotten with the last; checked alive before use.
    static ResourceObjectAnimationSet* s_pDefaultAnimationSet;
    static ResourceObjectAnimation* s_pDefaultAnimation;
};

class AIElectricFence : public WorldObject, public Processable, public ElectricFencePosts {
    PQ_DECLARE_CLASS(AIElectricFence)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIElectricFence";
    // The tuning values ("FenceParameters").
    static constexpr int kElectricityForce = 1025;
    static constexpr int kHeightBottom = 1026;
    static constexpr int kHeightTop = 1027;
    static constexpr int kTestDelay = 1028;
    // A frame runs at most this many tests; a fence further behind skips to now.
    static constexpr int kMaxTestsPerFrame = 100;
    // The crack: now, exclusive.
    static constexpr uint32_t kCrackFlags = 9;

    // No posts, active, the first test due now, with the crack of the current fence effect
    // resource.
    AIElectricFence();
    // The arc effect and the posts are not the fence's: they stay.
    ~AIElectricFence() override;

    // After WorldObject's: "Post0", "Post1", "Active", then the quick-save group ("m_CheckTime",
    // "m_LastT", "m_pElectricFence"), locked except while a quick save is written.
    void DeclareVariables() override;
    // A post reference is taken only when it names a post (none otherwise); so is the saved
    // arc effect.
    void ReadVariables() override;
    void WriteVariables() override;

    // The box spanning the two posts (the unit box at the origin without both).
    void UpdateBounds() override;
    // The centre of its box; posts place the fence, so setting it does nothing.
    Vec3 GetPosition() const override;
    void SetPosition(const Vec3&) override {}

    // An activation brings the next test to now.
    void OnProcessActiveChanged(bool active) override;
    // The tests due, or deactivation when a post is missing or off.
    void Process() override;

    // One test of the gap; what it struck (none when nothing, or a post).
    WorldObject* RunTest();

    void SetPosts(AIElectricFencePost* post0, AIElectricFencePost* post1);
    // The posts while they live; none otherwise.
    AIElectricFencePost* GetPost(int post) const;
    // The arc effect while it lives; none before the first strike.
    ParticleSystemElectricFence* GetArcEffect() const;
    double GetCheckTime() const { return m_CheckTime; }
    const ProjectileSound& GetCrack() const { return m_Crack; }

    // ---- ElectricFencePosts
    bool GetPostOrigin(int post, Vec3& out) const override;
    float GetPostHeight() const override;

private:
    void MakeSoundPlayable();

    AIElectricFencePost* m_pPost0 = nullptr;  // checked alive before use
    AIElectricFencePost* m_pPost1 = nullptr;
    double m_CheckTime = 0.0;
    float m_LastT = -999.0f;
    ParticleSystemElectricFence* m_pElectricFence = nullptr;  // checked alive before use
    ResourcePtr<ResourceSound> m_Sound;
    ProjectileSound m_Crack;
    PQVariableSet* m_QuickSave = nullptr;
};
