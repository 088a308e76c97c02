/*
 * Keeps one block of class data per dropship kind, loaded when its first craft is built and
 * dropped with its last, and builds three craft on top of it. The flight runs in AIFlyingVehicle;
 * the code here feeds it the kind's speeds, animations and sounds and requests modes through
 * Takeoff and Land. Contrails are made in BuildCollidables and released in the destructor. The
 * grunt owns a stowed squad until Disembark hands it off, while the marauder places its player
 * each frame after the flight step. Squad, speech and rider references are written in any phase,
 * contrails and seat state only in quick saves.
 */
#include "ai/vehicles/AIDropship.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntityGeometry.h"
#include "ai/AIRules.h"
#include "ai/humans/AISquad.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceObjectSpeechDropship.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "particles/effects/ResourceObjectSFXFlyingVehicle.h"
#include "particles/resources/ResourceParticleConTrail.h"
#include "player/AIPlayer.h"
#include "world/Collider.h"

PQ_REGISTER_BUILDER(AIDropshipCargo);
PQ_REGISTER_BUILDER(AIDropshipGrunt);
PQ_REGISTER_BUILDER(AIDropshipMarauder);

// Indexed by Kind, then by trail, so the rows must stay in enum order. Within a row, trails 0 and
// 1 are one pair mirrored in x and trails 2 and 3 another; BuildCollidables gives each pair its
// own resource.
const Vec3 AIDropship::kConTrailOffsets[AIDropship::KIND_COUNT][AIDropship::kConTrailCount] = {
    {{-12.5f, 5.0f, -5.0f}, {12.5f, 5.0f, -5.0f}, {-2.5f, 12.0f, -7.5f}, {2.5f, 12.0f, -7.5f}},
    {{-4.7f, 0.4f, -1.0f}, {4.7f, 0.4f, -1.0f}, {-3.7f, 3.7f, -5.0f}, {3.7f, 3.7f, -5.0f}},
    {{-4.5f, 3.25f, -1.0f}, {4.5f, 3.25f, -1.0f}, {-2.25f, 6.25f, -11.0f}, {2.25f, 6.25f, -11.0f}},
};

namespace {

// The name a reference to nothing carries: releasing by it leaves no name waiting.
const char* const kDropshipNoResource = "_NULL_";
// Entry i belongs to m_pConTrail[i]. Declaring, reading and writing find a trail by this name, so
// all three must go through the same table.
const char* const kDropshipConTrailNames[AIDropship::kConTrailCount] = {"m_pConTrail_0_", "m_pConTrail_1_", "m_pConTrail_2_",
                                                                 "m_pConTrail_3_"};
const char* const kSquad = "Squad";
const char* const kSpeech = "Speech Resource";
const char* const kMarauder = "Marauder";
const char* const kDisembarking = "m_bDisembarking";
const char* const kSeat = "m_MarauderPos";
const char* const kView = "m_MarauderAng";

// The values index both kAnimationNames and the animations array of the class data, so a new entry
// needs its name at the same position, with ANIM_COUNT kept last.
enum Animation : int { ANIM_LANDING = 0, ANIM_FLYTOHOVER, ANIM_DESCEND, ANIM_HOVER, ANIM_COUNT };
const char* const kAnimationNames[ANIM_COUNT] = {"Landing", "FlyToHover", "Descend", "Hover"};

// The fixed differences between kinds. Both numbers are tuning indices, not speeds or angles
// themselves.
struct KindInfo {
    const char* model;
    bool animated;
    const char* quickSave;
    // For the grunt the three indices are 1361, 1362 and 1363, directly followed by its rotation
    // rate at 1364.
    int speedSlow;  // then medium and fast
    int rotationRate;
    eAITypeID type;
};

// Rows follow the order of AIDropship::Kind, which indexes this table directly.
const KindInfo kKinds[AIDropship::KIND_COUNT] = {
    {"AIModel_DropshipCargo", false, "QUICKSAVE_AIDropshipCargo", 1376, 1379, AITYPEID_DROPSHIPCARGO},
    {"AIModel_Dropship", true, "QUICKSAVE_AIDropshipGrunt", 1361, 1364, AITYPEID_DROPSHIPGRUNT},
    {"AIModel_DropshipMarauder", true, "QUICKSAVE_AIDropshipMarauder", 1365, 1368, AITYPEID_DROPSHIPMARAUDER},
};
// Shared by all three kinds: the first is for trails 0 and 1, the second for trails 2 and 3.
const char* const kConTrailResources[2] = {"ConTrail_Resource_DropShipGrunt1", "ConTrail_Resource_DropShipGrunt2"};

// The animation pointers are plain ones that keep nothing alive, which is why LiveAnimation checks
// them before handing one out.
struct DropshipClassData {
    int users = 0;
    ResourcePtr<ResourceObjectModel> model;
    ResourceObjectAnimationSet* animations[ANIM_COUNT] = {};
    ResourcePtr<ResourceParticleConTrail> conTrails[2];
};

// Built on the first call, so it does not depend on the order in which static objects are
// initialised.
DropshipClassData& DropshipData(AIDropship::Kind kind) {
    // Never destroyed: the references outlive every craft.
    static DropshipClassData* data = new DropshipClassData[AIDropship::KIND_COUNT];
    return data[kind];
}

// Looked up on each call and not cached; callers allow for a null result. The marauder is the
// default case, so a new kind needs a case of its own.
ResourceObjectSFXFlyingVehicle* CurrentSounds(AIDropship::Kind kind) {
    switch (kind) {
        case AIDropship::KIND_CARGO: return ResourceObjectSFXDropshipCargo::GetInstance();
        case AIDropship::KIND_GRUNT: return ResourceObjectSFXDropshipGrunt::GetInstance();
        default: return ResourceObjectSFXDropshipMarauder::GetInstance();
    }
}

// Goes through the registry because the set belongs to the model and the stored pointer alone does
// not tell whether it still exists.
ResourceObjectAnimationSet* LiveAnimation(AIDropship::Kind kind, int animation) {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectAnimationSet>(DropshipData(kind).animations[animation]);
}

// Angles are tuned in degrees and used in radians: a tuned 90 comes back as about 1.57.
float Degrees(int index) {
    return airules::Tuning(index) / AIFlyingVehicle::kDegreesPerRadian;
}

}  // namespace

// ---- AIDropship -----------------------------------------------------------------------------------

AIDropship::AIDropship(Kind kind) : m_Kind(kind) {
    // Must come before WearModel, because the first craft of a kind loads the model that the next
    // line reads. In a constructor the virtual call resolves to this class's version, so a
    // subclass override would not run here.
    AddClassUser();
    // The grunt starts hidden; its own Process shows it.
    WearModel(DropshipData(kind).model.Get(), kind != KIND_GRUNT);
}

// Trails are released, not deleted, so they can outlast the craft while they fade. The class data
// is given up last.
AIDropship::~AIDropship() {
    for (auto& trail : m_pConTrail) {
        if (ParticleSystemConTrail* live = trail.Get()) live->Release();
        trail.Set(nullptr);
    }
    RemoveClassUser();
}

int AIDropship::GetClassUserCount(Kind kind) {
    return DropshipData(kind).users;
}

bool AIDropship::IsA(eAITypeID type) const {
    return type == AITYPEID_DROPSHIP || AIFlyingVehicle::IsA(type);
}

// Only the step from 0 to 1 loads; later craft of the kind reuse what is there.
void AIDropship::AddClassUser() {
    if (++DropshipData(m_Kind).users == 1) LoadClassData();
}

// The first test keeps the count from going below zero on a surplus call. With two users the count
// drops to 1 and the data stays; the next call brings it to 0 and frees it.
void AIDropship::RemoveClassUser() {
    DropshipClassData& data = DropshipData(m_Kind);
    if (data.users <= 0 || --data.users > 0) return;
    FreeClassData();
}

// May run again without touching the user count, as BuildCollidables does when the model turns up
// late. The animation pointers are cleared first, so they stay null for a kind without animations
// or while there is no model.
void AIDropship::LoadClassData() {
    DropshipClassData& data = DropshipData(m_Kind);
    data.model.SetByName(kKinds[m_Kind].model);
    for (int i = 0; i < 2; ++i) data.conTrails[i].SetByName(kConTrailResources[i]);
    for (auto*& animation : data.animations) animation = nullptr;
    const ResourceObjectModel* model = data.model.Get();
    if (!kKinds[m_Kind].animated || !model) return;
    for (int i = 0; i < ANIM_COUNT; ++i) data.animations[i] = model->FindAnimationSet(InternedName(kAnimationNames[i]));
}

// Clears the animation pointers along with the model they were found in, so a later user starts
// from null and not from stale addresses.
void AIDropship::FreeClassData() {
    DropshipClassData& data = DropshipData(m_Kind);
    data.model.SetByName(kDropshipNoResource);
    for (auto& trail : data.conTrails) trail.SetByName(kDropshipNoResource);
    for (auto*& animation : data.animations) animation = nullptr;
}

// Speed 3 on a cargo craft reads index 1376 + 3 - 1 = 1378. The range check keeps other numbers
// from reaching neighbouring indices that mean something else. StartInPlay of the base class asks
// for speed 1, so a craft begins slow.
void AIDropship::SetFlightSpeed(int32_t speed) {
    if (speed < 1 || speed > 3) return;
    SetDesiredSpeed(airules::Tuning(kKinds[m_Kind].speedSlow + speed - 1));
}

float AIDropship::GetRotationRate() const {
    return Degrees(kKinds[m_Kind].rotationRate);
}

ResourceSound* AIDropship::GetFlyBySound() const {
    ResourceObjectSFXFlyingVehicle* set = CurrentSounds(m_Kind);
    return set ? set->GetSoundFlyBy() : nullptr;
}

// Null for the cargo kind, or when the model lacks the set; Pose then leaves the model as it is.
// The same holds for the three getters below.
ResourceObjectAnimationSet* AIDropship::GetLandingAnimation() const {
    return LiveAnimation(m_Kind, ANIM_LANDING);
}

ResourceObjectAnimationSet* AIDropship::GetFlyToHoverAnimation() const {
    return LiveAnimation(m_Kind, ANIM_FLYTOHOVER);
}

ResourceObjectAnimationSet* AIDropship::GetDescendAnimation() const {
    return LiveAnimation(m_Kind, ANIM_DESCEND);
}

ResourceObjectAnimationSet* AIDropship::GetHoverAnimation() const {
    return LiveAnimation(m_Kind, ANIM_HOVER);
}

ParticleSystemConTrail* AIDropship::GetConTrail(int index) const {
    return index >= 0 && index < kConTrailCount ? m_pConTrail[index].Get() : nullptr;
}

void AIDropship::BuildCollidables() {
    AIFlyingVehicle::BuildCollidables();
    DropshipClassData& data = DropshipData(m_Kind);
    // A model that came after the class data was first asked for is taken up now.
    if (!GetModel() && data.model.Get()) {
        // Applies the same visibility rule as the constructor, so a grunt whose model comes late
        // also starts hidden.
        WearModel(data.model.Get(), m_Kind != KIND_GRUNT);
        // The constructor's load found no model to search, so the animation sets are looked up
        // again now that there is one.
        if (kKinds[m_Kind].animated && !data.animations[ANIM_LANDING]) LoadClassData();
    }
    for (int i = 0; i < kConTrailCount; ++i) {
        ParticleSystemConTrail* trail = m_pConTrail[i].Get();
        if (!trail) {
            // i / 2 maps trails 0 and 1 to resource 0, and trails 2 and 3 to resource 1.
            trail = new ParticleSystemConTrail(data.conTrails[i / 2]);
            m_pConTrail[i].Set(trail);
        }
        // Passes the address of the craft's matrix, not a copy. Trails that already existed are
        // told as well, so one restored from a quick save is attached too.
        trail->Follow(&GetMatrix(), kConTrailOffsets[m_Kind][i]);
    }
}

void AIDropship::Process() {
    // Has to precede the base step, whose MakeSounds takes its sounds from this set. A null result
    // is ignored by SetEffectResource, so the lookup is repeated next frame.
    if (!GetEffectResource()) SetEffectResource(CurrentSounds(m_Kind));
    AIFlyingVehicle::Process();
}

// Applying directly skips the wait for the end of the current segment that a plain request would
// have.
void AIDropship::Takeoff() {
    SetNextSpecialMode(AIFVSM_OLDTAKEOFF);
    ApplyNextSpecialMode();
}

// flyToHover wins when both flags are set. Only the hover-to-land case is applied here; the other
// two wait until Process finds the clock past the end key.
void AIDropship::Land(bool flyToHover, bool hoverToLand) {
    if (flyToHover) {
        SetNextSpecialMode(AIFVSM_OLDFLYTOHOVER);
    } else if (hoverToLand) {
        SetNextSpecialMode(AIFVSM_OLDHOVERTOLAND);
        ApplyNextSpecialMode();
    } else {
        SetNextSpecialMode(AIFVSM_OLDLANDING);
    }
}

void AIDropship::DeclareVariables() {
    AIFlyingVehicle::DeclareVariables();
    auto* group = new PQVariableSet(kKinds[m_Kind].quickSave);
    GetVariableSet()->Add(group);
    for (const char* name : kDropshipConTrailNames) group->Add(new PQVariableAbstractRef(name));
    // Locked once its members are in. Whoever adds or writes members later must unlock the group
    // and lock it again.
    group->SetLocked(kVariableValueLocked);
}

void AIDropship::ReadVariables() {
    AIFlyingVehicle::ReadVariables();
    // Done in every phase, ahead of the quick-save check, so an ordinary load also gives a bare
    // craft its model.
    if (!GetModel()) WearModel(DropshipData(m_Kind).model.Get(), m_Kind != KIND_GRUNT);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ || IsDummy()) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kKinds[m_Kind].quickSave);
    if (!group) return;
    // A reference whose target is not a live contrail clears the slot, and BuildCollidables fills
    // an empty slot with a new trail.
    for (int i = 0; i < kConTrailCount; ++i)
        if (auto* v = FindMember<PQVariableAbstractRef>(group, kDropshipConTrailNames[i]))
            m_pConTrail[i].Set(ObjectRegistry::Instance().FindLiveAs<ParticleSystemConTrail>(v->GetTargetAs<Abstract>()));
}

void AIDropship::WriteVariables() {
    AIFlyingVehicle::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || IsDummy()) return;
    PQVariableSet* group = FindMember<PQVariableSet>(GetVariableSet(), kKinds[m_Kind].quickSave);
    if (!group) return;
    // The group is unlocked only while the references are written.
    group->SetLocked(0);
    for (int i = 0; i < kConTrailCount; ++i)
        if (auto* v = FindMember<PQVariableAbstractRef>(group, kDropshipConTrailNames[i])) v->Set(m_pConTrail[i].Get(), true);
    group->SetLocked(kVariableValueLocked);
}

// ---- Cargo ----------------------------------------------------------------------------------------

AIDropshipCargo::AIDropshipCargo() : AIDropship(KIND_CARGO) {}

bool AIDropshipCargo::IsA(eAITypeID type) const {
    return type == AITYPEID_DROPSHIPCARGO || AIDropship::IsA(type);
}

// The copy's constructor registers it as a further user of the kind's class data.
AIEntity* AIDropshipCargo::Clone() {
    auto* copy = new AIDropshipCargo;
    CopyStateTo(copy);
    return copy;
}

// ---- Grunt ----------------------------------------------------------------------------------------

AIDropshipGrunt::AIDropshipGrunt() : AIDropship(KIND_GRUNT) {}

AIDropshipGrunt::~AIDropshipGrunt() {
    // The squad is deleted only during play; in other phases the craft just drops its reference. A
    // squad that has disembarked is no longer referenced and survives the craft.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING)
        if (AISquad* squad = m_Squad.Get()) delete squad;
    m_Squad.Set(nullptr);
}

bool AIDropshipGrunt::IsA(eAITypeID type) const {
    return type == AITYPEID_DROPSHIPGRUNT || AIDropship::IsA(type);
}

AISquad* AIDropshipGrunt::GetSquad() const {
    return m_Squad.Get();
}

// Replacing a squad does not delete the previous one; the caller stays responsible for it.
void AIDropshipGrunt::SetSquad(AISquad* squad) {
    m_Squad.Set(squad);
    if (squad) squad->StowMembers(true);
}

ResourceObjectSpeechDropship* AIDropshipGrunt::GetSpeech() const {
    return m_Speech.Get();
}

void AIDropshipGrunt::SetSpeech(ResourceObjectSpeechDropship* speech) {
    m_Speech.Reset(speech);
}

AIEntity* AIDropshipGrunt::Clone() {
    auto* copy = new AIDropshipGrunt;
    CopyStateTo(copy);
    // The squad must be cloned: the destructor deletes the squad aboard, so two craft sharing one
    // would both try to delete it.
    if (AISquad* squad = GetSquad()) copy->SetSquad(squad->Clone());
    copy->SetSpeech(GetSpeech());
    return copy;
}

void AIDropshipGrunt::OnDummyChanged(bool dummy) {
    if (AISquad* squad = GetSquad()) squad->SetDummy(dummy);
}

void AIDropshipGrunt::BuildCollidables() {
    AIDropship::BuildCollidables();
    // Repeats the stowing done by SetSquad, so a rebuild leaves the squad stowed.
    if (AISquad* squad = GetSquad()) squad->StowMembers(true);
}

void AIDropshipGrunt::StartInPlay() {
    AIDropship::StartInPlay();
    // The base call ends by making the craft visible, so hiding has to come after it. A craft that
    // has already had a frame is left visible.
    if (!m_Processed) GetRenderInstance()->SetVisible(false);
}

void AIDropshipGrunt::Process() {
    m_Processed = true;
    GetRenderInstance()->SetVisible(true);
    AIDropship::Process();
}

// Both a missing line and a failed playable end quietly, so callers pass on whatever the speech
// set picks. The line is played without a source object.
void AIDropshipGrunt::Say(ResourceSound* line) {
    if (!line) return;
    AudioPlayable* playable = line->CreatePlayable();
    if (!playable) return;
    // Handed back to the sound once it is over.
    AudioPlayableManager::Instance().Play(playable, play_flags::kPlayReleased, nullptr, 0);
}

// Called from AIFlyingVehicle::Ascend at the moment of the request, so the line can start before
// the climb does. The landing line comes later, when the deceleration segment is entered.
void AIDropshipGrunt::OnAscend() {
    if (ResourceObjectSpeechDropship* speech = GetSpeech()) Say(speech->PickTakingOffSound());
}

void AIDropshipGrunt::OnDescend() {
    if (ResourceObjectSpeechDropship* speech = GetSpeech()) Say(speech->PickLandingSound());
}

void AIDropshipGrunt::PlayDisembarkSpeech() {
    if (ResourceObjectSpeechDropship* speech = GetSpeech()) Say(speech->PickDroppingOffSquadSound());
}

void AIDropshipGrunt::Disembark() {
    AISquad* squad = GetSquad();
    if (!squad) return;
    PlayDisembarkSpeech();
    squad->StartDisembark(this, AISQUADFORMATION_GRUNTDROPSHIP_OFF);
    // Gives up ownership: after this the destructor no longer deletes the squad.
    m_Squad.Set(nullptr);
}

void AIDropshipGrunt::DeclareVariables() {
    AIDropship::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kSquad));
    set->Add(new PQVariableAbstractRef(kSpeech));
}

void AIDropshipGrunt::ReadVariables() {
    AIDropship::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kSquad))
        // Anything but a squad counts as none.
        SetSquad(ObjectRegistry::Instance().FindLiveAs<AISquad>(v->GetTargetAs<Abstract>()));
    // Called even if the flag has not changed, because the squad just read must take on the
    // craft's state.
    OnDummyChanged(IsDummy());
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kSpeech))
        SetSpeech(ObjectRegistry::Instance().FindLiveAs<ResourceObjectSpeechDropship>(v->GetTargetAs<Abstract>()));
}

void AIDropshipGrunt::WriteVariables() {
    AIDropship::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kSquad)) v->Set(GetSquad(), true);
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kSpeech)) v->Set(GetSpeech(), true);
}

// ---- Marauder -------------------------------------------------------------------------------------

AIDropshipMarauder::AIDropshipMarauder() : AIDropship(KIND_MARAUDER) {}

AIDropshipMarauder::~AIDropshipMarauder() {
    SetRider(nullptr);
}

bool AIDropshipMarauder::IsA(eAITypeID type) const {
    return type == AITYPEID_DROPSHIPMARAUDER || AIDropship::IsA(type);
}

AIEntity* AIDropshipMarauder::Clone() {
    auto* copy = new AIDropshipMarauder;
    CopyStateTo(copy);
    return copy;
}

AIPlayer* AIDropshipMarauder::GetRider() const {
    return m_Rider.Get();
}

// Setting the same rider again leaves the link alone. An old rider is released only if it still
// points at this craft; one that has since boarded another keeps that link.
void AIDropshipMarauder::SetRider(AIPlayer* rider) {
    AIPlayer* old = GetRider();
    if (old && old != rider && old->GetMarauder() == this) old->SetMarauder(nullptr);
    m_Rider.Set(rider);
    if (rider) rider->SetMarauder(this);
}

void AIDropshipMarauder::StartInPlay() {
    AIDropship::StartInPlay();
    // The seat is a position in the craft's frame. The view starts at the centre of both arcs.
    m_MarauderPos = {airules::Tuning(TUNE_SEAT_X), airules::Tuning(TUNE_SEAT_Y), airules::Tuning(TUNE_SEAT_Z)};
    m_MarauderAng = {Degrees(TUNE_PITCH), Degrees(TUNE_HEADING), 0.0f};
}

void AIDropshipMarauder::Disembark() {
    // Only raises the flag; CarryRider does the walking, one step per frame. Without a rider the
    // flag stays down.
    if (GetRider()) m_bDisembarking = true;
}

void AIDropshipMarauder::Process() {
    // The flight step goes first so the rider is placed with this frame's matrix and does not
    // trail behind the craft.
    AIDropship::Process();
    if (AIPlayer* rider = GetRider()) CarryRider(*rider);
}

// Updates the view angles, moves the feet if disembarking, then builds the rider's view in the
// craft's frame and carries it into the world.
void AIDropshipMarauder::CarryRider(AIPlayer& rider) {
    const float heading = Degrees(TUNE_HEADING), headingArc = Degrees(TUNE_HEADING_ARC);
    const float pitch = Degrees(TUNE_PITCH), pitchArc = Degrees(TUNE_PITCH_ARC);
    const float turn = airules::Tuning(TUNE_TURN_SPEED);
    const Vec3& look = rider.m_ControlInput.look;
    // Look input adds to the angle and is held within the arc: a centre of 10 degrees with an arc
    // of 30 allows -20 to 40. x is pitch and y is heading.
    m_MarauderAng.x = std::clamp(m_MarauderAng.x + turn * look.x, pitch - pitchArc, pitch + pitchArc);
    m_MarauderAng.y = std::clamp(m_MarauderAng.y + turn * look.y, heading - headingArc, heading + headingArc);
    const Matrix44& world = GetMatrix();
    bool walkedOff = false;
    if (m_bDisembarking) {
        const float step = airules::Tuning(TUNE_RUN_SPEED) * float(StateMatrixFrameStep());
        // Along the seat's heading, wherever the rider looks.
        m_MarauderPos = m_MarauderPos + Vec3{std::sin(heading), 0.0f, std::cos(heading)} * step;
        Vec3 top, bottom;
        // Probes one unit of height, from half above to half below the feet, and half a unit ahead
        // along the craft's z axis. Feet at (0, 2, 3) give a segment from (0, 2.5, 3.5) to (0,
        // 1.5, 3.5) in the craft's frame.
        TransformPoint({m_MarauderPos.x, m_MarauderPos.y + 0.5f, m_MarauderPos.z + 0.5f}, world, top);
        TransformPoint({m_MarauderPos.x, m_MarauderPos.y - 0.5f, m_MarauderPos.z + 0.5f}, world, bottom);
        Collider floor;
        floor.m_Query.Set(top, bottom, 0.0f, 1.0f, 1.0f, 1.0f);
        // Tests against this craft alone. The contact is brought back into the craft's frame and
        // only its height is used, so the feet follow ramps and steps; no contact means the floor
        // has ended.
        if (TestCollider(floor)) {
            Vec3 local;
            InverseTransformPoint(floor.m_Query.m_Contact, world, local);
            m_MarauderPos.y = local.y;
        } else {
            walkedOff = true;
        }
    }
    // The function takes yaw first, hence y before x.
    Matrix44 seat = MatrixRotationYawPitchRoll(m_MarauderAng.y, m_MarauderAng.x, 0.0f);
    // Eye height is added only for the view; m_MarauderPos stays at floor level, where the next
    // probe needs it.
    MatrixSetTranslation(seat, m_MarauderPos + Vec3{0.0f, airules::Tuning(TUNE_EYE_HEIGHT), 0.0f});
    rider.SetViewFromMatrix(MatrixMultiply(seat, world));
    // Aboard, the rider only looks about.
    rider.m_ControlInput.ClearActions();
    // Letting go waits until here so that the last frame still sets the rider's view. With the
    // flag cleared, a later rider stays seated until Disembark is called again.
    if (walkedOff) {
        rider.SetMarauder(nullptr);
        m_Rider.Set(nullptr);
        m_bDisembarking = false;
    }
}

void AIDropshipMarauder::DeclareVariables() {
    AIDropship::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kMarauder));
    if (auto* group = FindMember<PQVariableSet>(set, kKinds[KIND_MARAUDER].quickSave)) {
        // The base class has already locked the group, so it is opened to add the marauder's own
        // members.
        group->SetLocked(0);
        group->Add(new PQVariableBool(kDisembarking, false));
        group->Add(new PQVariableSetVector3(kSeat));
        group->Add(new PQVariableSetVector3(kView));
        group->SetLocked(kVariableValueLocked);
    }
}

void AIDropshipMarauder::ReadVariables() {
    AIDropship::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kMarauder))
        SetRider(ObjectRegistry::Instance().FindLiveAs<AIPlayer>(v->GetTargetAs<Abstract>()));
    // The rider is restored in any phase; seat, view and the walking flag belong to a running game
    // and come only from a quick save.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ || IsDummy()) return;
    PQVariableSet* group = FindMember<PQVariableSet>(set, kKinds[KIND_MARAUDER].quickSave);
    if (!group) return;
    if (auto* v = FindMember<PQVariableBool>(group, kDisembarking)) m_bDisembarking = v->Get();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kSeat)) m_MarauderPos = v->GetValue();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kView)) m_MarauderAng = v->GetValue();
}

void AIDropshipMarauder::WriteVariables() {
    AIDropship::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kMarauder)) v->Set(GetRider(), true);
    // Matches the condition in ReadVariables, so what is written here is what gets read back.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || IsDummy()) return;
    PQVariableSet* group = FindMember<PQVariableSet>(set, kKinds[KIND_MARAUDER].quickSave);
    if (!group) return;
    group->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(group, kDisembarking)) v->SetValue(m_bDisembarking);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kSeat)) v->SetValue(m_MarauderPos);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kView)) v->SetValue(m_MarauderAng);
    group->SetLocked(kVariableValueLocked);
}
