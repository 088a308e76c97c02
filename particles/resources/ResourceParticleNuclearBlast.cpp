/*
 * Ties the named settings of a blast script to the fields of two resources, one for a stage and
 * one for the whole blast. DeclareVariables builds a tree of named variables bound to the fields,
 * ReadVariables calls Store to move their values into the fields, and WriteVariables calls Fetch
 * to move the fields back. The kick-up offsets and the kick-up box are copied by name in a
 * separate step after that pass. Variables have to be declared before a read or write can find
 * them.
 */
#include "particles/resources/ResourceParticleNuclearBlast.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"


namespace {

using bound_variables::BoundFloat;
using bound_variables::BoundBool;
using bound_variables::Vector;
using bound_variables::ReadVector;
using bound_variables::WriteVector;

// One constant serves both the declaration and the later lookup by name, so the two cannot drift
// apart.
const char* const kNuclearBlastParticleType = "ParticleType";
const char* const kOffset = "KickupAABB_Offset";
const char* const kOffsetInc = "KickupAABB_OffsetInc";
const char* const kKickupBox = "KickupAABB";

}  // namespace

// ---- One stage ----------------------------------------------------------------------------------

ResourceParticleNuclearBlast::ResourceParticleNuclearBlast() {
    m_KeyName = InternedName(kDefaultName);
    // Tuning read in place: nothing to preload, loaded from its first read.
    m_bPreload = false;
}

int ResourceParticleNuclearBlast::GetRenderList() const {
    // Several flags can be set at once, so the order of the tests decides: distort and blur
    // together give 2, and adding glow gives 4. m_RenTargetScreen is not consulted; 0 is what
    // remains when the other three are off.
    if (m_RenTargetGlow) return 4;
    if (m_RenTargetDistort) return 2;
    if (m_RenTargetBlur) return 3;
    return 0;
}

namespace {

// The new group joins its parent at once and is returned for filling. Groups keep equal names
// apart: "Active" occurs at the top, in "DustEx" and in "Generic".
PQVariableSet* Group(PQVariableSet* set, const char* name) {
    auto* group = new PQVariableSet(name);
    set->Add(group);
    return group;
}

// A float bound to its field but declared with another value: what a script that leaves it
// out reads.
PQVariableFloat* DeclaredFloat(const char* name, float* field, float declared) {
    // The variable starts from the declared value, not from *field, so the two can differ.
    // m_VelNormMin is 3 in a new resource but 0 after reading a script without "VelNorm_Min".
    auto* variable = new PQVariableFloat(name, declared);
    variable->Bind(field);
    return variable;
}

// The three floats go straight into the given set, so the caller makes any group first. The
// component names can be replaced where they sit beside other entries, as "dir x" does in a force
// group.
void BoundVector(PQVariableSet* set, const char* name, Vec3* field, const char* x = "x", const char* y = "y",
                 const char* z = "z") {
    set->Add(BoundFloat(x, &field->x));
    set->Add(BoundFloat(y, &field->y));
    set->Add(BoundFloat(z, &field->z));
    (void)name;
}

// A colour variable bound to a 32-bit field.
class KeyColour : public PQVariableColour {
public:
    // Starting from the field's present value keeps the key's default colour when a script does
    // not mention it. Only the address is kept, so the field has to outlive the variable.
    KeyColour(const char* name, uint32_t* field) : PQVariableColour(name, PQColour(*field)), m_Field(field) {}
    // Store runs from variable to field and Fetch from field to variable. Swapping them would make
    // a read overwrite the script's colour with the old one.
    void Store() override { *m_Field = uint32_t(Get()); }
    void Fetch() override { SetValue(PQColour(*m_Field)); }

private:
    uint32_t* m_Field;
};

// Both tables are indexed by the KEY_ enum and must keep its order and length. Index 2,
// KEY_SUSTAIN, gives the group "Sustain" holding "S_Colour", "S_Size" and "S_0to1_pos".
const char* const kKeyGroups[] = {"Attack", "Decay", "Sustain", "Release", "Final"};
const char* const kKeyLetters[] = {"A", "D", "S", "R", "F"};

}  // namespace

void ResourceParticleNuclearBlast::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kNuclearBlastParticleType));
    set->Add(BoundBool("Active", &m_Active));
    set->Add(BoundBool("RenTarget screen", &m_RenTargetScreen));
    set->Add(BoundBool("RenTarget distort", &m_RenTargetDistort));
    set->Add(BoundBool("RenTarget blur", &m_RenTargetBlur));
    set->Add(BoundBool("RenTarget glow", &m_RenTargetGlow));
    set->Add(BoundFloat("StartDelay", &m_StartDelay));
    set->Add(BoundBool("PopulateThisPhase", &m_PopulateThisPhase));
    set->Add(BoundBool("FadeupThisPhase", &m_FadeupThisPhase));
    set->Add(Vector(kOffset, m_KickupOffset));
    set->Add(Vector(kOffsetInc, m_KickupOffsetInc));
    PQVariableSet* tex = Group(set, "TexCoord");
    tex->Add(BoundFloat("Min_U", &m_MinU));
    tex->Add(BoundFloat("Max_U", &m_MaxU));
    tex->Add(BoundFloat("Min_V", &m_MinV));
    tex->Add(BoundFloat("Max_V", &m_MaxV));
    set->Add(BoundFloat("LifeTime", &m_LifeTime));
    auto* process = new PQVariableInt("ProcessType", m_ProcessType);
    process->Bind(&m_ProcessType);
    set->Add(process);
    for (int k = 0; k < KEY_COUNT; ++k) {
        PQVariableSet* key = Group(set, kKeyGroups[k]);
        const std::string letter = kKeyLetters[k];
        key->Add(new KeyColour((letter + "_Colour").c_str(), &m_KeyColour[size_t(k)]));
        key->Add(BoundFloat(letter + "_Size", &m_KeySize[size_t(k)]));
        key->Add(BoundFloat(letter + "_0to1_pos", &m_KeyPos[size_t(k)]));
    }
    set->Add(BoundFloat("Gravity", &m_Gravity));
    set->Add(BoundBool("GravityAlongNormal", &m_GravityAlongNormal));
    set->Add(BoundFloat("Drag", &m_Drag));
    set->Add(BoundFloat("Diffusion", &m_Diffusion));
    set->Add(BoundFloat("EndDiffusion", &m_EndDiffusion));
    PQVariableSet* kinds = Group(set, "KickupTypes");
    Group(kinds, "DustEx")->Add(BoundBool("Active", &m_DustExActive));
    PQVariableSet* generic = Group(kinds, "Generic");
    generic->Add(BoundBool("Active", &m_GenericActive));
    generic->Add(BoundBool("ApplyBoneMatToNormal", &m_ApplyBoneMatToNormal));
    BoundVector(Group(generic, "Normal"), "Normal", &m_GenericNormal);
    // These four use DeclaredFloat because their declared values differ from the field
    // initialisers. The names are the lookup keys, "VelSpead_Max" included, so a script has to
    // spell them exactly as here.
    generic->Add(DeclaredFloat("VelNorm_Min", &m_VelNormMin, 0.0f));
    generic->Add(DeclaredFloat("VelNorm_Max", &m_VelNormMax, 0.0f));
    generic->Add(DeclaredFloat("VelSpread_Min", &m_VelSpreadMin, 1.0f));
    generic->Add(DeclaredFloat("VelSpead_Max", &m_VelSpreadMax, 1.0f));
    set->Add(BoundFloat("Kickup Rate", &m_KickupRate));
    BoundVector(Group(set, "Kickup Velocity"), "Kickup Velocity", &m_KickupVelocity);
    set->Add(BoundFloat("Kickup VelScale", &m_KickupVelScale));
    set->Add(BoundFloat("Kickup Variance", &m_KickupVariance));
    set->Add(BoundBool("Moving", &m_Moving));
    set->Add(BoundFloat("NotMovingLife", &m_NotMovingLife));
    set->Add(BoundFloat("LockToBoneTime", &m_LockToBoneTime));
    for (int i = 0; i < 4; ++i) {
        Force& force = m_Forces[size_t(i)];
        PQVariableSet* group = Group(set, ("Force " + std::to_string(i + 1)).c_str());
        const bool first = i == 0;
        // The first force spells its four window keys with a space and the others without: "Force
        // 1" has "Start Time", while "Force 2" to "Force 4" have "StartTime". The direction keys
        // are the same in all four.
        group->Add(BoundFloat(first ? "Start Time" : "StartTime", &force.startTime));
        group->Add(BoundFloat(first ? "End Time" : "EndTime", &force.endTime));
        group->Add(BoundFloat(first ? "Start Vel" : "StartVel", &force.startVel));
        group->Add(BoundFloat(first ? "End Vel" : "EndVel", &force.endVel));
        group->Add(BoundBool("With Dir", &force.withDir));
        group->Add(BoundBool("Against Dir", &force.againstDir));
        BoundVector(group, "dir", &force.dir, "dir x", "dir y", "dir z");
    }
    PQVariableSet* rotation = Group(set, "Rotation");
    rotation->Add(BoundFloat("RotStartSpeed", &m_RotStartSpeed));
    rotation->Add(BoundFloat("RotFinalSpeed", &m_RotFinalSpeed));
    rotation->Add(BoundFloat("RotFinalTime", &m_RotFinalTime));
    PQVariableSet* animation = Group(set, "Animation");
    animation->Add(BoundBool("On", &m_AnimationOn));
    animation->Add(BoundFloat("NumWid", &m_NumWid));
    animation->Add(BoundFloat("NumHgt", &m_NumHgt));
    animation->Add(BoundFloat("Time", &m_AnimationTime));
    PQVariableSet* damage = Group(set, "Damage");
    damage->Add(BoundFloat("Delay", &m_DamageDelay));
    damage->Add(BoundFloat("StrengthSonic", &m_StrengthSonic));
    damage->Add(BoundFloat("BlastHotspot", &m_BlastHotspot));
    damage->Add(BoundFloat("BlastFalloff", &m_BlastFalloff));
}

void ResourceParticleNuclearBlast::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    // The type is kept in two forms, the text that GetParticleTypeName returns and a reference set
    // by name. If the variable is not found, both stay as they were.
    if (auto* type = set->FindAs<PQVariableAbstractRef>(kNuclearBlastParticleType)) {
        m_ParticleTypeName = type->ToString();
        m_ParticleType.SetByName(type->GetKeptName());
    }
    ReadVector(set, kOffset, m_KickupOffset);
    ReadVector(set, kOffsetInc, m_KickupOffsetInc);
    // A read counts as loading, so no call to Load is needed afterwards. Unload clears only
    // m_bLoaded and leaves the properties marked as read.
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceParticleNuclearBlast::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    WriteVector(set, kOffset, m_KickupOffset);
    WriteVector(set, kOffsetInc, m_KickupOffsetInc);
}

// ---- The control ----------------------------------------------------------------------------------

ResourceParticleNuclearBlastControl::ResourceParticleNuclearBlastControl() {
    m_KeyName = InternedName(kDefaultName);
    // Tuning read in place: nothing to preload, loaded from its first read.
    m_bPreload = false;
}

void ResourceParticleNuclearBlastControl::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(BoundFloat("AutoPopulateTime", &m_AutoPopulateTime));
    set->Add(BoundFloat("FadeupStartTime", &m_FadeupStartTime));
    set->Add(BoundFloat("FadeupEndTime", &m_FadeupEndTime));
    set->Add(BoundFloat("SlowStartTime", &m_SlowStartTime));
    set->Add(BoundFloat("SlowEndTime", &m_SlowEndTime));
    set->Add(BoundFloat("SlowMinScale", &m_SlowMinScale));
    auto* box = new PQVariableSet(kKickupBox);
    set->Add(box);
    box->Add(Vector("Min", m_KickupMin));
    box->Add(Vector("Max", m_KickupMax));
}

void ResourceParticleNuclearBlastControl::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    // "Min" and "Max" belong to the nested box set, so they are looked up there and not in the
    // resource's top set.
    PQVariableSet* box = set->FindAs<PQVariableSet>(kKickupBox);
    ReadVector(box, "Min", m_KickupMin);
    ReadVector(box, "Max", m_KickupMax);
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceParticleNuclearBlastControl::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    PQVariableSet* box = set->FindAs<PQVariableSet>(kKickupBox);
    WriteVector(box, "Min", m_KickupMin);
    WriteVector(box, "Max", m_KickupMax);
}
