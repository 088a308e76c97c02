// LightModifierAnimate: carries its light along with one bone of an animated model. Every frame
// the light takes the position (the bone matrix's translation) and/or the orientation (its Y
// row as the direction, its X row as the local X axis) of the bone; stopped or detached, the
// light gets back where it stood and how it pointed.
//
// It lives beside the animated models because it reads their render instances and skeletons;
// the other light modifiers live with the lights.
#pragma once

#include <string>

#include "core/Hash.h"
#include "world/LightModifier.h"

class ModelAnimated;
class PQVariableSet;
struct Matrix44;

class LightModifierAnimate : public LightModifier {
    PQ_DECLARE_CLASS(LightModifierAnimate)
public:
    LightModifierAnimate();
    // Gives the light back its place and orientation.
    ~LightModifierAnimate() override;

    // "Active", "ModelObject", "BoneName", "AffectPosition" (false), "AffectOrientation"
    // (false), and the quick-save set of the light's own place and axes.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void SaveLightState() override;
    void RestoreLightState() override;
    void Process() override;

    // The model when it is still alive; none otherwise.
    ModelAnimated* GetModel() const;
    const std::string& GetBoneName() const { return m_BoneName; }
    const Hash& GetBoneKey() const { return m_BoneKey; }
    const Vec3& GetSavedPosition() const { return m_OriginalPosition; }
    const Vec3& GetSavedDirection() const { return m_OriginalDirection; }
    const Vec3& GetSavedLocalX() const { return m_OriginalLocalX; }

    // The instance matrix of the bone; null without a live model, render model, skeleton or
    // bone, or when the bone's matrix entry lies outside the instance's matrices.
    const Matrix44* FindBoneMatrix() const;

private:
    Vec3 m_OriginalPosition{};
    Vec3 m_OriginalDirection{};
    Vec3 m_OriginalLocalX{};
    ModelAnimated* m_Model = nullptr;  // not owned; checked alive before use
    std::string m_BoneName;
    Hash m_BoneKey;
    bool m_AffectPosition = false;
    bool m_AffectOrientation = false;
    PQVariableSet* m_QuickSave = nullptr;
};
