// AIPlayer's drop-pod start: the player begins the level lying back inside a pod that has just hit
// the ground. The view shakes along the pod resource's track; when the track no longer covers
// the game time the pod bursts, its panels fly apart as a rag doll from a blast inside it, and
// the player walks out.
#include <cmath>
#include <vector>

#include "ai/AIRules.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "models/ModelDetailDynamic.h"
#include "models/ResourceObjectModel.h"
#include "platform/math/Math.h"
#include "player/AIPlayer.h"
#include "player/ResourceObjectDropPod.h"
#include "player/weapons/AIWeapon.h"
#include "resources/ResourcePtr.h"
#include "world/DamageInfo.h"
#include "world/RagDoll.h"

namespace {

const char* const kPodModel = "AIModel_DropPod";
// Lying back in the pod.
constexpr float kPodPitch = 0.5235988f;
// One shake lasts a frame; the next frame makes the next.
constexpr double kShakeSpan = 0.001;
constexpr int32_t kSoundPriority = 5;
bool HasBounds(const AABoundingBox& box) {
    const Vec3 min = box.GetMin();
    const Vec3 max = box.GetMax();
    return std::isfinite(min.x) && std::isfinite(max.x) && min.x < max.x && min.y < max.y && min.z < max.z;
}

}  // namespace

void AIPlayer::PlayPodSound(int index, ResourceSound* sound, const Vec3& at) {
    SoundSlot& slot = m_Sounds.pod[size_t(index)];
    SoundTable::Release(slot);
    if (!sound || !(slot.playable = sound->CreatePlayable())) return;
    slot.maker.Set(sound);
    slot.position = slot.playable->GetInterface3D();
    if (slot.position) slot.position->SetPosition(at);
    AudioPlayableManager::Instance().Play(slot.playable, play_flags::kPlayBeside, nullptr, kSoundPriority);
}

void AIPlayer::StartDropPod() {
    if (!m_bStartInDropPod || m_pDropPod.Get()) return;
    auto* pod = new ModelDetailDynamic;
    ResourcePtr<ResourceObjectModel> model;
    model.SetByName(kPodModel);
    if (ResourceObjectModel* found = model.Get()) pod->SetModel(found);
    pod->GetRenderInstance()->SetVisible(true);
    // The pod stands where the player stands, its panels with it.
    const Matrix44 world = GetMatrix();
    pod->SetMatrix(world);
    if (std::vector<Matrix44>* bones = pod->GetComponentMatrices())
        for (Matrix44& bone : *bones) bone = bone * world;
    pod->UpdateContext();
    const ResourceObjectDropPod* resource = ResourceObjectDropPod::GetCurrent();
    if (resource) pod->SetDensity(resource->GetPodDensity());
    m_pDropPod.Set(pod);
    if (!m_bDropPodJustEnd && resource) {
        AABoundingBox box = pod->GetWorldBox();
        PlayPodSound(0, resource->GetDescentSound(), HasBounds(box) ? box.GetCentre() : m_Position);
    }
    if (AIWeapon* weapon = GetActiveWeapon()) {
        weapon->SetMode(AIWEAPMODE_OFFSCREEN2);
        weapon->SetDesiredMode(AIWEAPMODE_OFFSCREEN2);
    }
}

void AIPlayer::UpdateDropPod() {
    const GameTime* clock = GameTime::GetSessionClock();
    if (!clock) return;
    UpdateDropPod(clock->GetGameTime(), float(clock->GetStep()));
}

void AIPlayer::UpdateDropPod(double now, float /*dt*/) {
    ModelDetailDynamic* pod = m_pDropPod.Get();
    const ResourceObjectDropPod* resource = ResourceObjectDropPod::GetCurrent();
    DropPodShake shake;
    if (pod && !m_bDropPodJustEnd && resource && resource->GetShakeBetweenKeys(now, shake)) {
        const float v = shake.shake;
        CameraShakerRotate::Start(now, now + kShakeSpan, {v, v, v}, {0, 0, 0}, true, false, false, false);
    } else {
        // The burst. A pod that went (or a quick save's pod of another kind) frees the player.
        AABoundingBox box = pod ? pod->GetWorldBox() : AABoundingBox();
        Vec3 point = m_Position;
        if (pod && HasBounds(box)) {
            const Vec3 min = box.GetMin();
            const Vec3 max = box.GetMax();
            // In the middle half of the box on each axis, drawn x, y, z in that order.
            point.x = min.x + (0.25f + 0.5f * float(airules::Fraction())) * (max.x - min.x);
            point.y = min.y + (0.25f + 0.5f * float(airules::Fraction())) * (max.y - min.y);
            point.z = min.z + (0.25f + 0.5f * float(airules::Fraction())) * (max.z - min.z);
            pod->StartRagDoll();
            if (RagDoll* ragDoll = pod->GetRagDoll()) {
                DamageInfo blast(point, {0, 1, 0}, point, nullptr, 1.0f);
                blast.m_Intensity[DAMAGETYPE_BLAST] = resource ? resource->GetBlastVal() : ResourceObjectDropPod::kDefaultBlastVal;
                ragDoll->ApplyBlast(blast);
            }
        }
        // A pod without its model has no box: no panels to throw, the player is simply let out.
        m_DropPodBurstPoint = point;
        m_bStartInDropPod = false;
        m_bDropPodJustEnd = false;
        m_pDropPod.Set(nullptr);
        if (resource) PlayPodSound(1, resource->GetBurstSound(), point);
    }
    m_ViewPitch = kPodPitch;
    Matrix44 lying = MatrixRotationX(kPodPitch);
    lying.m[3][1] = Movement().eyeHeight;
    m_ViewMatrix = lying * GetMatrix();
}
