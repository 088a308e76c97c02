// AIBug: the base of every insect enemy. It says that the entity is a bug, wants humans (the
// player answers HUMAN too) as its targets, carries the gib and gib-splat sounds that the kinds
// name, and owns the glow controllers that fade a bug's glowing materials when it dies.
//
// Everything else is the concrete kind's. The shape every kind keeps:
// - class data shared by all its instances (animations by name, model and effect references,
//   tables built from tuning), counted by a class-wide user count: the first user (the
//   constructor, after it set its model) loads it, the last (the destructor) frees it, so the
//   next first user builds it again;
// - run-time set-up (collision, effects, sounds, tuning) in BuildCollidables and the start of
//   behaviour in StartInPlay; the session runs both at level start and again on every activation
//   in play, so both bear being run more than once.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "ai/AIEntity.h"
#include "audio/ResourceSound.h"
#include "resources/ResourcePtr.h"

class AIAnimation;
class AIFuzzyTargetting;
class AudioPlayable;
class AudioPlayable3DExtended;
struct BugKindData;
class GlowShaderController;
class PQVariableSet;
class ResourceMaterial;
class ResourceObjectAnimationSet;
class ResourceObjectModel;

class AIBug : public AIEntity {
public:
    // Both sounds empty, no glow controllers; the playables are the kind's to set.
    AIBug();
    // Deletes each glow controller once and lets both sounds go.
    ~AIBug() override;

    // The class data of a kind that keeps a BugKindData: the first user finds its sets, the
    // last lets it go. A kind with tables of its own extends Load/FreeClassData.
    void AddClassUser() override;
    void RemoveClassUser() override;
    void LoadClassData() override;
    void FreeClassData() override;
    ResourceObjectRocketTargetInfo* GetRocketTargetInfo() override;
    // A scripted kill of a live, vulnerable bug: dying at health -1 with no aggressor. Whole, the
    // kind's decision starts the death at once; gibbed, the kind's StartGib runs once (unless a
    // rag doll already holds the body); fire lights the attached particles.
    void Kill(bool setOnFire, bool gib, float gibForce) override;

    // The move under way: the set by the kind's index (-1 before the first), the animation and
    // the stretch of it that plays between the move's two keys.
    int GetAnimType() const { return m_AnimType; }
    AIAnimation* GetAnim() const { return m_pAnim; }
    float GetAnimTime0() const { return m_AIAnimTime_0_; }
    float GetAnimTime1() const { return m_AIAnimTime_1_; }

    // A bug is a bug and an entity; the kinds add their own answers.
    bool IsA(eAITypeID type) const override;
    // 1 for a human (soldier or player), 0 for anything else.
    float GetTargetPriority(AIEntity* other) override;

    // The entity's state into the other; a bug adds nothing of its own.
    void CopyStateTo(AIBug* other) { AIEntity::CopyStateTo(other); }

    // One controller per glowing material of the model (in the model's material order), each
    // started on a pulse from the "from" to the "to" values between the two game times, as the
    // distance still to go: a pulse from 0 to 1 fades the glow from full to nothing. Materials
    // of any other shader are skipped. Every call adds a new set.
    void CreateGlowControllers(double startTime, double endTime, float glowFrom, float glowTo,
                               float emissiveFrom, float emissiveTo);
    size_t GetGlowControllerCount() const { return m_GlowControllers.size(); }
    GlowShaderController* GetGlowController(size_t index) const {
        return index < m_GlowControllers.size() ? m_GlowControllers[index].get() : nullptr;
    }

    // ---- What the key-framed kinds share --------------------------------------------------
    // How a variant of a set is drawn: the first, the whole part of u x count, or the
    // generator's value modulo the count.
    enum eVariantPick { VARIANT_FIRST, VARIANT_UNIT, VARIANT_MODULO };
    // The variant's animation and its length; none (length untouched) for a missing or empty
    // set, so that the caller starts no move.
    static AIAnimation* PickVariant(ResourceObjectAnimationSet* set, eVariantPick how, float& length);
    // The variant at the index; none when the set has fewer.
    static AIAnimation* VariantAt(ResourceObjectAnimationSet* set, size_t index, float& length);

    // The matrix fitted to the ground under the bug: the footprint first, then a ray within
    // 2.001, then the nearest waypoint segment; the bug's own matrix when all three fail.
    Matrix44 GroundedMatrix();
    // A group's wishes raise the bug's alert and mode, never lower them; nothing without one.
    void FollowGroupDesires();
    // The group made active and sent to attack; false without a group.
    bool WakeGroup();
    // The three-way target bias of the shooting kinds: a player, else a human, else a bomber
    // or dropship, by the tuning values given; 0 for anything else.
    static float BiasedPriority(AIEntity* other, int playerValue, int humanValue, int vehicleValue);
    // The aim spread after a target update: one step narrower for the same target when the
    // last shot allowed it (clearing the flag), the widest step for a new target or none.
    static void UpdateAimSpread(AIFuzzyTargetting& spread, bool sameTarget, bool& canIncreaseAccuracy);
    // Health lost by a hit: the non-player factor unless a player did it, then the
    // vulnerability. True when this loss took a live bug to 0 (the caller starts its death).
    bool LoseScaledHealth(float amount, float nonPlayerFactor);
    // How a ground bug's kind takes a hit (TakeHit): where its strengths start, what a hit by
    // anyone but a player is worth, and the exceptions to the rule, each named.
    struct HitRule {
        int strengthBase = 0;          // the tuning value of the first kind's strength (pierce soft)
        float nonPlayerFactor = 1.0f;  // a hit by anyone but a player is worth this share
        // A heat loss above this sets a bug that is dying (or that it killed) alight.
        float burnAbove = std::numeric_limits<float>::infinity();
        // The electric fence harms only a bug in play, not a corpse.
        bool electricityOnlyInPlay = false;
    };
    // A ground bug's hit: ignored by a bug out of play that still has health; otherwise the
    // hit's aggressor becomes the bug's and every kind of damage the hit carries takes its
    // KindLoss (LoseHealthOrDie), kind by kind. False when the hit was ignored.
    bool TakeHit(const DamageInfo& info, const HitRule& rule);
    // The kind's material shows the hit's damage effects; nothing without one.
    static void ShowDamage(const ResourceMaterial* material, const DamageInfo& info);
    // The health a hit's intensity of one kind takes: intensity x the hit's scale / the kind's
    // strength (the tuning value at strengthBase + the kind); none for a strength of 0 or less,
    // which would make every graze a kill.
    static float KindLoss(const DamageInfo& info, int type, int strengthBase);
    // The blast a dying bug shows on its material: at the box centre, upwards, by nobody,
    // Blast 300.
    static void ShowDeathBlast(const ResourceMaterial* material, const AABoundingBox& box);
    // The death sound played once at the point; the playable is the bug's (StopDeathSound).
    void PlayDeathSound(ResourceSound* sound, const Vec3& at);
    // Stops a death sound still playing and hands it back.
    void StopDeathSound();
    // The death sound's playable while the bug holds it (none before its death).
    AudioPlayable* GetDeathPlayable() const { return m_pDeathPlayable; }
    // The model worn and drawn. A level's bug names no model of its own ("ResourceRef"), and
    // reading it leaves the object without one: each kind puts its class model back on then.
    void WearModel(ResourceObjectModel* model);
    // The child points (slots 0, 1, ...) named on the model, when it has none yet. The kinds
    // call it when they are made and again when they are set up for play: a model whose file
    // had not loaded when the first bug was made gets them then.
    static void AddChildPoints(ResourceObjectModel* model, const std::vector<const char*>& names);
    // The bone (model component) a slot names for the instance's variant (variant 0's when that
    // one names none); 0 when the model names none.
    int32_t SlotBone(int slot) const;
    // A model component's current matrix; false when the instance has no such component.
    bool PartMatrix(int part, Matrix44& out) const;
    // A bone slot's matrix for the instance's variant; false when the model lacks the bone.
    bool SlotMatrix(int slot, Matrix44& out) const;
    // The centre of the component's box through its bone matrix, and the box's size; false
    // without such a part.
    bool PartCentre(int part, Vec3& out, Vec3* size = nullptr) const;
    // PartCentre of the bone a slot names; false when the model names none.
    bool SlotCentre(int slot, Vec3& out, Vec3* size = nullptr) const;
    // The blend set evaluated within the frame's detail budget, counted in the kind's animated
    // counter; without blends the fallback set's first variant at time 0 (when given).
    void PoseWithinBudget(int counterKind, ResourceObjectAnimationSet* fallback);
    // A strike of a part of the body (a sphere at the centre): when it touches the target, the
    // target takes a pierce (hard) hit of the intensity by the bug, at the contact; the player
    // hears the blow, and the hit comes from just behind the contact along the bug's forward
    // axis. Whether it touched.
    bool Strike(AIEntity& target, const Vec3& centre, float radius, float pierceHard);
    // A carrier that moved under the bug crushes a live, active, vulnerable bug whose box
    // centre (a sphere of 0.125) it touches: killed, gibbed, with force 1.
    void CrushTest(WorldObject* carrier);
    // The pose at `time` of the kind's key matrix, for the death's rag doll.
    using PoseAt = Matrix44 (*)(const AIBug& bug, double time);
    // The live pose handed to a rag doll: the bug posed at now and now + 0.1 (the body takes
    // the motion of that tenth), the rag doll activated and pushed from the box centre raised
    // by `raise` with a blast of the intensity. The world box is kept.
    void StartRagDollPose(PoseAt pose, const AABoundingBox& box, float raise, float blast);
    // The animation members every key-framed kind saves first in its quick-save group:
    // "m_AnimType" (the set, by reference), "m_pAnim" (the animation's registry id, -1 for
    // none), "m_AIAnimTime_0_" and "m_AIAnimTime_1_".
    struct AnimQuickSave {
        int type = -1;  // the kind's index of the set, -1 for none
        AIAnimation* anim = nullptr;
        float time0 = -1.0f;
        float time1 = -1.0f;
    };
    static void DeclareAnimQuickSave(PQVariableSet* group, float time0, float time1);
    static void WriteAnimQuickSave(PQVariableSet* group, ResourceObjectAnimationSet* set, const AnimQuickSave& state);
    // The set is found again among the kind's sets (`setOf` of 0 .. count - 1); one that is
    // none of them reads as -1.
    static void ReadAnimQuickSave(PQVariableSet* group, ResourceObjectAnimationSet* (*setOf)(int), int count,
                                  AnimQuickSave& state);
    // The bug's own move written to and read from the group, its set among the kind's sets.
    void WriteMoveQuickSave(PQVariableSet* group);
    void ReadMoveQuickSave(PQVariableSet* group);
    // The end of every death: dead, not processed, the kill counted once (in the register and
    // in the kind's count, CountKindKill), out of the target list and the group.
    void EndLife();
    // EndLife, and the body is hit only by bullets from then on: the end of every kind's death
    // but the baby plasma bug's, whose body keeps its collision.
    void FinishDeath();
    bool IsKillCounted() const { return m_KillCounted; }

    ResourcePtr<ResourceSound>& GetGibSound() { return m_GibSound; }
    ResourcePtr<ResourceSound>& GetGibSplatSound() { return m_GibSplatSound; }

protected:
    // The kind's shared data; none for a kind that keeps its own.
    virtual BugKindData* GetKindData() const { return nullptr; }
    // One more kill of this kind: in the kind's shared data; a kind that keeps its own counts
    // there.
    virtual void CountKindKill();
    // The constructor's part of the class data: the references named, the child points added to
    // the live model, the live model worn.
    void SetUpKindModels(const char* modelName, const char* deadName, const char* targetsName);
    // The kind's child points on its live model (see AddChildPoints).
    void AddKindChildPoints();
    // Whether the bug wears its kind's live model (not the dead one, nor none).
    bool WearsLiveModel() const;
    ResourceObjectAnimationSet* KindAnimSet(int anim) const;
    // A variant of the kind's set becomes the move's animation, its length given; false (the
    // move untouched) when the set is missing or empty.
    bool Pick(int anim, eVariantPick how, float& length);
    // The first idle of a bug set in play: a variant of the set drawn, its length varied by
    // 0.75 to 1.25; `missing` when the set has none.
    float PickStartLength(int anim, float missing);
    // The move's animation played whole between the two times, alone in the blend set.
    void PlayMove(double time0, double time1);
    // Health lost by a hit (LoseScaledHealth); the loss that kills starts the death by the
    // kind's decision.
    void LoseHealthOrDie(float amount, float nonPlayerFactor);
    // The kind's decision, run when a death starts outside a frame.
    virtual void DecideDeath() {}
    // A scripted gib: the body handed to a rag doll with the force.
    virtual void StartGib(float /*force*/) {}
    // The pose for the bounds of a bug that is not a rag doll (which keeps its own); false for
    // one. A dummy is not posed.
    bool PoseForBounds(int counterKind, ResourceObjectAnimationSet* fallback);
    // The world box from `below` to `above` about the centre when one is given, else the box
    // around the posed parts (kept as it was when the model has none); the render bounds follow.
    void FitWorldBox(const Vec3* centre, const Vec3& below, const Vec3& above);

    int m_AnimType = -1;
    AIAnimation* m_pAnim = nullptr;
    float m_AIAnimTime_0_ = -1.0f;
    float m_AIAnimTime_1_ = -1.0f;
    bool m_KillCounted = false;

    ResourcePtr<ResourceSound> m_GibSound;
    ResourcePtr<ResourceSound> m_GibSplatSound;
    // The kind's, made from the sounds above in its BuildCollidables and released by it.
    AudioPlayable* m_pGibPlayable = nullptr;
    AudioPlayable* m_pGibSplatPlayable = nullptr;
    AudioPlayable3DExtended* m_pGib3D = nullptr;
    AudioPlayable3DExtended* m_pGibSplat3D = nullptr;
    AudioPlayable* m_pDeathPlayable = nullptr;  // the kinds that play a death sound

private:
    std::vector<std::unique_ptr<GlowShaderController>> m_GlowControllers;
};
