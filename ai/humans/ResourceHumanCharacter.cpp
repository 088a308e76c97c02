/*
 * Moves a character's properties between its variable set and its own references, and keeps a list
 * of the living characters for soldiers to pick from. DeclareVariables makes the entries that
 * ReadVariables and WriteVariables later look up by name, skipping one that is not found. Reading
 * has effects beyond the character: it takes over the listed override objects, then has the
 * soldiers of the current session apply them.
 */
#include "ai/humans/ResourceHumanCharacter.h"

#include <algorithm>

#include "ai/humans/AIHuman.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "game/objects/GameObjectList.h"

PQ_REGISTER_BUILDER(ResourceHumanCharacter, 1);

namespace {

const char* const kPackage = "global_aihumanchar";
const char* const kModel = "Model";
const char* const kShaderOverrides = "ShaderOverrides";
const char* const kHumanType = "HumanType";
const char* const kSpeechBank = "SpeechBank";

}  // namespace

std::vector<ResourceHumanCharacter*>& ResourceHumanCharacter::All() {
    // Never destroyed: a character that dies at the program's exit still leaves it.
    static auto* characters = new std::vector<ResourceHumanCharacter*>;
    return *characters;
}

ResourceHumanCharacter::ResourceHumanCharacter() {
    m_KeyName = InternedName("ResourceHumanCharacter");
    SetPackageByName(kPackage);
    All().push_back(this);
}

ResourceHumanCharacter::~ResourceHumanCharacter() {
    // Before anything else: a character on its way out is none to pick.
    std::vector<ResourceHumanCharacter*>& all = All();
    // The search must succeed, since erasing at the end iterator is undefined. It does because the
    // constructor adds each character once and copying is deleted. Erasing keeps the others in the
    // order they were made.
    all.erase(std::find(all.begin(), all.end(), this));
    m_ShaderOverrides.clear();
    m_SpeechBank.Clear();
    m_Model.Clear();
}

void ResourceHumanCharacter::DeclareVariables() {
    ResourceObject::DeclareVariables();
    // A script that names no package leaves the object in the one its constructor chose.
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kModel));
    set->Add(new PQVariableListAbstractRef(kShaderOverrides));
    set->Add(new PQVariableEnum<eAIHumanType>(kHumanType));
    set->Add(new PQVariableAbstractRef(kSpeechBank));
}

void ResourceHumanCharacter::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* model = set->FindAs<PQVariableAbstractRef>(kModel)) m_Model.SetByName(model->ToString());
    if (auto* bank = set->FindAs<PQVariableAbstractRef>(kSpeechBank))
        m_SpeechBank.SetByName(bank->ToString());
    // Only a missing variable leaves the type as it was, AIHUMAN_KELTAN_GRUNT on a new object. A
    // declared one overwrites it even if the script never set it.
    if (auto* type = set->FindAs<PQVariableEnum<eAIHumanType>>(kHumanType)) m_HumanType = type->Get();

    if (auto* overrides = set->FindAs<PQVariableListAbstractRef>(kShaderOverrides)) {
        m_ShaderOverrides.clear();
        // Copied first: renaming an override renames the entry that names it.
        std::vector<ShaderParams*> listed;
        // Entries that lead to no ShaderParams object are dropped here, so the overrides held can
        // be fewer than the entries listed.
        for (const PQVariableAbstractRef& entry : overrides->GetElements())
            if (auto* params = entry.GetTargetAs<ShaderParams>()) listed.push_back(params);
        for (ShaderParams* params : listed) {
            // The copied pointers are raw and do not keep their objects alive, so each is looked
            // up in the registry again before it is touched.
            if (!ObjectRegistry::Instance().FindLiveAs<ShaderParams>(params)) continue;
            params->SetPackage(GetPackage());
            params->SetOwner(nullptr);
            // The shader supplies the middle of the new name: character "Grunt" with shader "Skin"
            // gives "Grunt_Skin_Template". Two overrides on one shader ask for the same name, and
            // then the second keeps its old one.
            ResourceShader* shader = params->GetShader();
            // A taken name is refused and the old one kept.
            params->SetName(shader ? GetName() + "_" + shader->GetName() + "_Template"
                                   : GetName() + "_UnknownShader_Template");
            // Comes after the package, owner and name have been changed, so that the new values
            // are the ones written.
            params->WriteVariables();
            m_ShaderOverrides.emplace_back().Set(params);
        }
    }
    m_bPropertiesRead = true;

    // The soldiers already placed wear the character as it now reads.
    GameObjectList* session = GameObjectList::GetCurrent();
    if (!session) return;
    // Gathered before any soldier is changed, so that applying the overrides cannot disturb the
    // walk through the session's list. A soldier that is gone by its turn fails the live check and
    // is passed over.
    std::vector<AIHuman*> wearers;
    for (GameObject* object : *session)
        if (auto* human = dynamic_cast<AIHuman*>(object); human && human->GetCharacter() == this)
            wearers.push_back(human);
    for (AIHuman* human : wearers)
        if (ObjectRegistry::Instance().FindLiveAs<AIHuman>(human)) human->ApplyCharacterOverrides();
}

void ResourceHumanCharacter::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* model = set->FindAs<PQVariableAbstractRef>(kModel)) model->Set(m_Model.Get(), true);
    if (auto* bank = set->FindAs<PQVariableAbstractRef>(kSpeechBank)) bank->Set(m_SpeechBank.Get(), true);
    if (auto* type = set->FindAs<PQVariableEnum<eAIHumanType>>(kHumanType)) type->Set(m_HumanType);
    if (auto* overrides = set->FindAs<PQVariableListAbstractRef>(kShaderOverrides)) {
        // Emptied first, or each write would add the same names again. Overrides that have died
        // are left out: of three held with one gone, two names are written, still in read order.
        overrides->Clear();
        for (ShaderParams* params : GetShaderOverrides())
            overrides->AppendFromString(std::string(), params->GetName(), true);
    }
}

std::vector<ShaderParams*> ResourceHumanCharacter::GetShaderOverrides() const {
    std::vector<ShaderParams*> out;
    for (const ResourcePtr<ShaderParams>& params : m_ShaderOverrides)
        if (ShaderParams* held = params.Get()) out.push_back(held);
    return out;
}

bool ResourceHumanCharacter::IsSpeechEnabled() {
    return ResourceSpeechBank::AreSpeechBanksEnabled();
}

bool ResourceHumanCharacter::Say(int32_t speechSet, Abstract* speaker) {
    if (!IsSpeechEnabled()) return false;
    ResourceSpeechBank* bank = m_SpeechBank.Get();
    // False can also be the bank's own answer, so a caller cannot tell a refused request from a
    // missing bank or from speech being switched off.
    return bank && bank->Say(speechSet, speaker);
}
