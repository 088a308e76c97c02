// ResourceObjectAnimationSet: the animation clips of one role of one model (its "Animation
// Type", for example "StaticIdle"), registered with the model under that role key so that the
// AI finds the clips by role. This first slice keeps the role key, the model, the clip list as
// references and whether the set has any clip; the clips themselves come later.
#pragma once

#include <string>
#include <vector>

#include "core/InternedName.h"
#include "resources/ResourceObject.h"

class ResourceObjectModel;

class ResourceObjectAnimationSet : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectAnimationSet)
public:
    ResourceObjectAnimationSet();
    ~ResourceObjectAnimationSet() override;

    // "Animation Type" (default "Custom"), "Animations" (references), "Ref_Model".
    void DeclareVariables() override;
    // The role key, the model when "Ref_Model" names one, the clips; then registers with the
    // model (keeping a set already registered under the key).
    void ReadVariables() override;
    void WriteVariables() override;
    std::string GetKeyName() const override { return "AnimationSet"; }

    void Load() override;
    void Unload() override;

    const InternedName& GetRoleKey() const { return m_RoleKey; }
    void SetRoleKey(const InternedName& key) { m_RoleKey = key; }
    ResourceObjectModel* GetModel() const;
    void SetModel(ResourceObjectModel* model);
    // The names of the clips, in "Animations" order.
    const std::vector<std::string>& GetClipNames() const { return m_Clips; }

private:
    InternedName m_RoleKey{"Custom"};
    ResourceObjectModel* m_Model = nullptr;  // not counted: the model owns its registered sets
    std::vector<std::string> m_Clips;
};
