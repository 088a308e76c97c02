// ResourceObjectAnimationSet: the animation clips of one role of one model (its "Animation
// Type", for example "StaticIdle"), registered with the model under that role key so that the
// AI finds the clips by role. The set holds its clips (counted), gives each its model and
// itself, and loads them when it loads. Its m_bPropertiesRead tells whether it has any clip: a
// set without clips does not register with its model.
#pragma once

#include <string>
#include <vector>

#include "core/InternedName.h"
#include "models/ResourceObjectAnimation.h"
#include "resources/ResourcePtr.h"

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

    // Loads every clip not loaded yet; the memory size is 92 per clip plus 8.
    void Load() override;
    // Leaves the clips as they are (another model's set may share them) and clears the set's
    // own loaded flag, so that the model's next load loads it again.
    void Unload() override;

    const InternedName& GetRoleKey() const { return m_RoleKey; }
    void SetRoleKey(const InternedName& key) { m_RoleKey = key; }
    ResourceObjectModel* GetModel() const;
    // The set's model becomes it; every clip gets it and this set.
    void SetModel(ResourceObjectModel* model);
    // The clips, in "Animations" order.
    const std::vector<ResourcePtr<ResourceObjectAnimation>>& GetAnimations() const { return m_Animations; }
    size_t GetAnimationCount() const { return m_Animations.size(); }
    ResourceObjectAnimation* GetAnimation(size_t index) const {
        return index < m_Animations.size() ? m_Animations[index].Get() : nullptr;
    }

private:
    void LoadClips();

    std::vector<ResourcePtr<ResourceObjectAnimation>> m_Animations;
    InternedName m_RoleKey{"Custom"};
    ResourceObjectModel* m_Model = nullptr;  // not counted: the model owns its registered sets
};
