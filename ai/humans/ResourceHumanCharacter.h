// ResourceHumanCharacter: one look and voice a computer-controlled soldier can wear: a model,
// shader-parameter overrides that tint or vary its materials, the kind of soldier it is for and
// the speech bank it speaks from. A soldier given a type picks one of the characters of that
// type. Characters live in the package "global_aihumanchar".
#pragma once

#include <list>
#include <vector>

#include "audio/HumanSpeechSet.h"
#include "audio/ResourceSpeechBank.h"
#include "models/ResourceObjectModel.h"
#include "models/ShaderParams.h"
#include "resources/ResourcePtr.h"

class ResourceHumanCharacter : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceHumanCharacter)
public:
    ResourceHumanCharacter();
    // Lets go of the overrides, then the speech bank and the model.
    ~ResourceHumanCharacter() override;
    ResourceHumanCharacter(const ResourceHumanCharacter&) = delete;
    ResourceHumanCharacter& operator=(const ResourceHumanCharacter&) = delete;

    // Every character, in the order they were made, which is their order in the resource list:
    // a soldier that picks a character (every soldier read without one of its type, on a level
    // load or a quick load) looks through these, not through every resource of the level.
    static const std::vector<ResourceHumanCharacter*>& GetAll() { return All(); }

    // "Model", "ShaderOverrides", "HumanType", "SpeechBank"; none bound, so a script that
    // leaves "HumanType" out reads as its first name, "AIHUMAN_NOTYPE".
    void DeclareVariables() override;
    // Model and bank by name, the type, then the overrides: every listed shader-parameter
    // object is taken over (moved into this package, detached, renamed after this character
    // and its shader) in list order. The soldiers of the running session wearing this
    // character take the new overrides; without a session there are none to update.
    void ReadVariables() override;
    void WriteVariables() override;
    // Nothing to load: the model and the bank load through their own references.
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // Passes the request to the speech bank while speech banks are switched on; false when
    // they are off or there is no bank.
    bool Say(int32_t speechSet, Abstract* speaker);
    static bool IsSpeechEnabled();

    ResourceObjectModel* GetModel() const { return m_Model.Get(); }
    ResourceSpeechBank* GetSpeechBank() const { return m_SpeechBank.Get(); }
    eAIHumanType GetHumanType() const { return m_HumanType; }
    // The overrides still alive, in read order.
    std::vector<ShaderParams*> GetShaderOverrides() const;

private:
    static std::vector<ResourceHumanCharacter*>& All();

    ResourcePtr<ResourceObjectModel> m_Model;
    ResourcePtr<ResourceSpeechBank> m_SpeechBank;
    eAIHumanType m_HumanType = AIHUMAN_KELTAN_GRUNT;
    std::list<ResourcePtr<ShaderParams>> m_ShaderOverrides;
};
