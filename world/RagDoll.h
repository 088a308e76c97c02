// RagDoll: a model object of the world turned into loose physical boxes, one per component of
// its model, when a creature or soldier dies or an object breaks; a partial rag-doll carries
// only the limbs torn off it. Each box is a PQRagDoll_Bone: the eight corners of the
// component's local box moved as particles, pushed out of the level's collision cells and
// projected back onto a rigid box every step. After each step the rag-doll writes every bone's
// world matrix into the parent's per-component matrices, so the model is drawn in that pose.
//
// The rag-doll list (above the world) creates, lists and steps them once per frame; the parent
// model (also above the world) is reached through RagDollParent, which it implements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/objects/GameObject.h"
#include "platform/math/MathTypes.h"

class DamageInfo;
class RagDoll;

// What a rag-doll needs of the model it drives.
class RagDollParent {
public:
    virtual ~RagDollParent() = default;
    // The rag-doll's constructor (itself) and destructor (none).
    virtual void SetRagDoll(RagDoll* ragDoll) = 0;
    virtual float GetRagDollDensity() const = 0;
    // The local boxes of the render model's components (of its first sub-model).
    virtual size_t GetComponentBoxCount() const = 0;
    virtual void GetComponentBox(size_t index, Vec3& minimum, Vec3& maximum) const = 0;
    // The instance's per-component world matrices; none without an instance.
    virtual std::vector<Matrix44>* GetComponentMatrices() = 0;
    // A vertex hit the world hard (strength above 2).
    virtual void OnRagDollImpact(const Vec3& point, const Vec3& normal, float strength, int component) = 0;
    // A full rag-doll's world bounds. With rootDriven a bone writes component 0 itself and only
    // the cached position goes stale; otherwise the world matrix becomes a translation to the
    // centre of the bounds. The instance is marked for redrawing.
    virtual void SetRagDollBounds(const Vec3& minimum, const Vec3& maximum, bool rootDriven) = 0;
    // The parent's place in the world's contexts follows its new box.
    virtual void UpdateRagDollContext() = 0;
};

// How the rag-doll reaches the list that steps it; the application installs it.
struct RagDollListHooks {
    void (*add)(RagDoll* ragDoll) = nullptr;     // appends an existing rag-doll
    void (*remove)(RagDoll* ragDoll) = nullptr;  // takes it out, without deleting
};
void SetRagDollListHooks(const RagDollListHooks& hooks);
const RagDollListHooks& GetRagDollListHooks();

// One box of a rag-doll. Vertex i takes the box maximum on x when bit 4 is set, on y for bit 2
// and on z for bit 1, the minimum otherwise.
class PQRagDoll_Bone : public GameObject {
    PQ_DECLARE_CLASS(PQRagDoll_Bone)
public:
    static constexpr int kVertexCount = 8;

    PQRagDoll_Bone();
    ~PQRagDoll_Bone() override;

    // Transferred only while a saved state is written (phase 4) or read (phase 5).
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    Vec3 SizeMin, SizeMax;
    Vec3 CentreL;
    float Mass = 0, TotalMass = 0;
    float Radius = 0;
    Matrix44 MatG;
    Vec3 PosG;
    int32_t BoneRef = 0;
    Vec3 VertVel[kVertexCount];
    Vec3 VertPos[kVertexCount];
    Vec3 VertPrev[kVertexCount];
    Vec3 VertLocal[kVertexCount];
    Vec3 LinearCorrection, AngularSum, AngularWeight;
    bool bFrozen = false;
    float EnergyPotential = 0, EnergyKinetic = 0;
    bool bCollided = false;
};

class RagDoll : public GameObject {
    PQ_DECLARE_CLASS(RagDoll)
public:
    using BoneList = std::vector<PQRagDoll_Bone*>;

    RagDoll();  // as the builder makes it: no parent, no bones, inactive
    // For a model (a RagDollParent; anything else gets no bones). The new rag-doll is active
    // and shows exactly the pose the model had. Deletable follows the full flag.
    RagDoll(GameObject* parent, bool full);
    // In play the parent forgets it and its bones go with it; while a session tears down or
    // replaces its objects (which deletes the bones itself) it only leaves the list. An active
    // rag-doll leaves the global count either way.
    ~RagDoll() override;

    // Transferred only while a saved state is written (phase 4) or read (phase 5). A read
    // whose parent is not a model that can carry a rag-doll, or whose bone drives a component
    // the model lacks, is refused: no parent, no bones, inactive, and GetLastError says why.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // ---- Simulation
    // The blast part of a damage record as a velocity impulse on every vertex.
    virtual void ApplyBlast(const DamageInfo& damage);
    // One step: free motion, push-out from the world, rigid projection, pose to the model.
    virtual void Update(float step);
    // Freezes resting bones; true when the whole rag-doll rests.
    virtual bool IsAtRest(float step);
    void CollideWithWorld(float step);
    void ComputeLinearCorrection();
    void ApplyLinearCorrection();
    void ComputeAngularCorrection();
    void ApplyAngularCorrection();

    // ---- Bodies
    void BuildBones(GameObject* parent);
    PQRagDoll_Bone* CreateBone(int32_t component, const Vec3& boxMin, const Vec3& boxMax, float density);
    void ComputeMassProperties();
    // A step near zero snaps the bone to the component's matrix; otherwise the vertices take
    // the velocity that reaches the component's pose in that time.
    void SyncBoneToModel(PQRagDoll_Bone& bone, float step);
    void Activate(float step);
    void ActivateBones(const BoneList& bones, float step);
    void ActivateLastBone(float step);
    void SyncBonesWithRef(int32_t component, float step);
    void AddBone(int32_t component);
    void AddMissingBones(BoneList& added);
    bool HasNoBoneFor(int32_t component) const;
    void SetBoneVelocity(const Vec3& velocity);
    void ApplyToModel();

    // Every change of the active flag goes through here, which keeps the global count.
    void SetActive(uint8_t active);
    bool IsActive() const { return m_bActive != 0; }
    // The number of active rag-dolls alive.
    static int32_t GetActiveCount();

    GameObject* GetParentObject() const;  // none once the parent died
    bool IsFullRagdoll() const { return m_FullRagdoll; }
    bool IsDeletable() const { return m_Deletable; }
    bool IsJustLoaded() const { return m_bJustLoaded; }
    float GetTimeActive() const { return m_TimeActive; }
    void SetTimeActive(float time) { m_TimeActive = time; }
    float GetMass() const { return m_Mass; }
    const BoneList& GetBones() const { return m_Bones; }
    const std::string& GetLastError() const { return m_LastError; }

private:
    RagDollParent* LiveParent() const;
    void RefuseState(const std::string& why);
    // The bone (if any) that drives no component of the parent's model: its message, else empty.
    std::string BoneBeyondParent(const RagDollParent& model) const;

    GameObject* m_ParentObject = nullptr;
    float m_Mass = 0.0f;
    BoneList m_Bones;
    float m_TimeActive = 0.0f;
    bool m_FullRagdoll = false;
    bool m_Deletable = false;
    uint8_t m_bActive = 0;
    bool m_bJustLoaded = false;
    // Read while the parent's model had no components yet (read after its rag doll, or its
    // model not loaded yet): the bones are checked against it at the first update.
    bool m_bBonesUnchecked = false;
    std::string m_LastError;
};
