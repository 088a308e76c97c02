// ParticleSystemElectricFence: the electricity of an electric fence. The fence makes it at its
// centre the first time it strikes something, for its pair of posts, and hands every later strike
// to Zap. Everything it draws is line particles: three glowing lines up each post, and during a
// strike jagged arcs from the posts toward the middle of the fence whose far ends leap onto the
// victim's body and flicker there. A strike burns for the resource's "ArcLife" seconds, fades
// for half a second (the post lines and the fence light with it), and only then may the next
// strike start; while a strike runs, Zap answers false, so the fence plays no new crack. The
// effect works and draws only during a strike.
//
// The effect reaches the posts only through ElectricFencePosts, which the fence implements: it
// copies their places when it is built and when it strikes and keeps no pointer to them. The
// victim is checked alive before every use; one that goes away leaves the arcs where they last
// were until they fade.
//
// With dynamic lights on it owns a point light between the post tops whose range widens from
// "LightRangePost" to "LightRangeEffect" at a strike and narrows back over the fade.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/resources/ResourceParticleElectricFence.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class AIEntity;
class WorldObject;
class WorldObjectLight;

// What the effect needs of the fence's two posts: where they stand.
class ElectricFencePosts {
public:
    virtual ~ElectricFencePosts() = default;
    // The origin of post 0 or 1 in the world; false when that post is missing.
    virtual bool GetPostOrigin(int post, Vec3& out) const = 0;
    // The height of post 0's world box (0 without a post).
    virtual float GetPostHeight() const = 0;
};

class ParticleSystemElectricFence : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemElectricFence)
public:
    static constexpr const char* kResourceName = "ElectricFence_Resource";
    // The fade after a strike's arcs have burnt out.
    static constexpr float kFadeTime = 0.5f;
    // The anchors: post 0 low and high, post 1 low and high.
    static constexpr int kAnchorCount = 4;
    // A strike moves the high anchors down to this share of post 0's height.
    static constexpr float kStrikeHeightShare = 0.5556f;
    // The most sections an arc is cut into, and the most bursts and sparks of a strike.
    static constexpr int kMaxSections = 16;
    static constexpr int kMaxRepeats = 16;
    // Arc sections longer than this collapse onto their start.
    static constexpr float kMaxSectionLength = 40.0f;
    // The light as it is made: resting range, colours.
    static constexpr float kLightRange = 15.0f;

    // The builder's: no posts, so it never strikes.
    ParticleSystemElectricFence();
    // Made by a fence at its position for its posts: built from them at once.
    ParticleSystemElectricFence(const Vec3& position, const ElectricFencePosts& posts);
    // Deletes its light while the game runs.
    ~ParticleSystemElectricFence() override;

    // It has no properties of its own, not even a game object's.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}

    // The post lines, the anchors and the light from the posts' places; only once.
    void BuildFromPosts(const ElectricFencePosts& posts);
    // A strike of the posts on the object hit: true when it started one (the object is an AI
    // entity with a point to aim at, and no strike is under way).
    bool Zap(const ElectricFencePosts& posts, WorldObject* hit);

    // The strike's arcs follow the victim, burn, fade and end; an idle effect only keeps time.
    void Process() override;

    // Post lines, then the arcs of anchors 0 to 3, while striking.
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // The start of the latest arc section; set by the fence when it moves outside play.
    const Vec3& GetCentre() const { return m_Current; }
    void SetPosition(const Vec3& position) override { m_Current = position; }

    bool IsStriking() const { return m_Striking; }
    bool IsBuilt() const { return m_Built; }
    // 2 while arcs burn, 1 while they fade, 0 once they are erased.
    int GetPhase() const { return m_Phase; }
    // The victim while it lives; none otherwise.
    AIEntity* GetVictim() const;
    const Vec3& GetAnchor(int anchor) const { return m_Anchors[size_t(anchor & 3)]; }
    // Seconds an arc section lives in the present phase.
    float GetArcLife() const { return m_ArcLife; }
    uint32_t GetStrikeCount() const { return m_StrikeCount; }
    const std::vector<ParticleLine>& GetArcs(int anchor) const { return m_Arcs[size_t(anchor & 3)]; }
    const std::vector<ParticleLine>& GetPostLines() const { return m_PostLines; }
    const ParticleLine& GetTemplate() const { return m_Template; }
    size_t GetSectionCount() const;
    // The fence light while it lives.
    WorldObjectLight* GetLight() const;
    const ResourcePtr<ResourceParticleElectricFence>& GetResourceRef() const { return m_Resource; }

private:
    void Reset();
    void AddArcSection(int anchor, float life, const Vec3& start, const Vec3& end, float u0, float v0, float u1,
                       float v1);
    void UpdatePostLines(bool flipTextures, bool jitter);
    // The point of the victim an arc leaps onto; false without one.
    bool AimPoint(const AIEntity& victim, Vec3& out) const;
    void MakeLight();
    void SetLightRange(float range);

    ResourcePtr<ResourceParticleElectricFence> m_Resource;
    std::array<std::vector<ParticleLine>, kAnchorCount> m_Arcs;
    std::vector<ParticleLine> m_PostLines;
    ParticleLine m_Template;
    std::array<Vec3, kAnchorCount> m_Anchors{};
    Vec3 m_Current{0, 0, 0};
    AIEntity* m_Victim = nullptr;  // checked alive before use
    float m_ArcLife = 0.0f;
    int16_t m_Phase = 2;
    double m_LastTextureChange = -999.0;
    double m_LastJitter = -999.0;
    double m_LastProcessTime = 0.0;  // the game time the arcs were last aged to
    bool m_Striking = false;
    bool m_Built = false;
    float m_LinesPerPost = 3.0f;
    bool m_Glow = false;
    bool m_Distortion = false;
    WorldObjectLight* m_Light = nullptr;  // owned; checked alive before use
    Vec3 m_LightBase{0, 0, 0};
    uint32_t m_StrikeCount = 0;
};
