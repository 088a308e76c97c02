#include "ai/bugs/AIBug.h"

#include <algorithm>

#include "ai/AIAnimation.h"
#include "ai/AIFuzzyTargetting.h"
#include "ai/AIGroup.h"
#include "ai/AIStateMatrix.h"
#include "ai/EntityCombatant.h"
#include "ai/bugs/BugKindData.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "models/animation/AnimationRegistry.h"
#include "core/RandomR250.h"
#include "game/objects/EntityFrameCounters.h"
#include "models/ModelDetailManager.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "render/models/RenModelInstance.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/materials/ResourceMaterial.h"
#include "player/AIPlayer.h"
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

bool AIBug::TakeHit(const DamageInfo& info, const HitRule& rule) {
    if (!IsActive() && GetHealth() > 0.0f) return false;
    SetAggressor(ObjectRegistry::Instance().FindLiveAs<AIEntity>(info.m_pAggressor));
    for (int type = DAMAGETYPE_PIERCESOFT; type <= DAMAGETYPE_PSIOPS; ++type) {
        if (!(info.m_Intensity[type] > 0.0f)) continue;
        if (type == DAMAGETYPE_ELECTRICITY && rule.electricityOnlyInPlay && !IsActive()) continue;
        const float loss = KindLoss(info, type, rule.strengthBase);
        LoseHealthOrDie(loss, rule.nonPlayerFactor);
        if (type == DAMAGETYPE_HEAT && GetMode() >= AIMODE_DYING && loss > rule.burnAbove)
            UpdateAttachedParticles(1, 1.0f, 1.0f);
    }
    return true;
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

int32_t AIBug::SlotBone(int slot) const {
    const ResourceObjectModel* model = GetModel();
    if (!model) return 0;
    int32_t bone = 0;
    const int column = int(GetRenderInstance()->GetDetailLevel());
    if (!model->GetPartComponent(slot, column, bone) && !model->GetPartComponent(slot, 0, bone)) return 0;
    return bone;
}

bool AIBug::SlotMatrix(int slot, Matrix44& out) const {
    const int32_t bone = SlotBone(slot);
    const std::vector<Matrix44>& matrices = GetRenderInstance()->GetMatrices();
    if (bone <= 0 || size_t(bone) >= matrices.size()) return false;
    out = matrices[size_t(bone)];
    return true;
}

bool AIBug::PartMatrix(int part, Matrix44& out) const {
    const std::vector<Matrix44>& matrices = GetRenderInstance()->GetMatrices();
    if (part < 0 || size_t(part) >= matrices.size()) return false;
    out = matrices[size_t(part)];
    return true;
}

bool AIBug::PartCentre(int part, Vec3& out, Vec3* size) const {
    const RenModelInstance* instance = GetRenderInstance();
    const RenModel* model = instance->GetModel();
    if (!model || part < 0) return false;
    const std::vector<RenBounds>& boxes = model->GetBounds();
    const std::vector<Matrix44>& matrices = instance->GetMatrices();
    const size_t p = size_t(part);
    if (p >= boxes.size() || p >= matrices.size()) return false;
    const Vec3 centre = (boxes[p].minimum + boxes[p].maximum) * 0.5f;
    if (size) *size = boxes[p].maximum - boxes[p].minimum;
    TransformPoint(centre, matrices[p], out);
    return true;
}

void AIBug::WearModel(ResourceObjectModel* model) {
    if (!model) return;
    if (GetModel() != model) SetModel(model);
    GetRenderInstance()->SetModel(model->GetRenderModel());
    GetRenderInstance()->SetVisible(true);
}

void AIBug::AddChildPoints(ResourceObjectModel* model, const std::vector<const char*>& names) {
    if (!model || model->GetPartRowCount() != 0) return;
    int row = 0;
    for (const char* name : names) model->AddPartSlot(row++, name);
}

bool AIBug::SlotCentre(int slot, Vec3& out, Vec3* size) const {
    const int32_t bone = SlotBone(slot);
    return bone > 0 && PartCentre(bone, out, size);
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

bool AIBug::Strike(AIEntity& target, const Vec3& centre, float radius, float pierceHard) {
    Collider query;
    query.m_Query.Set(centre, centre, radius, 1.0f, 1.0f, 1.0f);
    if (!target.TestCollider(query)) return false;
    const Vec3 point = query.m_Query.m_Contact;
    const Vec3 normal = query.m_Query.m_Normal;
    if (auto* player = dynamic_cast<AIPlayer*>(&target)) {
        player->PlayWarriorAttackSound();
        const Matrix44& m = GetMatrix();
        query.m_Query.Set(point - Vec3{m.m[2][0], m.m[2][1], m.m[2][2]}, point, 0.0f, 1.0f, 1.0f, 1.0f);
        query.m_Query.SetContact(point, normal);
    }
    DamageInfo damage(point, normal, query.m_Query.m_Start, this, 1.0f);
    damage.m_Intensity[DAMAGETYPE_PIERCEHARD] = pierceHard;
    target.ApplyDamage(damage);
    return true;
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

void AIBug::CountKindKill() {
    if (BugKindData* data = GetKindData()) ++data->kills;
}

void AIBug::EndLife() {
    SetMode(AIMODE_DEAD);
    SetActive(false);
    if (!m_KillCounted) {
        m_KillCounted = true;
        CountKindKill();
        RegisterEntityDeath(this, GetAggressor());
    }
    UnregisterAsTarget();
    if (AIGroup* group = GetGroup()) {
        group->RemoveIfMember(this);
        SetGroupAndMemberId(nullptr, -1);
    }
}

void AIBug::FinishDeath() {
    EndLife();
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

void AIBug::WriteMoveQuickSave(PQVariableSet* group) {
    WriteAnimQuickSave(group, KindAnimSet(m_AnimType), {m_AnimType, m_pAnim, m_AIAnimTime_0_, m_AIAnimTime_1_});
}

void AIBug::ReadMoveQuickSave(PQVariableSet* group) {
    AnimQuickSave state{m_AnimType, m_pAnim, m_AIAnimTime_0_, m_AIAnimTime_1_};
    state.type = -1;
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kAnimTypeMember))
        if (const BugKindData* data = GetKindData())
            for (int i = 0; i < int(data->anims.size()); ++i)
                if (Abstract* target = v->GetTarget(); target && target == data->AnimSet(i)) state.type = i;
    state.anim = nullptr;
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kAnimMember); v && v->Get() >= 0)
        if (AnimationRegistry* registry = AnimationRegistry::Existing())
            state.anim = dynamic_cast<AIAnimation*>(registry->Get(v->Get()));
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kAnimTime0Member)) state.time0 = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kAnimTime1Member)) state.time1 = v->Get();
    m_AnimType = state.type;
    m_pAnim = state.anim;
    m_AIAnimTime_0_ = state.time0;
    m_AIAnimTime_1_ = state.time1;
}

// ---- The kind's class data ----------------------------------------------------------------------

void AIBug::AddClassUser() {
    BugKindData* data = GetKindData();
    if (data && ++data->users == 1) LoadClassData();
}

void AIBug::RemoveClassUser() {
    BugKindData* data = GetKindData();
    if (data && data->users > 0 && --data->users == 0) FreeClassData();
}

void AIBug::LoadClassData() {
    if (BugKindData* data = GetKindData()) data->FindAnims();
}

void AIBug::FreeClassData() {
    if (BugKindData* data = GetKindData()) data->Release();
}

ResourceObjectRocketTargetInfo* AIBug::GetRocketTargetInfo() {
    const BugKindData* data = GetKindData();
    return data ? data->rocketTargets.Get() : nullptr;
}

void AIBug::SetUpKindModels(const char* modelName, const char* deadName, const char* targetsName) {
    BugKindData* data = GetKindData();
    if (!data) return;
    data->Request(modelName, deadName, targetsName);
    AddKindChildPoints();
    WearModel(data->model.Get());
}

void AIBug::AddKindChildPoints() {
    if (BugKindData* data = GetKindData()) AddChildPoints(data->model.Get(), data->childNames);
}

bool AIBug::WearsLiveModel() const {
    const BugKindData* data = GetKindData();
    return data && GetModel() && GetModel() == data->model.Get();
}

ResourceObjectAnimationSet* AIBug::KindAnimSet(int anim) const {
    const BugKindData* data = GetKindData();
    return data ? data->AnimSet(anim) : nullptr;
}

bool AIBug::Pick(int anim, eVariantPick how, float& length) {
    AIAnimation* animation = PickVariant(KindAnimSet(anim), how, length);
    if (!animation) return false;
    m_pAnim = animation;
    m_AnimType = anim;
    return true;
}

float AIBug::PickStartLength(int anim, float missing) {
    float length = missing;
    if (Pick(anim, VARIANT_UNIT, length)) length *= 0.75f + 0.5f * RandomUnitR250();
    return length;
}

void AIBug::PlayMove(double time0, double time1) {
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    blends.Clear();
    blends.QueueAnimation(m_pAnim, time0, time1, 0.0f, 1.0f, 1.0f, 1.0f);
    m_AIAnimTime_0_ = 0.0f;
    m_AIAnimTime_1_ = 1.0f;
}

void AIBug::LoseHealthOrDie(float amount, float nonPlayerFactor) {
    if (!LoseScaledHealth(amount, nonPlayerFactor)) return;
    SetMode(AIMODE_DYING);
    DecideDeath();
}

void AIBug::Kill(bool setOnFire, bool gib, float gibForce) {
    if (GetMode() >= AIMODE_DYING || GetVulnerability() <= 0.0f) return;
    SetAggressor(nullptr);
    SetHealth(-1.0f);
    SetMode(AIMODE_DYING);
    if (!gib)
        DecideDeath();
    else if (!GetRagDoll())
        StartGib(gibForce);
    if (setOnFire) UpdateAttachedParticles(1, 1.0f, 1.0f);
}

bool AIBug::PoseForBounds(int counterKind, ResourceObjectAnimationSet* fallback) {
    if (GetRagDoll()) return false;
    if (!IsDummy()) PoseWithinBudget(counterKind, fallback);
    return true;
}

void AIBug::FitWorldBox(const Vec3* centre, const Vec3& below, const Vec3& above) {
    AABoundingBox box;
    if (centre) {
        box.Set(*centre - below, *centre + above);
        GetWorldBox() = box;
    } else {
        box.Reset();
        GetWorldBounds(box);
        if (box.IsBounded() && box.GetMin().x <= box.GetMax().x) GetWorldBox() = box;
    }
    SyncRenderBounds();
}
