#include "ai/bugs/AIBug.h"

#include <algorithm>

#include "ai/AIAnimation.h"
#include "ai/AIFuzzyTargetting.h"
#include "ai/AIGroup.h"
#include "ai/AIStateMatrix.h"
#include "ai/bugs/BugHooks.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Geometry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "models/animation/AnimationRegistry.h"
#include "core/RandomR250.h"
#include "game/objects/EntityFrameCounters.h"
#include "models/ModelDetailManager.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/ResourceMaterial.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "render/shaders/RenShaderGlow.h"
#include "world/GlowShaderController.h"

AIBug::AIBug() = default;

AIBug::~AIBug() {
    StopDeathSound();
    m_GlowControllers.clear();
    m_GibSound.Set(nullptr);
    m_GibSplatSound.Set(nullptr);
}

bool AIBug::IsA(eAITypeID type) const {
    return type == AITYPEID_BUG || type == AITYPEID_ENTITY;
}

float AIBug::GetTargetPriority(AIEntity* other) {
    return other && other->IsA(AITYPEID_HUMAN) ? 1.0f : 0.0f;
}

void AIBug::CreateGlowControllers(double startTime, double endTime, float glowFrom, float glowTo,
                                  float emissiveFrom, float emissiveTo) {
    const ResourceObjectModel* model = GetModel();
    if (!model) return;
    for (const auto& [name, reference] : model->GetRenderMaterials()) {
        const ResourceShader* resource = reference.Get();
        auto* glow = resource ? dynamic_cast<RenShaderGlow*>(resource->GetShader()) : nullptr;
        if (!glow) continue;
        auto controller = std::make_unique<GlowShaderController>(glow, GetRenderInstance());
        // The controller takes the emissive pair first.
        controller->StartPulse(startTime, endTime, emissiveFrom, emissiveTo, glowFrom, glowTo,
                               GlowShaderController::kInverted);
        m_GlowControllers.push_back(std::move(controller));
    }
}

// ---- What the key-framed kinds share ----------------------------------------------------------

AIAnimation* AIBug::VariantAt(ResourceObjectAnimationSet* set, size_t index, float& length) {
    if (!set || index >= set->GetAnimationCount()) return nullptr;
    ResourceObjectAnimation* clip = set->GetAnimation(index);
    auto* animation = clip ? dynamic_cast<AIAnimation*>(&clip->GetPlayback()) : nullptr;
    if (animation) length = animation->GetLength();
    return animation;
}

AIAnimation* AIBug::PickVariant(ResourceObjectAnimationSet* set, eVariantPick how, float& length) {
    const size_t count = set ? set->GetAnimationCount() : 0;
    // An empty set has no variant to draw: the modulo of a count of 0 is never taken.
    if (count == 0) return nullptr;
    size_t index = 0;
    if (how == VARIANT_UNIT)
        index = std::min(size_t(RandomUnitR250() * float(count)), count - 1);
    else if (how == VARIANT_MODULO)
        index = size_t(RandomR250() % uint32_t(count));
    return VariantAt(set, index, length);
}

Matrix44 AIBug::GroundedMatrix() {
    Matrix44 fitted;
    if (ComputeGroundMatrix(fitted, 0.5f, 0.5f)) return fitted;
    const Matrix44 here = GetMatrix();
    if (ComputeGroundMatrixByRay(fitted, &here, 2.001f)) return fitted;
    if (SnapToWaypointSegment(fitted, &here)) return fitted;
    return here;
}

void AIBug::FollowGroupDesires() {
    AIGroup* group = GetGroup();
    if (!group) return;
    if (group->GetDesiredAlert() > GetAlertState()) {
        SetAlertState(group->GetDesiredAlert());
        OnAlertChanged(GetAlertState());
    }
    if (group->GetDesiredMode() > GetMode()) SetMode(group->GetDesiredMode());
}

bool AIBug::WakeGroup() {
    AIGroup* group = GetGroup();
    if (!group) return false;
    group->SetMembersActive(true);
    group->SetDesiredAlert(AIALERT_ATTACK);
    group->SetDesiredMode(AIMODE_FIGHTING);
    return true;
}

float AIBug::BiasedPriority(AIEntity* other, int playerValue, int humanValue, int vehicleValue) {
    if (!other) return 0.0f;
    TuningDataManager* tuning = TuningDataManager::Instance();
    if (other->IsA(AITYPEID_PLAYER)) return tuning->GetValue(playerValue);
    if (other->IsA(AITYPEID_HUMAN)) return tuning->GetValue(humanValue);
    if (other->IsA(AITYPEID_BOMBER) || other->IsA(AITYPEID_DROPSHIP)) return tuning->GetValue(vehicleValue);
    return 0.0f;
}

void AIBug::UpdateAimSpread(AIFuzzyTargetting& spread, bool sameTarget, bool& canIncreaseAccuracy) {
    if (sameTarget && canIncreaseAccuracy) {
        spread.m_currentVarianceIndex = std::max(0, spread.m_currentVarianceIndex - 1);
        canIncreaseAccuracy = false;
        return;
    }
    if (!sameTarget) spread.m_currentVarianceIndex = int32_t(spread.GetTableSize()) - 1;
}

bool AIBug::LoseScaledHealth(float amount, float nonPlayerFactor) {
    AIEntity* aggressor = GetAggressor();
    if (!aggressor || !aggressor->IsA(AITYPEID_PLAYER)) amount *= nonPlayerFactor;
    amount *= GetVulnerability();
    SubtractHealth(amount);
    return GetHealth() <= 0.0f && GetMode() < AIMODE_DYING;
}

void AIBug::ShowDamage(const ResourceMaterial* material, const DamageInfo& info) {
    if (material) material->ApplyDamageEffects(info);
}

float AIBug::KindLoss(const DamageInfo& info, int type, int strengthBase) {
    if (type < 0 || type >= DamageInfo::kIntensityCount) return 0.0f;
    const float strength = TuningDataManager::Instance()->GetValue(strengthBase + type);
    if (!(strength > 0.0f)) return 0.0f;
    return info.m_Intensity[type] * info.m_fDamage / strength;
}

void AIBug::ShowDeathBlast(const ResourceMaterial* material, const AABoundingBox& box) {
    if (!material) return;
    AABoundingBox copy = box;
    const Vec3 centre = copy.GetCentre();
    DamageInfo blast(centre, {0, 1, 0}, centre, nullptr, 1.0f);
    blast.m_Intensity[DAMAGETYPE_BLAST] = 300.0f;
    material->ApplyDamageEffects(blast);
}

void AIBug::PlayDeathSound(ResourceSound* sound, const Vec3& at) {
    if (!sound) return;
    StopDeathSound();
    m_pDeathPlayable = sound->CreatePlayable();
    if (!m_pDeathPlayable) return;
    if (AudioPlayable3DExtended* placed = m_pDeathPlayable->GetInterface3D()) placed->SetPosition(at);
    AudioPlayableManager::Instance().Play(m_pDeathPlayable, play_flags::kPlayBeside, nullptr, 0);
}

void AIBug::StopDeathSound() {
    if (!m_pDeathPlayable) return;
    if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) manager->Stop(m_pDeathPlayable);
    AudioPlayableManager::ReturnToResource(m_pDeathPlayable);
    m_pDeathPlayable = nullptr;
}

int AIBug::ChildComponent(int childPoint) const {
    const ResourceObjectModel* model = GetModel();
    if (!model || childPoint < 0) return -1;
    int32_t component = 0;
    const int column = int(GetRenderInstance()->GetDetailLevel());
    if (!model->GetPartComponent(childPoint, column, component) && !model->GetPartComponent(childPoint, 0, component))
        return -1;
    return component;
}

bool AIBug::ComponentMatrix(int component, Matrix44& out) const {
    const std::vector<Matrix44>& matrices = GetRenderInstance()->GetMatrices();
    if (component < 0 || size_t(component) >= matrices.size()) return false;
    out = matrices[size_t(component)];
    return true;
}

bool AIBug::ComponentCentre(int component, Vec3& centre, float* diagonal) const {
    const RenModel* model = GetRenderInstance()->GetModel();
    Matrix44 world;
    if (!model || component < 0 || !ComponentMatrix(component, world)) return false;
    const std::vector<RenBounds>& boxes = model->GetBounds();
    if (size_t(component) >= boxes.size()) return false;
    const RenBounds& box = boxes[size_t(component)];
    TransformPoint((box.minimum + box.maximum) * 0.5f, world, centre);
    if (diagonal) *diagonal = Vec3Length(box.maximum - box.minimum);
    return true;
}

void AIBug::PoseWithinBudget(int counterKind, ResourceObjectAnimationSet* fallback) {
    RenModelInstance& instance = *GetRenderInstance();
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    // Every bug is let through; the budget only counts what was evaluated this frame.
    ModelDetailManager::Instance().CountInFrame(0);
    if (counterKind >= 0 && counterKind < EntityFrameCounters::KIND_COUNT)
        ++EntityFrameCounters::Get().animated[counterKind];
    instance.MarkPartMatricesStale();
    if (!blends.GetBlends().empty()) {
        blends.Advance(StateMatrixGameTime());
        blends.Animate(instance);
        return;
    }
    ResourceObjectAnimation* clip = fallback && fallback->GetAnimationCount() > 0 ? fallback->GetAnimation(0) : nullptr;
    if (clip) clip->GetPlayback().Evaluate(instance, 0.0f);
}

void AIBug::CrushTest(WorldObject* carrier) {
    if (!carrier || !IsAlive() || !IsActive() || GetVulnerability() <= 0.0f) return;
    AABoundingBox box = GetWorldBox();
    const Vec3 centre = box.GetCentre();
    Collider sphere;
    sphere.m_Query.Set(centre, centre, 0.125f, 1.0f, 1.0f, 1.0f);
    if (carrier->TestCollider(sphere)) Kill(false, true, 1.0f);
}

void AIBug::StartRagDollPose(PoseAt pose, const AABoundingBox& box, float raise, float blast) {
    const double now = StateMatrixGameTime();
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    RenModelInstance& instance = *GetRenderInstance();
    SetMatrix(pose(*this, now));
    blends.Advance(now);
    instance.MarkPartMatricesStale();
    blends.Animate(instance);
    StartRagDoll();
    // The pose a tenth of a second on gives the body its first motion.
    SetMatrix(pose(*this, now + 0.1));
    blends.Advance(now + 0.1);
    instance.MarkPartMatricesStale();
    blends.Animate(instance);
    RagDoll* ragDoll = GetRagDoll();
    if (ragDoll) ragDoll->Activate(0.1f);
    GetWorldBox() = box;
    UpdateContext();
    if (!ragDoll) return;
    AABoundingBox kept = box;
    const Vec3 centre = kept.GetCentre();
    const Vec3 at{centre.x, centre.y + raise, centre.z};
    DamageInfo push(at, {0, 1, 0}, centre, nullptr, 1.0f);
    push.m_Intensity[DAMAGETYPE_BLAST] = blast;
    ragDoll->ApplyBlast(push);
}

void AIBug::FinishDeath(bool& killCounted) {
    SetMode(AIMODE_DEAD);
    SetActive(false);
    if (!killCounted) {
        killCounted = true;
        if (GetBugHooks().registerKill) GetBugHooks().registerKill(this, GetAggressor());
    }
    UnregisterAsTarget();
    if (AIGroup* group = GetGroup()) {
        group->RemoveIfMember(this);
        SetGroupAndMemberId(nullptr, -1);
    }
    GetCollisionInfo().SetFlags(COLTYPE_BULLET);
}

namespace {

const char* const kAnimTypeMember = "m_AnimType";
const char* const kAnimMember = "m_pAnim";
const char* const kAnimTime0Member = "m_AIAnimTime_0_";
const char* const kAnimTime1Member = "m_AIAnimTime_1_";

}  // namespace

void AIBug::DeclareAnimQuickSave(PQVariableSet* group, float time0, float time1) {
    group->Add(new PQVariableAbstractRef(kAnimTypeMember));
    group->Add(new PQVariableTemplate<int32_t>(kAnimMember, -1));
    group->Add(new PQVariableTemplate<float>(kAnimTime0Member, time0));
    group->Add(new PQVariableTemplate<float>(kAnimTime1Member, time1));
}

void AIBug::WriteAnimQuickSave(PQVariableSet* group, ResourceObjectAnimationSet* set, const AnimQuickSave& state) {
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kAnimTypeMember)) v->Set(set, true);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kAnimMember))
        v->SetValue(state.anim ? state.anim->GetId() : -1);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kAnimTime0Member)) v->SetValue(state.time0);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kAnimTime1Member)) v->SetValue(state.time1);
}

void AIBug::ReadAnimQuickSave(PQVariableSet* group, ResourceObjectAnimationSet* (*setOf)(int), int count,
                              AnimQuickSave& state) {
    state.type = -1;
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kAnimTypeMember))
        for (int i = 0; i < count; ++i)
            if (Abstract* target = v->GetTarget(); target && target == setOf(i)) state.type = i;
    state.anim = nullptr;
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kAnimMember); v && v->Get() >= 0)
        if (AnimationRegistry* registry = AnimationRegistry::Existing())
            state.anim = dynamic_cast<AIAnimation*>(registry->Get(v->Get()));
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kAnimTime0Member)) state.time0 = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kAnimTime1Member)) state.time1 = v->Get();
}
