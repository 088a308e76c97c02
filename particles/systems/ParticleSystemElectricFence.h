// ParticleSystemElectricFence: the electricity of an electric fence. The fence makes it at its
// centre the first time it strikes something, for its pair of posts, and hands every later strike
// to Zap; a strike leaps onto the victim (an AI entity) for the resource's "ArcLife" seconds,
// fades for half a second, and only then may the next strike start. While a strike runs, Zap
// answers false, so the fence knows it started no new arc and plays no new crack.
//
// The effect reaches the posts only through ElectricFencePosts, which the fence implements: it
// copies their places when it is built and when it strikes and keeps no pointer to them. The
// victim is checked alive before every use.
//
// This first form keeps the strike's timing, its anchors (each post's foot and a point up it)
// and its victim; the arcs' lines, textures and light come with the fence's particle resource
// ("ElectricFence_Resource").
#pragma once

#include <array>
#include <cstdint>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class AIEntity;
class WorldObject;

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
    // The resource's "ArcLife" when it names none, and the fade that follows it.
    static constexpr float kDefaultArcLife = 1.0f;
    static constexpr float kFadeTime = 0.5f;
    // The anchors: post 0 low and high, post 1 low and high.
    static constexpr int kAnchorCount = 4;
    // The first strike moves the high anchors down to this share of post 0's height.
    static constexpr float kStrikeHeightShare = 0.5556f;

    // The builder's: no posts, so it never strikes.
    ParticleSystemElectricFence();
    // Made by a fence at its position for its posts: built from them at once.
    ParticleSystemElectricFence(const Vec3& position, const ElectricFencePosts& posts);
    ~ParticleSystemElectricFence() override;

    // It has no properties of its own, not even a game object's.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}

    // The anchors from the posts' places; only once.
    void BuildFromPosts(const ElectricFencePosts& posts);
    // A strike of the posts on the object hit: true when it started one (the object is an AI
    // entity and no strike is under way).
    bool Zap(const ElectricFencePosts& posts, WorldObject* hit);

    // The strike's arcs burn, fade and end; an idle effect does nothing.
    void Process() override;

    // The start of the latest arc; set by the fence when it moves outside play.
    const Vec3& GetCentre() const { return m_Current; }
    void SetPosition(const Vec3& position) override { m_Current = position; }

    bool IsStriking() const { return m_Striking; }
    bool IsBuilt() const { return m_Built; }
    // The victim while it lives; none otherwise.
    AIEntity* GetVictim() const;
    const Vec3& GetAnchor(int anchor) const { return m_Anchors[size_t(anchor & 3)]; }
    // The strike's length: the resource's "ArcLife" (when above 0), else the default.
    float GetArcLife() const;
    uint32_t GetStrikeCount() const { return m_StrikeCount; }

private:
    void Reset();

    ResourceBasePtr m_Resource;
    std::array<Vec3, kAnchorCount> m_Anchors{};
    Vec3 m_Current{0, 0, 0};
    AIEntity* m_Victim = nullptr;  // checked alive before use
    double m_StrikeStart = -999.0;
    float m_ArcLife = kDefaultArcLife;
    bool m_Striking = false;
    bool m_Built = false;
    uint32_t m_StrikeCount = 0;
};
