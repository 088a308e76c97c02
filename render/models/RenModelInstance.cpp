/*
 * Keeps one placed model registered in the lists that draw it: the model's instance and visible
 * lists and the scene's detail list. A change of scene or model hides the instance while the old
 * pointers still stand, then shows it again; SwapModel instead edits the model's lists directly,
 * so matrices and detail entry survive. Part matrices are computed from the world matrix on
 * demand, and a stamp tells readers when they may have changed. Model, scene, animator, leader and
 * parameter blocks are plain pointers that are not deleted here.
 */
#include "render/models/RenModelInstance.h"

#include <algorithm>

#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"
#include "render/models/RenModelServices.h"
#include "render/models/TerrainDepthMap.h"

namespace {

// Matrices act on row vectors, so the translation sits in the fourth row.
Vec3 Translation(const Matrix44& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

}  // namespace

double RenModelInstance::Now() {
    const GameTime* clock = GameTime::GetSessionClock();
    return clock ? clock->GetGameTime() : 0.0;
}

RenModelInstance::RenModelInstance() : m_Matrices(1) {}

RenModelInstance::~RenModelInstance() {
    // Leaves the lists while the model and scene pointers are still set. The loop further down
    // ends because each AttachTo(nullptr) is expected to drop its entry from m_ShaderParams, so
    // the first entry is fetched anew each time.
    DetachModel();
    ClearFollowers();
    LeaveLeader();
    while (!m_ShaderParams.empty()) m_ShaderParams.begin()->second->AttachTo(nullptr);
    // A block this instance's map let go of for another still names it.
    if (m_ReplacedShaderParams) RenShaderParams::ForgetHolder(this);
}

const RenBounds& RenModelInstance::GetWorldBounds() const {
    static const RenBounds kEmpty;
    return m_WorldBounds ? *m_WorldBounds : kEmpty;
}

void RenModelInstance::SetVisible(bool visible) {
    // Without a scene or a model there is no list to join, so the wish is just stored; SetScene
    // and SetModel replay it once both are there.
    if (visible == m_Visible || !m_Scene || !m_Model) {
        m_Visible = visible;
        m_CacheValid = false;
        return;
    }
    if (visible) {
        if (m_Model->GetDetailSet()) {
            m_DetailEntry = m_Scene->AddDetailInstance(this);
            m_InDetailList = true;
        }
        m_VisibleEntry = m_Model->AddVisibleInstance(this);
        m_HasVisibleEntry = true;
    } else {
        m_Model->RemoveVisibleInstance(this);
        if (m_InDetailList) {
            m_Scene->RemoveDetailInstance(m_DetailEntry);
            m_InDetailList = false;
        }
    }
    m_Visible = visible;
    m_CacheValid = false;
}

void RenModelInstance::SetScene(RenderScene* scene) {
    if (scene == m_Scene) return;
    const bool visible = m_Visible;
    // Hiding must come before the new scene is stored, since the detail entry belongs to the old
    // scene's list.
    SetVisible(false);
    m_Scene = scene;
    SetVisible(visible);
    m_CacheValid = false;
}

void RenModelInstance::ComputePartMatrices() const {
    m_PartsStale = false;
    ++m_MatricesStamp;
    if (!m_Model) return;
    const std::vector<Matrix44>& parts = m_Model->GetPartTransforms();
    // Slot 0 is the world matrix, so part i lands in slot i + 1. The bounds on both sides cover a
    // model whose part count differs from the number of slots.
    for (size_t i = 0; i + 1 < m_Matrices.size() && i < parts.size(); ++i)
        m_Matrices[i + 1] = MatrixMultiply(parts[i], m_Matrices[0]);
}

void RenModelInstance::DetachModel() {
    // This also clears m_Visible, which is why SetModel saves the flag before it calls here.
    SetVisible(false);
    m_PartsStale = false;
    if (m_Model) {
        if (m_Animator) m_Model->ReleaseAnimatedInstance();
        m_Animator = nullptr;
        m_CacheValid = false;
        m_Model->RemoveInstance(m_InstanceEntry);
    }
    m_Model = nullptr;
    m_DetailLevel = 0;
    m_Matrices.resize(1);
    ++m_MatricesStamp;
}

void RenModelInstance::SetModel(RenModel* model) {
    if (model == m_Model) return;
    const bool visible = m_Visible;
    DetachModel();
    m_Model = model;
    if (model) {
        m_InstanceEntry = model->AddInstance(this);
        m_Matrices.reserve(model->GetPartTransforms().size() + 1);
        // The new slots hold the bare part transforms, not yet multiplied by the world matrix;
        // that happens at the first read after MarkPartMatricesStale.
        m_Matrices.insert(m_Matrices.end(), model->GetPartTransforms().begin(), model->GetPartTransforms().end());
        ++m_MatricesStamp;
        SetVisible(visible);
        m_DetailLevel = model->GetDetailLevel();
        m_DetailLocked = false;
    }
    m_CacheValid = false;
}

bool RenModelInstance::SetAnimator(RenAnimator* animator) {
    if (animator && !m_Model) return false;  // an animated instance needs a model
    // The model counts its animated instances, so the count moves just when an animator appears or
    // goes; exchanging one animator for another leaves it alone. Frame 0 makes the first
    // UpdateAnimation a full step.
    if (!m_Animator && animator) {
        m_AnimationFrame = 0;
        m_Model->AddAnimatedInstance();
        m_Animator = animator;
    } else if (m_Animator && !animator) {
        if (m_Model) m_Model->ReleaseAnimatedInstance();
        m_Animator = nullptr;
    } else {
        m_Animator = animator;
    }
    m_CacheValid = false;
    return true;
}

void RenModelInstance::SetDetailLevel(int32_t requested, bool immediately) {
    const uint32_t level = requested < 0 ? 0u : uint32_t(requested);
    if (!immediately) {
        const double now = Now();
        // A new level merely starts the clock. At level 1, a request for 3 at 10.0 s that is
        // repeated at 11.4 s still waits, and one at 11.5 s switches; a request for another level
        // in between starts the wait again.
        if (level != m_RequestedLevel) {
            m_RequestedLevel = level;
            m_RequestTime = now;
            return;
        }
        const double wait = m_RequestedLevel <= m_DetailLevel ? 0.5 : 1.5;
        if (now - m_RequestTime < wait) return;
    } else {
        m_RequestedLevel = level;
        m_RequestTime = 0.0;
    }
    if (level != m_DetailLevel && !m_DetailLocked && m_Model && m_Model->GetDetailSet()) {
        m_DetailLevel = level;
        RenModel* next = m_Model->GetDetailSet()->Get(level);
        if (next && next != m_Model) SwapModel(next);
    }
    m_CacheValid = false;
}

void RenModelInstance::SwapModel(RenModel* next) {
    RenAnimator* animator = m_Animator;
    if (m_Animator) m_Model->ReleaseAnimatedInstance();
    // Cleared so that SetAnimator below sees an animator arriving and counts it on the new model.
    // The old model's count has already been given back.
    m_Animator = nullptr;
    if (m_Visible && m_Scene) m_Model->RemoveVisibleInstance(this);
    m_Model->RemoveInstance(m_InstanceEntry);
    m_Model = next;
    m_InstanceEntry = next->AddInstance(this);
    if (m_Visible && m_Scene) {
        m_VisibleEntry = next->AddVisibleInstance(this);
        m_HasVisibleEntry = true;
    }
    SetAnimator(animator);
    m_CacheValid = false;
}

RenModel* RenModelInstance::GetBaseModel() const {
    if (!m_Model) return nullptr;
    return m_Model->GetComponentSetOf() ? m_Model->GetComponentSetOf() : m_Model;
}

void RenModelInstance::SelectComponentSet(int32_t index, bool now) {
    m_ComponentSet = index;
    if (now && m_UseAlternateComponents) ApplyComponentSet();
}

void RenModelInstance::SetUseAlternateComponents(bool use) {
    m_UseAlternateComponents = use;
    ApplyComponentSet();
}

void RenModelInstance::ApplyComponentSet() {
    RenModel* base = GetBaseModel();
    if (!base) return;
    RenModel* next = base;
    if (m_UseAlternateComponents) {
        RenModel* set = base->GetComponentSet(m_ComponentSet);
        // The matrices are the model's parts: a set over other parts would draw from the wrong ones.
        if (set && set->GetPartTransforms().size() == base->GetPartTransforms().size()) next = set;
    }
    if (next != m_Model) SwapModel(next);
}

void RenModelInstance::SetDetailLocked(bool locked) {
    if (m_RequestedLevel != m_DetailLevel) {
        // Goes first because SetDetailLevel does not switch models while the lock is set. The cap
        // keeps a large unsigned level from turning negative, which would count as level 0.
        SetDetailLevel(int32_t(std::min<uint32_t>(m_RequestedLevel, INT32_MAX)), true);
    }
    m_DetailLocked = locked;
}

void RenModelInstance::StartFade(float duration, bool flag) {
    m_FadeActive = true;
    m_FadeFlag = flag;
    m_FadeDuration = duration;
    m_FadeStart = Now();
}

float RenModelInstance::GetFadeFraction() const {
    const double elapsed = Now() - m_FadeStart;
    // Written as a negated test so that zero, negative and NaN durations all skip the division.
    // Otherwise 0.5 s into a 2 s fade gives 0.25.
    if (!(m_FadeDuration > 0.0f)) return elapsed >= 0.0 ? 1.0f : 0.0f;
    return std::clamp(float(elapsed / m_FadeDuration), 0.0f, 1.0f);
}

float RenModelInstance::GetTerrainShadow() {
    if (m_CacheValid) return m_TerrainShadow;
    TerrainDepthMap* map = m_Scene ? m_Scene->GetTerrainDepthMap() : nullptr;
    if (!map) {
        // The cache stays invalid here, so a depth map that turns up later is asked at the next
        // call.
        m_TerrainShadow = 0.0f;
        return 0.0f;
    }
    m_TerrainShadow = map->GetShadow(*this);
    m_CacheValid = true;
    return m_TerrainShadow;
}

void RenModelInstance::AddShaderParams(RenShader* shader, RenShaderParams* params) {
    for (auto& [held, entry] : m_ShaderParams) {
        if (held != shader) continue;
        // Remembered for the destructor, which then has the replaced block forget this holder as
        // well.
        if (entry && entry != params) m_ReplacedShaderParams = true;
        entry = params;
        return;
    }
    m_ShaderParams.emplace_back(shader, params);
}

void RenModelInstance::RemoveShaderParams(RenShader* shader) {
    for (auto& entry : m_ShaderParams) {
        if (entry.first != shader) continue;
        // The last entry fills the hole, as the order carries no meaning.
        entry = m_ShaderParams.back();
        m_ShaderParams.pop_back();
        return;
    }
}

RenShaderParams* RenModelInstance::FindShaderParams(RenShader* shader) const {
    for (const auto& [held, params] : m_ShaderParams)
        if (held == shader) return params;
    return nullptr;
}

RenModelInstance::AnimationCursor* RenModelInstance::GetAnimationCursor(const void* animation) {
    if (!m_Cursors.empty() && m_Cursors.back().animation == animation) return &m_Cursors.back();
    for (AnimationCursor& cursor : m_Cursors)
        if (cursor.animation == animation) return &cursor;
    // The cursor created earliest goes, however recently it was used. Being a list, the container
    // leaves pointers to the other cursors valid. The new cursor's key is still null, so later
    // searches match it once the caller has stored the animation.
    if (m_Cursors.size() >= kMaxAnimationCursors) m_Cursors.pop_front();
    m_Cursors.emplace_back();
    return &m_Cursors.back();
}

void RenModelInstance::ClearFollowers() {
    for (RenModelInstance* follower : m_Followers) follower->m_Leader = nullptr;
    m_Followers.clear();
}

void RenModelInstance::AddFollower(RenModelInstance* follower) {
    if (!follower || follower == this) return;
    // Leaving first keeps a follower in one list at a time, and adding it twice to the same leader
    // makes no duplicate.
    follower->LeaveLeader();
    m_Followers.push_back(follower);
    follower->m_Leader = this;
}

void RenModelInstance::LeaveLeader() {
    if (!m_Leader) return;
    auto& followers = m_Leader->m_Followers;
    followers.erase(std::remove(followers.begin(), followers.end(), this), followers.end());
    m_Leader = nullptr;
}

void RenModelInstance::UpdateAnimation() {
    if (!m_Animator) return;
    // Must precede the animator: a stale mark left standing would let a later read replace the
    // animated part matrices with the plain part transforms.
    RefreshPartMatrices();
    const Vec3 root = Translation(m_Matrices[0]);
    const uint32_t level = m_DetailLevel;
    // Levels 0 and 1 animate at every step. Level 5 has period 2 and animates every other step;
    // level 25 has period 4, animating at phase 0, shifting at 1 and 3 and leaving the matrices
    // alone at 2.
    const uint32_t period = level / 10 + 2;
    const uint32_t phase = m_AnimationFrame % period;
    if (level < 2 || phase == 0) {
        m_Animator->Animate(*this);
    } else if (phase % 2 == 1) {
        const Vec3 move = root - m_LastRoot;
        const Matrix44 shift = MatrixTranslation(move.x, move.y, move.z);
        for (Matrix44& matrix : m_Matrices) matrix = MatrixMultiply(matrix, shift);
    }
    // After the writes: an animator may have kept the matrices' reference for the whole step.
    ++m_MatricesStamp;
    m_LastRoot = root;
    // The first step jumps to a random count, so instances that start together spread their full
    // steps over different frames.
    m_AnimationFrame = m_AnimationFrame == 0 ? RandomR250() : m_AnimationFrame + 1;
    m_CacheValid = false;
}
