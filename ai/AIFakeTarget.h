// AIFakeTarget: an invisible box in the world that AI entities can be given as a target, aim at
// and shoot. It can be switched on and off; while on it takes damage per damage type, each type
// divided by its own divisor (a divisor of 0 or less ignores the type). Bullets hit it only when
// it has health actions, which is what makes it worth shooting: one fires at a share of health.
//
// AIEntityGeneric: a fake target with a visible animated model. It plays one random animation of
// its model's "Default" set after another, riding a two-key interpolator whose keys span the
// clip, and plays a clip on a script's request (blended in over a quarter of its length, at most
// half a second) before returning to its defaults. It has a character name.
//
// Properties of the fake target, after the entity's group: "SwitchedOn", "AABB" ("Min_X" ...
// "Max_Z"), "DamageType" (nine divisors by damage word). The generic entity adds "Name" and the
// quick-save group "QUICKSAVE_AIEntityGeneric" (its keys, the two clip phases and the registry
// ids of its current and scripted clips).
#pragma once

#include "ai/AIEntity.h"
#include "ai/AISwitchOnOffable.h"
#include "ai/AITwoStateMatrix.h"
#include "world/DamageInfo.h"

class Animation;
class ResourceObjectAnimationSet;

class AIFakeTarget : public AIEntity, public AISwitchOnOffable {
    PQ_DECLARE_CLASS(AIFakeTarget)
public:
    static constexpr int kDivisorCount = DamageInfo::kIntensityCount;
    // The flags of a fake target with health actions: BULLET and OBJECT.
    static constexpr uint32_t kShootableFlags = 6;

    // The box (-1, -1, -1) to (1, 1, 1); every divisor -1 (no damage).
    AIFakeTarget();
    ~AIFakeTarget() override = default;

    void DeclareVariables() override;
    // The entity's, then "SwitchedOn" through SetSwitchedOn, the box (re-placed), the divisors.
    void ReadVariables() override;
    void WriteVariables() override;

    bool IsA(eAITypeID type) const override {
        return type == AITYPEID_ENTITY || type == AITYPEID_FAKETARGET;
    }
    void AddClassUser() override { ++s_ClassUsers; }
    void RemoveClassUser() override { --s_ClassUsers; }
    void FreeClassData() override {}
    void LoadClassData() override {}
    static int GetClassUsers() { return s_ClassUsers; }

    // The box comes only from the properties and SetPosition.
    void UpdateBounds() override {}
    // With health actions a box collidable at every level and the shootable flags; without,
    // nothing collides with it.
    void StartInPlay() override;
    // Nothing to do a frame: it leaves the process list on its first.
    void Process() override;
    // A point drawn uniformly in the box.
    Vec3 GetTargetPoint(float heightFraction) override;
    // Nothing while off; else each type with a positive divisor subtracts
    // damage / divisor x intensity x vulnerability.
    void ApplyDamage(DamageInfo& damage) override;

    // The centre of the box.
    Vec3 GetPosition() const override;
    // The box keeps its size, centred on the point; re-placed, the networked object told.
    void SetPosition(const Vec3& position) override;

    float GetDivisor(int type) const {
        return type >= 0 && type < kDivisorCount ? m_Divisors[type] : -1.0f;
    }
    void SetDivisor(int type, float divisor) {
        if (type >= 0 && type < kDivisorCount) m_Divisors[type] = divisor;
    }

protected:
    float m_Divisors[kDivisorCount];

private:
    static int s_ClassUsers;
};

class AIEntityGeneric : public AIFakeTarget {
    PQ_DECLARE_CLASS(AIEntityGeneric)
public:
    enum eGenMode : int32_t { GENMODE_DEFAULT = 0, GENMODE_SCRIPTED = 1 };
    // The collision flags while in play: BULLET, OBJECT, PLAYER, SIGHT and 128.
    static constexpr uint32_t kCollisionFlags = 214;
    // The blend-in of a scripted clip: a quarter of its length, at most this.
    static constexpr double kMaxBlendIn = 0.5;

    AIEntityGeneric();
    ~AIEntityGeneric() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    bool IsA(eAITypeID type) const override {
        return type == AITYPEID_ENTITY || type == AITYPEID_FAKETARGET ||
               type == AITYPEID_ENTITYGENERIC;
    }
    // The first user of the class resolves this entity's default set; the last one leaving
    // frees it.
    void AddClassUser() override;
    void RemoveClassUser() override;
    void FreeClassData() override { m_DefaultSet = nullptr; }
    void LoadClassData() override {}

    // Each type: intensity x damage / divisor x vulnerability through the health damage (so the
    // vulnerability counts twice, as the generic entity always has); the switch is not tested;
    // a divisor of 0 skips its type.
    void ApplyDamage(DamageInfo& damage) override;
    // Past key 1 the next decision; then the pose for the game time.
    void Process() override;
    // The model posed (the blend set, else the first default clip at its start) and the box the
    // union of the model's component boxes; nothing posed with a rag doll or as a dummy.
    void UpdateBounds() override;
    // Bone-box collidables, the collision flags, key 0 here and now, the first default clip.
    void StartInPlay() override;
    // The model moves with the point.
    void SetPosition(const Vec3& position) override;
    Vec3 GetPosition() const override { return AIEntity::GetPosition(); }

    // Becomes the scripted clip, blended in at once; none changes nothing.
    void PlayScriptedAnimation(AIAnimation* animation, bool flag) override;
    void PlayScriptedAnimation(AIAnimation* animation) { PlayScriptedAnimation(animation, false); }

    const ResourcePtr<ResourceStringTable>& GetCharacterNames() const override {
        return m_CharacterNames;
    }
    void PickCharacterName(const ResourcePtr<ResourceStringTable>& entry) override {
        m_CharacterNames = entry;
    }

    int32_t GetGenMode() const { return m_GenMode; }
    Animation* GetCurrentAnimation() const { return m_Anim; }
    Animation* GetScriptedAnimation() const { return m_CustomAnim; }
    ResourceObjectAnimationSet* GetDefaultSet() const { return DefaultSet(); }
    AITwoStateMatrix& GetStateMatrix() { return m_StateMatrix; }
    const AITwoStateMatrix& GetStateMatrix() const { return m_StateMatrix; }
    float GetAnimationPhase(int key) const { return key <= 0 ? m_AnimTime[0] : m_AnimTime[1]; }

    // Past key 1: key 0 takes key 1 and the mode returns to the defaults. Then the defaults pick
    // the next clip, or the scripted clip is blended in.
    void Decision();

private:
    void ResolveDefaultSet();
    // The model's "Default" set once resolved; none before or when the model has none now.
    ResourceObjectAnimationSet* DefaultSet() const;
    // The next clip drawn from the default set, from key 0 for its length; none without clips.
    void ChooseNextDefaultAnimation();
    void BlendInScriptedAnimation();
    static AIAnimation* AsAIAnimation(Animation* animation);

    AITwoStateMatrix m_StateMatrix;
    int32_t m_GenMode = GENMODE_DEFAULT;
    float m_AnimTime[2] = {0.0f, 1.0f};
    Animation* m_Anim = nullptr;
    Animation* m_CustomAnim = nullptr;
    ResourceObjectAnimationSet* m_DefaultSet = nullptr;
    ResourcePtr<ResourceStringTable> m_CharacterNames{std::string(kCharacterNameTable)};
    PQVariableSet* m_QuickSave = nullptr;

    static int s_GenericUsers;
};
