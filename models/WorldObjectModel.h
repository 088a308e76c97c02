// WorldObjectModel: a placed object that shows a model resource. Its world matrix is the first
// matrix of its render instance (the others place the model's components); its world box is the
// model box carried by that matrix; its collision shapes come from the model's collidable info
// and its flags from the model's material, whose damage effects answer hits. It carries
// per-instance shader overrides. Every model-like object of the game derives from it: detail
// and terrain models, entities, weapons.
//
// It sits beside its resource, ResourceObjectModel, one layer above the world objects.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "models/ResourceObjectModel.h"
#include "models/ShaderParams.h"
#include "render/models/RenModelInstance.h"
#include "render/scene/Viewport.h"
#include "world/Collidable.h"
#include "world/WorldObjectMatrix.h"

class PQVariableListAbstractRef;

class WorldObjectModel : public WorldObjectMatrix, public ViewportOwnerModel {
    PQ_DECLARE_CLASS(WorldObjectModel)
public:
    static constexpr int kImpactSoundCount = 3;
    // BULLET, OBJECT, AIWALK, PLAYER and SIGHT: never the terrain bit.
    static constexpr uint32_t kCollisionFlagMask = 0x5E;

    // Storage class 2, a zero model box, a render instance boxed by the world box.
    WorldObjectModel();
    // Unbinds and discards every override, leaves its context, deletes the render instance.
    ~WorldObjectModel() override;

    // "ResourceRef", "ShaderOverrides", "Position", "Angle", "Render", "ShadowAtlasCaster",
    // "ShadowAtlasReceiver"; the set takes members it does not declare, so that old names
    // reach ReadVariables, which converts them.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    const Matrix44& GetMatrix() const override { return m_RenderInstance.GetWorldMatrix(); }
    Matrix44& GetMatrix() override { return m_RenderInstance.GetWorldMatrix(); }

    void OnEnterContext() override;
    void OnLeaveContext() override;
    // The eight corners of the model box through the world matrix; the component matrices
    // follow (computed when the instance's matrices are next read).
    void UpdateBounds() override;
    void BuildCollidables() override { CreateCollidables(); }
    // The model material's damage effects.
    void ApplyDamage(DamageInfo& damage) override;
    bool IsTerrainModel() const override { return false; }
    // The model's component boxes, carried by the instance's component matrices.
    const AnimatedBoneBoxes* GetAnimatedBoneBoxes() const override;
    // The model resource's per-bone triangle cells (generated on first request).
    bool HasCollisionPolygonSource() const override { return GetModel() != nullptr; }
    const CollisionPolygonData* GetCollisionPolygonData() const override;
    uint32_t GetCollisionPolygonFlags() const override;

    virtual void SetRender(bool render);
    void InvalidateRender() { m_RenderInstance.InvalidateCache(); }
    // Only for this exact class, never for a kind derived from it.
    bool IsShadowAtlasCaster() const;
    bool IsShadowAtlasReceiver() const;

    void CreateCollidables();
    // Copies of the templates replace the overrides this model holds.
    void ApplyShaderOverrides(const std::vector<ShaderParams*>& templates);
    // Overrides held by this model alone are discarded; the list is emptied.
    void ReleaseShaderOverrides();
    // A terrain model in place of this one, when the model has a polygon collision shape.
    bool ConvertToTerrain();

    ResourceObjectModel* GetModel() const { return m_Model.Get(); }
    void SetModel(ResourceObjectModel* model);
    const AABoundingBox& GetModelBox() const { return m_ModelBox; }
    void SetModelBox(const AABoundingBox& box) { m_ModelBox = box; }
    RenModelInstance* GetRenderInstance() const { return &m_RenderInstance; }
    // A viewport that looks out of this object shows or hides its render instance meanwhile.
    bool IsOwnerModelShown() const override { return m_RenderInstance.IsVisible(); }
    void ShowOwnerModel(bool shown) override { m_RenderInstance.SetVisible(shown); }
    std::vector<ShaderParams*> GetShaderOverrides() const;
    ResourceObject* GetImpactSound(int index) const;
    void SetImpactSound(int index, const std::string& name);
    // The material of the model, none without a model.
    const ResourceMaterial* GetModelMaterial() const;

    // Entities marked as dummies read no model properties beyond the plain world object's.
    virtual bool IsDummyEntity() const { return false; }

    // Discards an override: in the building phase it is kept, renamed "DELETEME_" + its name,
    // in the package "DELETEME"; otherwise it is deleted.
    static void DiscardOverride(ShaderParams* override);

protected:
    // The world box as the render instance reads it.
    void SyncRenderBounds();

    // What ReadVariables takes from the set once it has read the shader overrides and old
    // layouts: the model's name, the placement, and the flags (each only when the set has it).
    struct ModelReading {
        const std::string* resource = nullptr;
        Vec3 position{0, 0, 0};
        float heading = 0.0f, pitch = 0.0f, roll = 0.0f;  // degrees
        const bool* render = nullptr;
        const bool* caster = nullptr;
        const bool* receiver = nullptr;
    };
    // Takes the overrides the list names (those alive and named) in place of the ones it had;
    // none without a list.
    void ReadOverrides(const PQVariableListAbstractRef* list);
    // Binds the model, places the object and sets its render flags from the reading.
    void ReadModel(const ModelReading& reading);

private:
    void ApplyRenderShadowFlags();

    // What every move reads or writes comes first, next to the matrix access part, so that a
    // move touches few cache lines.
    AABoundingBox m_ModelBox;
    RenBounds m_RenderBounds;
    // Let go after the instance.
    ResourcePtr<ResourceObjectModel> m_Model;
    // Held in the object: a move reaches its matrices without a pointer in between. Mutable:
    // a const model hands out its instance, as a held pointer did.
    mutable RenModelInstance m_RenderInstance;
    AnimatedBoneBoxes m_BoneBoxes;
    std::unique_ptr<ResourcePtr<ResourceObject>> m_ImpactSounds[kImpactSoundCount];
    std::list<ResourcePtr<ShaderParams>> m_ShaderOverrides;
    bool m_ShadowAtlasCaster = false;
    bool m_ShadowAtlasReceiver = false;
};
