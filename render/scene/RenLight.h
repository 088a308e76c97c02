// RenLight: the renderer's light: a directional, point or spot light with three colours, a
// range, a cone and a detail level. A light registers itself with every render scene it reaches;
// its detail level, its influence and its dynamic flag give it a primary and a secondary lighting
// mode (0 to 4), and the modes decide which of a scene's light lists hold it and which light
// passes draw it (mode 4: passes of its own). For the pipelines it keeps its bounds, the
// projective-texture matrix of a spot and six clip planes around its volume.
//
// Its owners (the world's light objects, the atmosphere, particle effects) set its geometry
// through the setters below, which mark the cached spot matrix and bounds stale; the caches are
// rebuilt at their next use. Values that would make them degenerate are clamped where they are
// used, never stored: a cone angle outside (0, pi), an aspect that is not positive, a positive
// spot offset and a range that is not positive.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "platform/math/MathTypes.h"
#include "render/scene/RenBounds.h"
#include "render/textures/TextureHandle.h"

class RenderScene;

class RenLight {
public:
    enum Type : int32_t { kDirectional = 0, kPoint = 1, kSpot = 2 };
    // Influence: the passes the light takes part in.
    enum Influence : int32_t { kPrimaryOnly = 0, kSecondaryOnly = 1, kBoth = 2 };
    // A light is within its type's detail threshold when its detail level is at most this.
    static constexpr int32_t kPointThreshold = 2;
    static constexpr int32_t kSpotThreshold = 1;
    static constexpr float kDefaultRange = 5000.0f;

    // A direction of zero length becomes (0, 0, 1); a range below 0.00001 becomes 5000.
    RenLight(int32_t type, const Vec3& direction, const Vec3& position, float range, float coneAngle,
             const Vec4& ambient, const Vec4& diffuse, const Vec4& specular, bool castsShadows);
    // Leaves every scene; stops being the current light, and the atmosphere's main or second.
    ~RenLight();
    RenLight(const RenLight&) = delete;
    RenLight& operator=(const RenLight&) = delete;

    // ---- Modes and scenes
    // Primary: 0 for influence 1; 4 for a directional light; 1 for a light within its threshold
    // that is not dynamic; 3 for a dynamic point light within its threshold; else 4.
    int32_t GetPrimaryMode() const;
    // Secondary: 0 for influence 0; 4 for a directional light; a point light 2 at detail 0, 3
    // within its threshold, else 4; a spot 2 within its threshold, else 4.
    int32_t GetSecondaryMode() const;
    // A point or spot light of the primary pass, not dynamic, within its threshold: lit per
    // vertex.
    bool UsesVertexLighting() const;
    // Each re-files the light in every scene it is registered with.
    void SetDetailLevel(int32_t level);
    void SetMode(int32_t influence);
    void SetFlag(bool dynamic);
    // Registers with the scene when its modes give it a place in one of the scene's lists; the
    // global scene is kept at the back of the light's scenes, any other at the front. A scene the
    // light is registered with already is not registered twice.
    void AddToScene(RenderScene* scene);
    // Leaves the scene when it is registered with it.
    void RemoveFromScene(RenderScene* scene);
    void RemoveFromAllScenes();
    const std::list<RenderScene*>& GetScenes() const { return m_Scenes; }

    // ---- Properties
    int32_t GetType() const { return m_Type; }
    // Does not re-file the light: a registered light leaves its scenes before its type changes.
    void SetType(int32_t type);
    int32_t GetDetailLevel() const { return m_DetailLevel; }
    int32_t GetInfluence() const { return m_Influence; }
    bool IsDynamic() const { return m_Dynamic != 0; }
    const Vec3& GetDirection() const { return m_Direction; }
    // A direction of zero length (or not finite) keeps the previous one.
    void SetDirection(const Vec3& direction);
    const Vec3& GetLocalX() const { return m_LocalX; }
    const Vec3& GetLocalY() const { return m_LocalY; }
    void SetLocalX(const Vec3& localX);
    const Vec3& GetPosition() const { return m_Position; }
    void SetPosition(const Vec3& position);
    const Vec4& GetAmbient() const { return m_Ambient; }
    const Vec4& GetDiffuse() const { return m_Diffuse; }
    const Vec4& GetSpecular() const { return m_Specular; }
    void SetAmbient(const Vec4& colour);
    void SetDiffuse(const Vec4& colour);
    void SetSpecular(const Vec4& colour);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetConeAngle() const { return m_ConeAngle; }
    void SetConeAngle(float angle);
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float aspect);
    float GetSpotOffset() const { return m_SpotOffset; }
    void SetSpotOffset(float offset);
    bool CastsShadows() const { return m_CastsShadows != 0; }
    void SetCastsShadows(bool casts);
    bool IsEnabled() const { return m_Enabled != 0; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    float GetAttenuation() const { return m_Attenuation; }
    void SetAttenuation(float attenuation) { m_Attenuation = attenuation; }
    float GetMultiplier() const { return m_Multiplier; }
    void SetMultiplier(float multiplier) { m_Multiplier = multiplier; }
    bool IsEffectLight() const { return m_EffectLight != 0; }
    void SetEffectLight(bool effect) { m_EffectLight = effect; }
    // Per-frame flags of the pipelines (bit 0 queued for its own passes, bits 1 to 3 taken into
    // one of their culled light lists).
    uint8_t GetQueuedBits() const { return m_QueuedBits; }
    void SetQueuedBits(uint8_t bits) { m_QueuedBits = bits; }
    // Every red, green and blue of the diffuse and specular colours is 0.
    bool IsBlack() const { return m_Black != 0; }
    // Some ambient red, green or blue is not 0, and the light is neither point nor spot.
    bool IsAmbientDirectional() const { return m_AmbientDirectional != 0; }
    void UpdateFlags();
    TextureHandle& GetSpotTexture() { return m_SpotTexture; }

    // ---- Geometry
    // Spot lights only: world to spot-texture space (view x projection x texture bias).
    void UpdateSpotMatrix();
    const Matrix44& GetSpotMatrix() const { return m_SpotMatrix; }
    bool IsSpotMatrixValid() const { return m_SpotMatrixValid != 0; }
    // The world box of the light's volume, built when stale.
    void BuildVolume();
    const RenBounds& GetBounds() const { return m_Bounds; }
    bool AreBoundsValid() const { return m_BoundsValid != 0; }
    // The six planes of the light's volume, facing inwards, in the clip space of the frame's
    // view-projection (directional lights: nothing).
    void ComputeClipPlanes();
    const PlaneEquation* GetClipPlanes() const { return m_ClipPlanes; }
    // The apex of the spot's projection: position + direction x spot offset.
    Vec3 GetProjectionOrigin() const;

private:
    // The geometry caches are stale.
    void Invalidate() {
        m_SpotMatrixValid = 0;
        m_BoundsValid = 0;
    }
    // Local X and Y at right angles to the direction, from a reference axis.
    void BuildAxes();
    // The values the geometry is built from, clamped so that it stays finite.
    float UsableRange() const;
    float UsableConeAngle() const;
    float UsableAspect() const;
    float UsableSpotOffset() const;
    // The four corners of the spot's cross-section at `distance` along the direction from the
    // position, half-height h and half-width w.
    void CrossSection(const Vec3& centre, float w, float h, Vec3 corners[4]) const;
    // Takes the light out of the scene's lists and the scene out of the light's list.
    void Unlink(std::list<RenderScene*>::iterator scene);

    int32_t m_Type;
    int32_t m_DetailLevel = 0;
    int32_t m_Influence = kBoth;
    uint8_t m_Dynamic = 0;
    Vec3 m_Direction{0.0f, 0.0f, 1.0f};
    Vec3 m_LocalX;
    Vec3 m_LocalY;
    Vec3 m_Position;
    Vec4 m_Ambient;
    Vec4 m_Diffuse;
    Vec4 m_Specular;
    float m_Range;
    float m_ConeAngle;
    float m_AspectRatio = 1.0f;
    float m_SpotOffset = 0.0f;
    uint8_t m_CastsShadows;
    uint8_t m_Enabled = 1;
    uint8_t m_QueuedBits = 0;
    uint8_t m_Black = 0;
    uint8_t m_AmbientDirectional = 0;
    float m_Attenuation = 1.0f;
    Matrix44 m_SpotMatrix;
    uint8_t m_SpotMatrixValid = 0;
    TextureHandle m_SpotTexture{TextureHandle::kReducible};
    float m_Multiplier = 1.0f;
    RenBounds m_Bounds;
    uint8_t m_BoundsValid = 0;
    std::list<RenderScene*> m_Scenes;
    uint8_t m_EffectLight = 0;
    PlaneEquation m_ClipPlanes[6];
};

// The light being drawn; the pipelines set it before a light's passes. Never a destroyed light.
extern RenLight* CurrentLight;
// The lighting terms drawn by the current part of a light pass, set by the pipelines before each
// part: 0 the ambient term only, 1 the diffuse and specular terms only, 2 all three, 3 the
// per-vertex lights of the vertex-light pass.
extern int32_t LightPassTerms;
// The lights the main light's passes add to the current scene, filled before those passes and
// empty for other lights: the vertex lights (at most four), and two lists of extra lights added to
// the direct term of each instance they reach (at most five, and any number).
extern std::vector<RenLight*> PassLightsA;
extern std::vector<RenLight*> PassLightsB;
extern std::vector<RenLight*> PassLightsC;
