// RenModelInstance: one model placed in one render scene. It holds its matrices (its world
// matrix, then one per part of the model), whether it is visible, and what the shaders read when
// they draw the model for it: parameter blocks, a fade timer, a cached terrain shadow, flags for
// the shadow passes. It also switches detail levels within its model's detail set (with a delay
// against flicker), and runs its animator, at coarse levels only on some frames and, with
// batching, once per model.
//
// An instance appears in its model's visible instances and in its scene's lists only while it is
// visible and has both a model and a scene.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "platform/math/MathTypes.h"
#include "render/models/RenModel.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderParams.h"

class RenAnimator;
class RenShader;

class RenModelInstance final : public RenSceneInstance, public RenShaderParamsHolder {
public:
    // The key positions the animation sampling keeps per animation it plays on the instance.
    struct AnimationCursor {
        const void* animation = nullptr;
        std::vector<uint32_t> keys;
    };
    static constexpr size_t kMaxAnimationCursors = 5;

    RenModelInstance();
    // Leaves its model and scene, unlinks its leader and followers, and lets its parameter blocks go.
    ~RenModelInstance();
    RenModelInstance(const RenModelInstance&) = delete;
    RenModelInstance& operator=(const RenModelInstance&) = delete;

    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    void SetModel(RenModel* model);
    RenModel* GetModel() const { return m_Model; }
    // Moves to the scene, keeping the visibility.
    void SetScene(RenderScene* scene);
    RenderScene* GetScene() const { return m_Scene; }
    // False (nothing changes) when an animator is given to an instance without a model.
    bool SetAnimator(RenAnimator* animator);
    RenAnimator* GetAnimator() const { return m_Animator; }
    void InvalidateCache() { m_CacheValid = false; }
    bool IsCacheValid() const { return m_CacheValid; }

    // Asks for a level: unless `immediately`, the same level must be asked again after 0.5 s
    // (finer or equal) or 1.5 s (coarser) before the model switches. A negative level counts as 0.
    void SetDetailLevel(int32_t level, bool immediately) override;
    // Applies a pending request at once, then sets the lock.
    void SetDetailLocked(bool locked);
    uint32_t GetDetailLevel() const override { return m_DetailLevel; }
    uint32_t GetRequestedLevel() const { return m_RequestedLevel; }
    bool IsDetailLocked() const { return m_DetailLocked; }

    void StartFade(float duration, bool flag);
    // (now - start) / duration, within [0, 1].
    float GetFadeFraction() const override;
    bool IsFadeActive() const override { return m_FadeActive; }
    bool GetFadeFlag() const override { return m_FadeFlag; }
    // The shadow the terrain casts on the instance from the sun, asked of the scene's depth map
    // once per change of the instance.
    float GetTerrainShadow() override;

    void AddShaderParams(RenShader* shader, RenShaderParams* params) override;
    void RemoveShaderParams(RenShader* shader) override;
    RenShaderParams* FindShaderParams(RenShader* shader) const override;

    // The cursor of the animation, a new empty one when it has none (the oldest goes past five).
    AnimationCursor* GetAnimationCursor(const void* animation);
    const std::list<AnimationCursor>& GetAnimationCursors() const { return m_Cursors; }

    // ---- Batched animation
    void ClearFollowers();
    void AddFollower(RenModelInstance* follower);
    RenModelInstance* GetLeader() const { return m_Leader; }
    const std::vector<RenModelInstance*>& GetFollowers() const { return m_Followers; }
    void UpdateAnimation();
    uint32_t GetAnimationFrame() const { return m_AnimationFrame; }
    void SetAnimationFrame(uint32_t frame) { m_AnimationFrame = frame; }

    // ---- Matrices and what the owner sets
    // The world matrix, then one per part of the model. Part matrices marked stale are brought
    // up to date first. The writable forms count as a change (see GetMatricesStamp): a caller
    // writes through the reference it was given before anything reads the matrices again.
    std::vector<Matrix44>& GetMatrices() {
        RefreshPartMatrices();
        ++m_MatricesStamp;
        return m_Matrices;
    }
    const std::vector<Matrix44>& GetMatrices() const {
        RefreshPartMatrices();
        return m_Matrices;
    }
    // The world matrix alone: reading or writing it leaves stale part matrices stale.
    Matrix44& GetWorldMatrix() {
        ++m_MatricesStamp;
        return m_Matrices[0];
    }
    const Matrix44& GetWorldMatrix() const { return m_Matrices[0]; }
    // Never 0, and moves on whenever the matrices may have changed (a writable access, a refresh
    // of the part matrices, a new model, an animation step): what an owner derives from the
    // matrices (the posed boxes its collision tests cull by) stays good while it is the same.
    uint64_t GetMatricesStamp() const {
        RefreshPartMatrices();
        return m_MatricesStamp;
    }
    // The world matrix moved: each part matrix becomes its part transform times the world matrix
    // when the matrices are next read, so an owner that moves often pays for them only when
    // something looks. Nothing to do without a model or parts; a new model clears the mark.
    void MarkPartMatricesStale() { m_PartsStale = m_Model && m_Matrices.size() >= 2; }
    void SetWorldBounds(const RenBounds* bounds) { m_WorldBounds = bounds; }
    const RenBounds& GetWorldBounds() const override;
    void LeaveScene() override { SetScene(nullptr); }
    uint32_t GetLastDrawnFrame() const override { return m_LastDrawnFrame; }
    void SetLastDrawnFrame(uint32_t frame) override { m_LastDrawnFrame = frame; }
    // The main-light shadow exclusion flag.
    bool GetSunShadow() const { return m_SunShadow; }
    void SetSunShadow(bool on) { m_SunShadow = on; }
    bool IsMainLightShadowExcluded() const override { return m_SunShadow; }
    bool GetCastsShadows() const override { return m_CastsShadows; }
    void SetCastsShadows(bool on) { m_CastsShadows = on; }
    bool IsShadowCulled() const override { return m_ShadowCulled; }
    void SetShadowCulled(bool culled) override { m_ShadowCulled = culled; }

    // ---- Component sets (RenModel::SetComponentSets)
    // Chooses the set drawn while alternate components are in use; with `now` an instance that
    // draws one already changes to the chosen one at once, else at its next
    // SetUseAlternateComponents(true).
    void SelectComponentSet(int32_t index, bool now);
    int32_t GetSelectedComponentSet() const { return m_ComponentSet; }
    // Draws the chosen set in place of the model (true), or the model again (false). The
    // instance keeps its matrices, animator, visibility and detail level; a model without that
    // set, or a set over another number of parts, is drawn itself.
    void SetUseAlternateComponents(bool use);
    bool GetUseAlternateComponents() const { return m_UseAlternateComponents; }
    // The model the instance stands for: the model a drawn set stands in for, else its own.
    RenModel* GetBaseModel() const;

    // "now": the running session's game time (0 without a session).
    static double Now();

private:
    friend class RenModel;
    void RefreshPartMatrices() const {
        if (m_PartsStale) ComputePartMatrices();
    }
    void ComputePartMatrices() const;
    void DetachModel();
    void LeaveLeader();
    // Moves to another model over the same parts, keeping matrices, animator and visibility.
    void SwapModel(RenModel* next);
    void ApplyComponentSet();

    RenModel::VisiblePosition m_VisibleEntry{};
    bool m_HasVisibleEntry = false;
    bool m_Visible = false;
    RenModel::InstancePosition m_InstanceEntry{};
    RenModel* m_Model = nullptr;
    // Mutable: reading refreshes stale part matrices. The flags an owner's move writes sit
    // beside the matrices, in one cache line.
    mutable std::vector<Matrix44> m_Matrices;
    mutable bool m_PartsStale = false;
    mutable uint64_t m_MatricesStamp = 1;
    bool m_CacheValid = false;
    RenderScene* m_Scene = nullptr;
    uint32_t m_DetailLevel = 0;
    bool m_DetailLocked = false;
    RenderScene::InstancePosition m_DetailEntry{};
    bool m_InDetailList = false;
    uint32_t m_RequestedLevel = 0;
    double m_RequestTime = 0.0;
    // One entry per shader, in no order. An instance holds a few blocks at most and every draw of
    // one of its parts asks for its shader's: a scan of a short array beats a tree's look-up.
    std::vector<std::pair<RenShader*, RenShaderParams*>> m_ShaderParams;
    // Whether a block was ever replaced in the map (it may still name this instance).
    bool m_ReplacedShaderParams = false;
    RenAnimator* m_Animator = nullptr;
    Vec3 m_LastRoot{0, 0, 0};
    uint32_t m_AnimationFrame = 0;
    // A vector keeps its room from frame to frame: batching re-links every follower each frame.
    std::vector<RenModelInstance*> m_Followers;
    RenModelInstance* m_Leader = nullptr;
    const RenBounds* m_WorldBounds = nullptr;
    bool m_FadeActive = false;
    bool m_FadeFlag = false;
    float m_FadeDuration = 1.0f;
    double m_FadeStart = 0.0;
    uint32_t m_LastDrawnFrame = 0;
    float m_TerrainShadow = 0.0f;
    bool m_SunShadow = false;
    bool m_CastsShadows = true;
    bool m_ShadowCulled = false;
    std::list<AnimationCursor> m_Cursors;
    int32_t m_ComponentSet = 0;
    bool m_UseAlternateComponents = false;
};
