// WorldObjectLight: a light of the world, placed by a level or made at run time by an effect.
// It owns one render light and is the only way that light reaches the world: it converts its
// properties to and from the render light, registers the render light with the scene of every
// context the light reaches (through parents, children and portals, never past a zone the
// author excluded), and keeps the light modifiers that animate it.
//
// Every change that moves, turns, widens or switches the light re-registers it: it leaves
// every scene and enters its context again. The candidate contexts (the zones the light
// reached or was kept out of when it was last placed outside play) and the excluded ones are
// what "ContextOverrides_New" shows and reads.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "world/LightTypes.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"

class LightModifier;
class RenLight;
class TextureHandle;

class WorldObjectLight : public WorldObject {
    PQ_DECLARE_CLASS(WorldObjectLight)
public:
    using LightList = std::list<WorldObjectLight*>;

    // A directional light, (0, -1, 0), grey, range 35, cone 0.78, on; its box a 0.002 cube.
    // Makes sure the atmospherics object exists.
    WorldObjectLight();
    // Leaves its context; stops being the atmosphere's main light; detaches its modifiers
    // (deleting them while objects are being built into packages).
    ~WorldObjectLight() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    Vec3 GetDirection() const override;
    // A direction of (0, 0, 0) keeps the previous one. Re-registers.
    void SetDirection(const Vec3& direction) override;
    void OnEnterContext() override;
    void OnLeaveContext() override;
    void UpdateBounds() override;
    void ReservedWorldHookA() override {}
    void ReservedWorldHookB() override {}
    Vec3 GetPosition() const override;
    void SetPosition(const Vec3& position) override;

    // ---- Settings (each re-registers unless it says otherwise) ------------------------------
    // Nothing when the flag already has the value.
    void SetOn(bool on);
    bool IsOn() const;
    void Refresh();
    void SetLight(eLightType type, const Vec3& direction, const Vec3& position, float range,
                  float coneAngle, const Vec4& ambient, const Vec4& diffuse, const Vec4& specular,
                  bool castsShadows);
    void SetType(eLightType type);
    eLightType GetType() const;
    void SetRange(float range);
    float GetRange() const;
    void SetAngle(float radians);
    // No re-registration.
    void SetAspectRatio(float aspect);
    // Held as minus the absolute value; no re-registration.
    void SetSpotOffset(float offset);
    void SetCreatesShadows(bool casts);
    void SetPriority(eLightPriority priority);
    void SetInfluence(eLightInfluence influence);
    void SetDynamic(bool dynamic);
    void SetMultiplier(float multiplier);
    void SetAttenuation(float attenuation);
    void SetEffectLight(bool effect);

    eLightPriority GetPriority() const;
    eLightInfluence GetInfluence() const;
    bool GetDynamic() const;
    float GetAngle() const;
    bool GetCreatesShadows() const;
    float GetAttenuation() const;
    float GetAspectRatio() const;
    float GetSpotOffset() const;
    float GetMultiplier() const;
    TextureHandle& GetSpotTexture();
    bool IsEffectLight() const;
    int32_t GetTerrainTechnique() const;
    int32_t GetModelTechnique() const;
    const Matrix44& GetProjectionMatrix();

    // ---- What the light modifiers change, on the render light alone -------------------------
    const Vec4& GetAmbient() const;
    const Vec4& GetDiffuse() const;
    const Vec4& GetSpecular() const;
    void SetAmbient(const Vec4& colour);
    void SetDiffuse(const Vec4& colour);
    void SetSpecular(const Vec4& colour);
    void SetRenderPosition(const Vec3& position);
    const Vec3& GetLocalX();
    void SetLocalX(const Vec3& localX);

    // ---- Modifiers, zones and signature -----------------------------------------------------
    void RemoveModifier(LightModifier* modifier);
    const std::vector<LightModifier*>& GetModifiers() const { return m_Modifiers; }
    const ContextSet& GetCandidateContexts() const { return m_Candidates; }
    const ContextSet& GetExcludedContexts() const { return m_Excluded; }
    // 0 for a light not lit per vertex; else a hash of what the baked vertex lighting follows.
    uint32_t GetVertexLightSignature();
    RenLight* GetRenLight() const { return m_Light.get(); }

    // ---- Colour words (alpha, red, green, blue from the high byte down) --------------------
    static Vec4 ColourFromWord(uint32_t word);
    static uint32_t WordFromColour(const Vec4& colour);

    // Every light that exists, in order of construction.
    static const LightList& GetAll();
    // Every light leaves its scenes and enters its context again (the tree changed).
    static void ReregisterAll();
    // A context that dies leaves every light's candidate and excluded sets.
    static void ForgetContext(WorldObjectContext* context);
    // Where reports of bad data go (standard error by default).
    static void SetReportSink(void (*sink)(const std::string& text));

protected:
    // The registration with the zones (OnEnterContext's work).
    void Register();

private:
    std::unique_ptr<RenLight> m_Light;
    std::vector<LightModifier*> m_Modifiers;
    ContextSet m_Excluded;
    ContextSet m_Candidates;
    LightList::iterator m_GlobalPosition;
};
