/*
 * Places a model resource in the world and keeps its render instance, bounds, collision setup and
 * shader overrides in step with it. Data comes in from the property set through ReadVariables,
 * which converts old layouts and passes a ModelReading to ReadModel, and goes back out through
 * WriteVariables. The model's own box is kept apart from the world box: UpdateBounds derives the
 * second from the first and the current matrix, so the model box has to be in place beforehand.
 * Shader overrides are counted references whose owner is this model, and the owner is cleared
 * before an override is discarded.
 */
#include "models/WorldObjectModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "models/ModelTerrain.h"
#include "platform/math/Math.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/WorldObjectContext.h"

PQ_REGISTER_BUILDER(WorldObjectModel, 1);
// Older level files place detail models under this key; they are world models all the same.
PQ_REGISTER_BUILDER_ALIAS(WorldObjectModel, "class_ModelDetail", 0);

namespace {

const char* const kWorldObjectModelResourceRef = "ResourceRef";
const char* const kShaderOverrides = "ShaderOverrides";
const char* const kOldShaderOverrides = "Shader Overrides";
const char* const kPosition = "Position";
const char* const kAngle = "Angle";
const char* const kWorldObjectModelRender = "Render";
const char* const kCaster = "ShadowAtlasCaster";
const char* const kReceiver = "ShadowAtlasReceiver";
const char* const kOldEntity = "AIEntity";
const char* const kOldWarrior = "Editor_Model_Warrior";
const char* const kNewWarrior = "AIModel_Warrior";
const char* const kAxes[3] = {"x", "y", "z"};
const char* const kHeading = "Heading";
const char* const kPitch = "Pitch";
const char* const kRoll = "Roll";
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// Reads a member as a float whichever way it is stored. A null set, a missing member and text that
// does not parse all give 0, so callers need no checks of their own.
float FloatOf(PQVariableSet* set, const char* name) {
    PQVariable* member = set ? set->Find(name) : nullptr;
    if (!member) return 0.0f;
    if (auto* value = dynamic_cast<PQVariableFloat*>(member)) return value->Get();
    // A member added from an old layout holds its value as text.
    float value = 0.0f;
    return pqtext::Parse(member->ToString(), value) ? value : 0.0f;
}

void SetFloat(PQVariableSet* set, const char* name, float value) {
    if (auto* member = set ? set->FindAs<PQVariableFloat>(name) : nullptr) member->SetValue(value);
}

PQVariableSet* MakeFloatSet(const char* name, std::initializer_list<const char*> members) {
    auto* set = new PQVariableSet(name);
    for (const char* member : members) set->Add(new PQVariableFloat(member, 0.0f));
    return set;
}

// The box the eight corners of a box (its lowest corner and extent) make through an affine
// matrix, found without transforming them: per axis, each row's term is taken at its smaller
// end for the low side and its larger end for the high side, then summed in the order a corner
// sums them. Rounded addition never decreases when a term grows, so both sides come out
// exactly as the smallest and largest corner would (up to the sign of a zero). False, box
// untouched, when the matrix projects or a side is not finite: the corners answer then.
bool AffineCornerBox(const Vec3& minimum, const Vec3& extent, const Matrix44& m, Vec3& low, Vec3& high) {
    // Without a projecting column the fourth coordinate of each transformed corner is 1 and no
    // division is needed, which is what lets the axes be summed independently.
    if (m.m[0][3] != 0.0f || m.m[1][3] != 0.0f || m.m[2][3] != 0.0f || m.m[3][3] != 1.0f) return false;
    // The corners' coordinates, written as the corner loop writes them.
    const float ends[3][2] = {{minimum.x + 0.0f * extent.x, minimum.x + 1.0f * extent.x},
                              {minimum.y + 0.0f * extent.y, minimum.y + 1.0f * extent.y},
                              {minimum.z + 0.0f * extent.z, minimum.z + 1.0f * extent.z}};
    float lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        float sumLow = 0.0f, sumHigh = 0.0f;
        for (int row = 0; row < 3; ++row) {
            const float a = ends[row][0] * m.m[row][axis];
            const float b = ends[row][1] * m.m[row][axis];
            // A negative matrix entry swaps the ends. With x from 1 to 3, an entry of -2 and a
            // translation of 10, the terms are -2 and -6; if the other rows add nothing, the low
            // side is 4 and the high side 8.
            const float smaller = b < a ? b : a;
            const float larger = b > a ? b : a;
            sumLow = row == 0 ? smaller : sumLow + smaller;
            sumHigh = row == 0 ? larger : sumHigh + larger;
        }
        lo[axis] = sumLow + m.m[3][axis];
        hi[axis] = sumHigh + m.m[3][axis];
        if (!std::isfinite(lo[axis]) || !std::isfinite(hi[axis])) return false;
    }
    low = {lo[0], lo[1], lo[2]};
    high = {hi[0], hi[1], hi[2]};
    return true;
}

}  // namespace

WorldObjectModel::WorldObjectModel() {
    SetStorageClass(2);
    m_ModelBox.Set({0, 0, 0}, {0, 0, 0});
    SyncRenderBounds();
    // The instance is given the address of the member, not a box of its own, so SyncRenderBounds
    // can later change the values in place without another call here.
    m_RenderInstance.SetWorldBounds(&m_RenderBounds);
    m_RenderInstance.InvalidateCache();
}

WorldObjectModel::~WorldObjectModel() {
    // Whatever else holds them, the overrides of a model that goes are discarded with it.
    std::vector<ShaderParams*> overrides = GetShaderOverrides();
    // The raw pointers were copied out first, because clearing drops this model's references and
    // with them the way to reach the overrides.
    m_ShaderOverrides.clear();
    for (ShaderParams* override : overrides) {
        // Another holder or the clearing above may have ended an override already, so each pointer
        // is looked up among the live objects before it is used.
        if (!ObjectRegistry::Instance().FindLiveAs<ShaderParams>(override)) continue;
        override->SetOwner(nullptr);
        DiscardOverride(override);
    }
    // Runs while the render instance and this class's virtual functions are still in place; once a
    // base destructor runs, both are gone.
    RemoveFromContext();
}

// ---- Properties -----------------------------------------------------------------------------

void WorldObjectModel::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kWorldObjectModelResourceRef));
    set->Add(new PQVariableListAbstractRef(kShaderOverrides));
    set->Add(MakeFloatSet(kPosition, {kAxes[0], kAxes[1], kAxes[2]}));
    set->Add(MakeFloatSet(kAngle, {kHeading, kPitch, kRoll}));
    set->Add(new PQVariableBool(kWorldObjectModelRender, true));
    set->Add(new PQVariableBool(kCaster, false));
    set->Add(new PQVariableBool(kReceiver, false));
    // Old names read from a script reach ReadVariables, which converts them.
    set->SetAcceptsNewMembers(true);
}

void WorldObjectModel::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // The list under the old spelling is dropped, not converted; overrides are read from the
    // current name alone.
    if (set->Find(kOldShaderOverrides)) set->RemoveByName(kOldShaderOverrides);
    if (IsDummyEntity()) return;

    ReadOverrides(set->FindAs<PQVariableListAbstractRef>(kShaderOverrides));

    auto* resourceRef = set->FindAs<PQVariableAbstractRef>(kWorldObjectModelResourceRef);
    auto* position = set->FindAs<PQVariableSet>(kPosition);
    auto* angle = set->FindAs<PQVariableSet>(kAngle);
    // The old layout kept the model and placement in a nested entity set.
    if (auto* old = set->FindAs<PQVariableSet>(kOldEntity); old && old->Find(kWorldObjectModelResourceRef)) {
        // Values from the nested set replace those already read into the current members. The
        // three old members are then removed, so a later read does not copy them over newer values
        // again.
        if (resourceRef) resourceRef->FromString(old->Find(kWorldObjectModelResourceRef)->ToString(), true);
        if (auto* oldPosition = old->FindAs<PQVariableSet>(kPosition); oldPosition && position)
            oldPosition->CopyInto(*position, false, true);
        if (auto* oldAngle = old->FindAs<PQVariableSet>(kAngle); oldAngle && angle)
            oldAngle->CopyInto(*angle, false, true);
        old->RemoveByName(kWorldObjectModelResourceRef);
        old->RemoveByName(kPosition);
        old->RemoveByName(kAngle);
    }
    // Comes after the nested set is converted, so that an old model name brought over from there
    // is replaced too.
    if (resourceRef && resourceRef->ToString() == kOldWarrior) resourceRef->FromString(kNewWarrior, true);

    // The pointers in a reading stay null for properties that are absent, and ReadModel then
    // leaves the matching state alone. They point into local variables and into the property set,
    // so the reading must be used before either goes away.
    ModelReading reading;
    const std::string resource = resourceRef ? resourceRef->ToString() : std::string();
    if (resourceRef) reading.resource = &resource;
    reading.position = {FloatOf(position, kAxes[0]), FloatOf(position, kAxes[1]),
                        FloatOf(position, kAxes[2])};
    reading.heading = FloatOf(angle, kHeading);
    reading.pitch = FloatOf(angle, kPitch);
    reading.roll = FloatOf(angle, kRoll);
    auto* render = set->FindAs<PQVariableBool>(kWorldObjectModelRender);
    auto* caster = set->FindAs<PQVariableBool>(kCaster);
    auto* receiver = set->FindAs<PQVariableBool>(kReceiver);
    if (render) reading.render = &render->Get();
    if (caster) reading.caster = &caster->Get();
    if (receiver) reading.receiver = &receiver->Get();
    ReadModel(reading);
}

// Replaces the model's references with those the list names. A null list therefore leaves the
// model without overrides, and elements that do not resolve or have no name are passed over.
void WorldObjectModel::ReadOverrides(const PQVariableListAbstractRef* list) {
    // Overrides named by the script, bound to this model.
    m_ShaderOverrides.clear();
    if (!list) return;
    std::vector<ShaderParams*> named;
    for (const PQVariableAbstractRef& element : list->GetElements())
        if (auto* override = element.GetTargetAs<ShaderParams>();
            override && !override->GetName().empty())
            named.push_back(override);
    for (ShaderParams* override : named) {
        override->SetPackage(GetPackage());
        override->SetOwner(this);
        m_ShaderOverrides.emplace_back(override);
    }
}

// Applies a reading in a fixed order: model and its box, then placement, then the render instance,
// then the shadow flags. When the model does not resolve, the placement and shadow flags are still
// taken, but the instance and its visibility stay as they were.
void WorldObjectModel::ReadModel(const ModelReading& reading) {
    if (reading.resource) m_Model.SetByName(*reading.resource);
    ResourceObjectModel* model = m_Model.Get();
    if (model && model->GetRenderModel()) {
        const std::vector<RenBounds>& bounds = model->GetRenderModel()->GetBounds();
        // Entry 0 bounds the whole model; the entries after it belong to the components. A model
        // without boxes leaves the previous box in force.
        if (!bounds.empty()) m_ModelBox.Set(bounds[0].minimum, bounds[0].maximum);
    }

    SetPosition(reading.position);
    // The arguments run pitch, heading, roll, matching the x, y and z that WriteVariables takes
    // from GetAngles. The properties hold degrees, so a heading of 90 arrives as about 1.5708.
    SetRotation(reading.pitch * kDegreesToRadians, reading.heading * kDegreesToRadians,
                reading.roll * kDegreesToRadians);

    if (model) {
        m_RenderInstance.SetModel(model->GetRenderModel());
        if (reading.render) SetRender(*reading.render);
        // The component matrices exist only now.
        UpdateBounds();
    }
    if (reading.caster) m_ShadowAtlasCaster = *reading.caster;
    if (reading.receiver) m_ShadowAtlasReceiver = *reading.receiver;
    ApplyRenderShadowFlags();
}

// The reverse of ReadVariables: the current state goes into whichever members exist, with angles
// turned back into degrees.
void WorldObjectModel::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* list = set->FindAs<PQVariableListAbstractRef>(kShaderOverrides)) {
        list->Clear();
        for (ShaderParams* override : GetShaderOverrides()) list->Append(override->GetName(), true);
    }
    if (auto* resourceRef = set->FindAs<PQVariableAbstractRef>(kWorldObjectModelResourceRef)) {
        // When no model is resolved the member keeps its text, so the name of a resource that
        // could not be found is not lost on saving. The render switch below follows the same rule.
        if (ResourceObjectModel* model = m_Model.Get())
            resourceRef->Set(model, true);
    }
    const Vec3 position = GetPosition();
    auto* positionSet = set->FindAs<PQVariableSet>(kPosition);
    SetFloat(positionSet, kAxes[0], position.x);
    SetFloat(positionSet, kAxes[1], position.y);
    SetFloat(positionSet, kAxes[2], position.z);
    const Vec3 angles = GetAngles();
    auto* angleSet = set->FindAs<PQVariableSet>(kAngle);
    SetFloat(angleSet, kHeading, angles.y * kRadiansToDegrees);
    SetFloat(angleSet, kPitch, angles.x * kRadiansToDegrees);
    SetFloat(angleSet, kRoll, angles.z * kRadiansToDegrees);
    if (m_Model.Get())
        if (auto* render = set->FindAs<PQVariableBool>(kWorldObjectModelRender)) render->SetValue(m_RenderInstance.IsVisible());
    if (auto* caster = set->FindAs<PQVariableBool>(kCaster)) caster->SetValue(m_ShadowAtlasCaster);
    if (auto* receiver = set->FindAs<PQVariableBool>(kReceiver)) {
        // The lock is lifted for the write and set again afterwards, so the member ends up value
        // locked whatever state it was in before.
        receiver->SetLockState(0);
        receiver->SetValue(m_ShadowAtlasReceiver);
        receiver->SetLockState(kVariableValueLocked);
    }
}

// ---- Placement ------------------------------------------------------------------------------

void WorldObjectModel::OnEnterContext() {
    // Entering a context puts the render instance into that context's scene; OnLeaveContext takes
    // it out by setting a null scene.
    if (WorldObjectContext* context = GetContext()) m_RenderInstance.SetScene(&context->GetRenderScene());
}

void WorldObjectModel::OnLeaveContext() {
    m_RenderInstance.SetScene(nullptr);
}

// Rebuilds the world box from the model box and the current matrix, then passes the result on to
// rendering. It must run again after either input changes.
void WorldObjectModel::UpdateBounds() {
    const Matrix44& world = GetMatrix();
    const Vec3 minimum = m_ModelBox.GetMin();
    const Vec3 extent = m_ModelBox.GetMax() - minimum;
    AABoundingBox& box = GetWorldBox();
    Vec3 low, high;
    if (AffineCornerBox(minimum, extent, world, low, high)) {
        box.Set(low, high);
    } else {
        // The slower path for projecting matrices and sides that are not finite: the box is
        // emptied and grown by each of the eight transformed corners, i, j and k choosing the low
        // or high end per axis.
        box.Reset();
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k)
                    box.AddPoint(Vec3TransformCoord({minimum.x + float(i) * extent.x, minimum.y + float(j) * extent.y,
                                                     minimum.z + float(k) * extent.z},
                                                    world));
    }
    m_RenderInstance.MarkPartMatricesStale();
    // The instance reads the copy in m_RenderBounds, so it is brought up to date before
    // InvalidateRender is called.
    SyncRenderBounds();
    InvalidateRender();
}

void WorldObjectModel::SyncRenderBounds() {
    m_RenderBounds.minimum = GetWorldBox().GetMin();
    m_RenderBounds.maximum = GetWorldBox().GetMax();
}

// Returns null when the instance has no model, otherwise a pointer to a member that this object
// owns. A later call may refill that member, so a caller should not keep the contents across a
// change of matrices.
const AnimatedBoneBoxes* WorldObjectModel::GetAnimatedBoneBoxes() const {
    RenModel* renderModel = m_RenderInstance.GetModel();
    if (!renderModel) return nullptr;
    auto& bones = const_cast<AnimatedBoneBoxes&>(m_BoneBoxes);
    const std::vector<RenBounds>& bounds = renderModel->GetBounds();
    // The instance is mutable: read through a constant view, which leaves the stamp alone.
    const RenModelInstance& instance = m_RenderInstance;
    const std::vector<Matrix44>& matrices = instance.GetMatrices();
    // Box i of the model hangs from instance matrix i: the world matrix for the whole model,
    // then the components. Asked at every query that reaches the model (each ray of a bouncing
    // particle near it): while the instance's matrices keep their stamp (a new model changes it
    // too, and a model's bounds are set as it is built) the copy is as it was.
    const size_t count = std::min(bounds.size(), matrices.size());
    const uint64_t stamp = instance.GetMatricesStamp();
    // The count is compared as well as the stamp, so a cached set of another size is refilled even
    // if the stamps agree.
    if (stamp == bones.stamp && bones.matrices.size() == count) return &m_BoneBoxes;
    bones.matrices.assign(matrices.begin(), matrices.begin() + static_cast<std::ptrdiff_t>(count));
    bones.boxes.resize(count);
    for (size_t i = 0; i < count; ++i) bones.boxes[i].Set(bounds[i].minimum, bounds[i].maximum);
    bones.stamp = stamp;
    return &m_BoneBoxes;
}

const CollisionPolygonData* WorldObjectModel::GetCollisionPolygonData() const {
    ResourceObjectModel* model = m_Model.Get();
    return model ? model->GetCollisionData() : nullptr;
}

// Combines the flags of all the model's resolved physical materials, limited to the default flags.
// If that leaves nothing, the default physical material answers, without that limit; with no model
// or no default material the result is 0.
uint32_t WorldObjectModel::GetCollisionPolygonFlags() const {
    ResourceObjectModel* model = m_Model.Get();
    if (!model) return 0;
    uint32_t flags = 0;
    for (const auto& entry : model->GetPhysicalMaterials())
        if (entry.second && entry.second->Get())
            flags |= MaterialCollisionFlags(entry.second->Get(), 0) & CollisionInfo::kDefaultFlags;
    if (flags) return flags;
    const ResourceMaterial* fallback = model->GetDefaultPhysicalMaterial();
    return fallback ? MaterialCollisionFlags(fallback, 0) : 0;
}

// ---- Render ---------------------------------------------------------------------------------

void WorldObjectModel::SetRender(bool render) {
    m_RenderInstance.SetVisible(render);
}

bool WorldObjectModel::IsShadowAtlasCaster() const {
    // The class key has to match exactly, so an object of a derived class with its own key answers
    // false even with the flag set. WriteVariables saves the stored flag, not this answer.
    return m_ShadowAtlasCaster && GetClassKey() == StaticClassKey();
}

bool WorldObjectModel::IsShadowAtlasReceiver() const {
    return m_ShadowAtlasReceiver && GetClassKey() == StaticClassKey();
}

void WorldObjectModel::ApplyRenderShadowFlags() {
    // The instance keeps one flag for the shadows it casts; the atlas receiver has no switch on
    // the instance yet.
    if (IsShadowAtlasCaster()) m_RenderInstance.SetCastsShadows(true);
}

// Changes the model without recomputing the world box, so the caller has to follow it with a
// matrix update, as ConvertToTerrain does. Null takes the model off the instance but leaves the
// last model box as it was.
void WorldObjectModel::SetModel(ResourceObjectModel* model) {
    m_Model.Set(model);
    if (model && model->GetRenderModel()) {
        const std::vector<RenBounds>& bounds = model->GetRenderModel()->GetBounds();
        if (!bounds.empty()) m_ModelBox.Set(bounds[0].minimum, bounds[0].maximum);
    }
    m_RenderInstance.SetModel(model ? model->GetRenderModel() : nullptr);
}

// ---- Collision and damage -------------------------------------------------------------------

const ResourceMaterial* WorldObjectModel::GetModelMaterial() const {
    ResourceObjectModel* model = m_Model.Get();
    return model ? model->GetDefaultPhysicalMaterial() : nullptr;
}

// Copies the collision setup of the model resource into this object's CollisionInfo. A model
// without collidable info leaves that object untouched.
void WorldObjectModel::CreateCollidables() {
    ResourceObjectModel* model = m_Model.Get();
    if (!model) return;
    ResourceObjectCollidableInfo* info = model->GetCollidableInfo();
    if (!info) return;
    CollisionInfo& collision = GetCollisionInfo();
    const ResourceMaterial* material = model->GetDefaultPhysicalMaterial();
    collision.SetOwnMaterial(material);
    // With no material every flag in the mask is set; with one, its flags are cut down to the
    // mask.
    collision.SetFlags(material ? MaterialCollisionFlags(material, kCollisionFlagMask) & kCollisionFlagMask
                                : kCollisionFlagMask);
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        collision.SetCollidable(level, info->GetCollidableType(level), 1.0f);
    // The ranges come either from SetAutoRanges or one by one from the resource, never from both.
    if (info->IsAutoRanges()) {
        collision.SetAutoRanges();
    } else {
        for (int range = 0; range < ResourceObjectCollidableInfo::kRangeCount; ++range)
            collision.SetFarDistance(range, info->GetRange(range));
    }
}

void WorldObjectModel::ApplyDamage(DamageInfo& damage) {
    // The material is asked of the collision info, where CreateCollidables put the model's
    // default, and not of the model itself.
    ApplyMaterialDamageEffects(GetCollisionInfo().GetMaterial(), damage);
}

// ---- Shader overrides -----------------------------------------------------------------------

std::vector<ShaderParams*> WorldObjectModel::GetShaderOverrides() const {
    // References that do not resolve are left out, so the result can be shorter than
    // m_ShaderOverrides and its indices need not match.
    std::vector<ShaderParams*> overrides;
    for (const ResourcePtr<ShaderParams>& reference : m_ShaderOverrides)
        if (ShaderParams* override = reference.Get()) overrides.push_back(override);
    return overrides;
}

// Ends an override that nobody should use any more. In the building phase the object is kept but
// marked: "Rock_Override" becomes "DELETEME_Rock_Override" and moves to the DELETEME package. In
// other phases it is deleted, so callers must have dropped their references and must not touch the
// pointer afterwards.
void WorldObjectModel::DiscardOverride(ShaderParams* override) {
    if (!override) return;
    if (ObjectRegistry::Instance().GetPhase() == PHASE_BUILDING) {
        override->SetName("DELETEME_" + override->GetName());
        override->SetPackageByName("DELETEME");
        override->WriteVariables();
        return;
    }
    delete override;
}

// Lets go of all overrides and discards those that no one else holds. A count of 1 means this
// model's reference is the last; an override with a count of 2 survives with its owner unchanged.
void WorldObjectModel::ReleaseShaderOverrides() {
    std::vector<ShaderParams*> alone;
    for (const ResourcePtr<ShaderParams>& reference : m_ShaderOverrides)
        if (ShaderParams* override = reference.Get(); override && override->GetRefCount() == 1)
            alone.push_back(override);
    // The counts had to be read before this line, since clearing lowers them.
    m_ShaderOverrides.clear();
    for (ShaderParams* override : alone) {
        override->SetOwner(nullptr);
        DiscardOverride(override);
    }
}

// Replaces the model's overrides with named copies of the templates. Overrides named in the
// property list go first, then those still referenced, and then each live template is cloned,
// named, bound to this model and entered in both places.
void WorldObjectModel::ApplyShaderOverrides(const std::vector<ShaderParams*>& templates) {
    PQVariableSet* set = FindVariableSet();
    PQVariableListAbstractRef* list = set ? set->FindAs<PQVariableListAbstractRef>(kShaderOverrides) : nullptr;
    if (list) {
        std::vector<ShaderParams*> named;
        for (const PQVariableAbstractRef& element : list->GetElements())
            if (auto* override = element.GetTargetAs<ShaderParams>()) named.push_back(override);
        for (ShaderParams* override : named) {
            override->SetOwner(nullptr);
            // Every reference to the override is erased, duplicates included, so that the count
            // tested below reflects other holders alone.
            for (auto it = m_ShaderOverrides.begin(); it != m_ShaderOverrides.end();) {
                if (it->Get() == override)
                    it = m_ShaderOverrides.erase(it);
                else
                    ++it;
            }
            if (override->GetRefCount() == 0) DiscardOverride(override);
        }
        list->Clear();
    }
    ReleaseShaderOverrides();
    for (ShaderParams* source : templates) {
        // A template may itself have been one of the overrides discarded above, so it is checked
        // among the live objects before it is cloned.
        if (!ObjectRegistry::Instance().FindLiveAs<ShaderParams>(source)) continue;
        ShaderParams* copy = source->Clone();
        if (!copy) continue;
        copy->SetPackage(GetPackage());
        // A model "Rock" and a shader "Glow" give "Rock_Glow_Override".
        const std::string name = source->GetShader()
                                     ? GetName() + "_" + source->GetShader()->GetName() + "_Override"
                                     : GetName() + "_Unknown_Shader_Override";
        Abstract* holder = ObjectRegistry::Instance().FindByName(name);
        if (auto* taken = dynamic_cast<ShaderParams*>(holder)) {
            // An earlier override under this name loses its owner and gives up the name: it is
            // renamed if something still refers to it and discarded if not.
            taken->SetOwner(nullptr);
            if (taken->GetRefCount() != 0)
                taken->SetName("RENAMED_" + name);
            else
                DiscardOverride(taken);
            holder = ObjectRegistry::Instance().FindByName(name);
        }
        // The name is looked up again after the holder was moved aside. If some other kind of
        // object has it, the copy goes on without this name.
        if (!holder) copy->SetName(name);
        copy->SetOwner(this);
        copy->WriteVariables();
        m_ShaderOverrides.emplace_back(copy);
        if (list) list->Append(copy->GetName(), true);
    }
}

// ---- Conversion -----------------------------------------------------------------------------

bool WorldObjectModel::ConvertToTerrain() {
    ResourceObjectModel* model = m_Model.Get();
    // Refuses, with nothing changed, unless the model is visible and at least one of its collision
    // levels uses polygons.
    if (!model || !m_RenderInstance.IsVisible()) return false;
    ResourceObjectCollidableInfo* info = model->GetCollidableInfo();
    if (!info) return false;
    bool polygon = false;
    for (int level = 0; level < ResourceObjectCollidableInfo::kLevelCount; ++level)
        polygon = polygon || info->GetCollidableType(level) == COLLIDABLE_POLYGON;
    if (!polygon) return false;
    const std::string oldName = GetName();
    auto* terrain = new ModelTerrain;
    // The old object is renamed, not deleted: "Rock" becomes "REMOVE_ME_Rock" and the terrain
    // "Rock_Converted". The name was saved beforehand because both new names are built from it.
    SetName("REMOVE_ME_" + oldName);
    terrain->SetName(oldName + "_Converted");
    terrain->SetPackage(GetPackage());
    terrain->SetModel(model);
    // Writing through the reference tells the terrain nothing, so the two calls after it report
    // the new matrix and mark the stored position stale.
    terrain->GetMatrix() = GetMatrix();
    terrain->OnMatrixChanged();
    terrain->MarkPositionStale();
    terrain->SetRender(m_RenderInstance.IsVisible());
    terrain->SetLockedContext(GetLockedContext());
    // The state set by the calls above is first written into the properties and then read back, so
    // the terrain also goes through its normal reading path.
    terrain->WriteVariables();
    terrain->ReadVariables();
    return true;
}

// ---- Impact sounds --------------------------------------------------------------------------

ResourceObject* WorldObjectModel::GetImpactSound(int index) const {
    // An index out of range and a slot that was never set both give null; the range is tested
    // first because it guards the array access.
    if (index < 0 || index >= kImpactSoundCount || !m_ImpactSounds[index]) return nullptr;
    return m_ImpactSounds[index]->Get();
}

void WorldObjectModel::SetImpactSound(int index, const std::string& name) {
    if (index < 0 || index >= kImpactSoundCount) return;
    // A new reference replaces the slot's old one, which is released with it.
    m_ImpactSounds[index] = std::make_unique<ResourcePtr<ResourceObject>>(name);
}
