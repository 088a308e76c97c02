// ModelDetailDynamic: a placed model that can behave as a physical body. Blasts knock it loose
// into a rag doll (unless it is not Movable, or the blast is not above its Breakout_Force) and
// push it; heat sets a Flamable body burning and a blast an Explosive one, through fire and
// smoke systems attached to it, under a game-wide cap per attachment group; it computes its
// world box from its model's component boxes; and it keeps this run-time state in quick saves.
// It has no per-frame work of its own: the kinds built on it (animated and destructible
// models, every entity) supply Process.
//
// The burning systems sit in four class-wide lists, oldest first: flames and smoke for group 0
// (fires this class starts on damaged objects) and group 1 (fires creatures start on
// themselves). When a list is full, a new system takes the place of the oldest one outside a
// fire-priority marker box when the new one is inside such a box, else of the oldest one of
// the same priority: a body outside the priority boxes never evicts one inside them.
//
// Every kept pointer (the rag doll, the systems, the lists' entries) is checked alive and of
// its kind before use.
#pragma once

#include <cstdint>

#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"
#include "world/RagDoll.h"

class DamageInfo;
class ModelAttachedParticles;
class PQVariableAbstractRef;
class PQVariableSet;
template <class T>
class PQVariableTemplate;

class ModelDetailDynamic : public WorldObjectModel, public Processable, public RagDollParent {
    PQ_DECLARE_CLASS(ModelDetailDynamic)
public:
    // Life times of the systems it starts, in seconds.
    static constexpr float kFlameLifeTime = 20.0f;
    static constexpr float kSmokeLifeTime = 30.0f;
    // The life left to a system evicted from a full list.
    static constexpr float kEvictedLifeTime = 0.001f;
    // The tuning values of the caps ("ParticleEffects").
    static constexpr int kMaxFlameSystemsValue = 17;
    static constexpr int kMaxSmokeSystemsValue = 18;
    // The attachment groups.
    static constexpr int kGroupCount = 2;

    // Storage class 2; active.
    ModelDetailDynamic();
    // In play: its rag doll leaves the list and is deleted; each attached system is stopped
    // (rate and life 0), detached and forgotten. Outside play neither is touched.
    ~ModelDetailDynamic() override;

    // "Active", "BeingControlled", "HasBeenControlled" (locked against validation), "Movable",
    // "Breakout_Force", "Density", "Flamable", "Explosive", then the quick-save group.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The group "QUICKSAVE_ModelDetailDynamic" on its own: "m_pRagDoll", "m_pFlames", "m_pSmoke",
    // "m_FlameListNum", "m_SmokeListNum". It is read only while a quick save is read and
    // written only while one is written; references to objects of another kind are refused.
    void DeclareQuickSave();
    void ReadQuickSave();
    void WriteQuickSave();

    // Under rag-doll control in play, the rag doll places the components: only the instance
    // is marked; otherwise the world model's bounds.
    void UpdateBounds() override;
    // The world model's shapes; a body saved or scripted as under rag-doll control gets its rag
    // doll back.
    void BuildCollidables() override;
    // The material's effects, then the body's reaction.
    void ApplyDamage(DamageInfo& damage) override;
    // The physical reaction to a hit: the blast knocks the body loose and pushes its rag doll;
    // a blast on an Explosive body or heat on a Flamable one sets it burning.
    void ApplyBlastAndHeat(const DamageInfo& damage);

    // Starts or feeds the attached flames and smoke of the group (0 or 1; any other does
    // nothing). A rate not above 0 leaves that kind alone; an attached system only takes the
    // new rate; a new one is started when the group's list has room or an older one can be
    // evicted.
    void UpdateAttachedParticles(int group, float flameRate, float smokeRate);
    // An attached system is being destroyed in play: it leaves its list and is forgotten.
    void OnFlamesEnded();
    void OnSmokeEnded();
    // The attached systems while they live; none otherwise.
    ModelAttachedParticles* GetFlames() const;
    ModelAttachedParticles* GetSmoke() const;
    int GetFlameListNum() const { return m_FlameListNum; }
    int GetSmokeListNum() const { return m_SmokeListNum; }

    // The union of the transformed component boxes (the first skipped when there are more);
    // `out` unchanged without a model.
    void GetWorldBounds(AABoundingBox& out) const;
    // The rag doll's constructor (itself) and destructor (none).
    void SetRagDoll(RagDoll* ragDoll) override;
    // None once the rag doll died.
    RagDoll* GetRagDoll() const;
    // A script switched control: a controlled body without a rag doll gets one; a body no
    // longer controlled lets its rag doll go (out of the list and deleted, so that it never
    // drives the body again).
    void UpdatePhysicsControl();
    // A rag-doll vertex hit the world hard; creature kinds answer it.
    void OnRagDollImpact(const Vec3& /*position*/, const Vec3& /*direction*/, float /*strength*/,
                         int /*component*/) override {}

    // ---- What the rag doll drives
    float GetRagDollDensity() const override { return m_Density; }
    // The component boxes of the render model (of the first model of its detail list).
    size_t GetComponentBoxCount() const override;
    void GetComponentBox(size_t index, Vec3& minimum, Vec3& maximum) const override;
    std::vector<Matrix44>* GetComponentMatrices() override;
    void SetRagDollBounds(const Vec3& minimum, const Vec3& maximum, bool rootDriven) override;
    void UpdateRagDollContext() override { UpdateContext(); }

    bool IsBeingControlled() const { return m_BeingControlled; }
    void SetBeingControlled(bool controlled) { m_BeingControlled = controlled; }
    bool HasBeenControlled() const { return m_HasBeenControlled; }
    void SetHasBeenControlled(bool controlled) { m_HasBeenControlled = controlled; }
    bool IsMovable() const { return m_Movable; }
    void SetMovable(bool movable) { m_Movable = movable; }
    float GetBreakoutForce() const { return m_BreakoutForce; }
    void SetBreakoutForce(float force) { m_BreakoutForce = force; }
    float GetDensity() const { return m_Density; }
    void SetDensity(float density) { m_Density = density; }
    bool IsFlamable() const { return m_Flamable; }
    void SetFlamable(bool flamable) { m_Flamable = flamable; }
    bool IsExplosive() const { return m_Explosive; }
    void SetExplosive(bool explosive) { m_Explosive = explosive; }

    // ---- The class-wide lists in quick saves, through the session's saved state
    // Adds the group "ModelDetailDynamic" of four reference lists ("ms_FlameSystems_0_",
    // "ms_FlameSystems_1_", "ms_SmokeSystems_0_", "ms_SmokeSystems_1_").
    static void DeclareStaticQuickSave(PQVariableSet& set);
    // Each list variable from its list, in list order (systems that died are left out).
    static void WriteStaticQuickSave(PQVariableSet& set);
    // Each list emptied and refilled with the referenced systems in order; references to
    // anything but a burning system are skipped. Nothing when the set has no such group.
    static void ReadStaticQuickSave(PQVariableSet& set);

    // Makes the rag doll and hands it to the list the session steps.
    void StartRagDoll();

protected:
    bool m_Movable = true;

private:
    // One kind of attachment: flames or smoke.
    struct Attachment;
    Attachment Flames();
    Attachment Smoke();
    void Attach(const Attachment& kind, int group, float rate);
    void Detach(const Attachment& kind);
    void Ended(const Attachment& kind);
    bool InFirePriorityBox(const AABoundingBox& box) const;

    RagDoll* m_RagDoll = nullptr;
    bool m_BeingControlled = false;
    bool m_HasBeenControlled = false;
    float m_BreakoutForce = 0.0f;
    float m_Density = 1.0f;
    bool m_Flamable = false;
    // The systems as objects, checked alive before use.
    Abstract* m_pFlames = nullptr;
    Abstract* m_pSmoke = nullptr;
    int m_FlameListNum = 0;
    int m_SmokeListNum = 0;
    bool m_Explosive = false;
    PQVariableSet* m_QuickSaveGroup = nullptr;
    PQVariableAbstractRef* m_QuickSaveRagDoll = nullptr;
    PQVariableAbstractRef* m_QuickSaveFlames = nullptr;
    PQVariableAbstractRef* m_QuickSaveSmoke = nullptr;
    PQVariableTemplate<int32_t>* m_QuickSaveFlameListNum = nullptr;
    PQVariableTemplate<int32_t>* m_QuickSaveSmokeListNum = nullptr;
};
