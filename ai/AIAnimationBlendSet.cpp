/*
 * Turns timed animation requests into a playback time and a weight for the matching entries of the
 * base set. Queuing appends a history record, an entry and a blend that holds the entry's index,
 * so blends and entries grow together and must be cleared together. A transition reshapes the
 * earlier blends at the moment it is queued; Advance then evaluates each blend on its own, knowing
 * nothing of fades, and normalises. Sounds are also chosen and scheduled at queue time. Quick
 * saves carry the blends as already reshaped.
 */
#include "ai/AIAnimationBlendSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ai/AIAnimation.h"
#include "ai/AIEntity.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "models/animation/AnimationRegistry.h"
#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"

namespace {

const char* const kAnimSet = "m_AnimSet";
const char* const kSlotPrefix = "m_AIAnimationBlends_";
const char* const kAnimIndex = "AnimIndex";
const char* const kTime0 = "m_dTime0";
const char* const kInvDTime = "m_dInvDTime";
const char* const kTAnim0 = "m_fTAnim0";
const char* const kDTAnim = "m_fDTAnim";
const char* const kBlend0 = "m_fBlend0";
const char* const kDBlend = "m_fDBlend";
// These six names, kEmptySlot, the array WriteQuickSave fills and the one ReadQuickSave reads are
// matched by position alone, so a value moved in one must move in all.
const char* const kSlotFloats[6] = {kTime0, kInvDTime, kTAnim0, kDTAnim, kBlend0, kDBlend};
// What an empty slot holds, in the order of kSlotFloats.
constexpr float kEmptySlot[6] = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// The slots' names ("m_AIAnimationBlends_0_" and on), made once: every quick save and quick
// load of an animated entity asks for each of them.
const std::string& SlotName(int slot) {
    static const auto names = [] {
        std::array<std::string, AIAnimationBlendSet::kQuickSaveSlots> out;
        for (size_t i = 0; i < out.size(); ++i) out[i] = kSlotPrefix + std::to_string(i) + "_";
        return out;
    }();
    return names[size_t(slot)];
}

// The group's set of slots, found once for all of them.
PQVariableSet* SlotsOf(PQVariableSet* group) {
    return group ? group->FindAs<PQVariableSet>(kAnimSet) : nullptr;
}

PQVariableSet* Slot(PQVariableSet* slots, int slot) {
    return slots ? slots->FindAs<PQVariableSet>(SlotName(slot)) : nullptr;
}

// Dividing by 2^32 brings a 32-bit unsigned draw into 0 up to but not including 1, so a
// probability of 1 passes on each draw.
double UnitDraw() {
    return static_cast<double>(RandomR250()) / 4294967296.0;
}

}  // namespace

// ---- AIAnimationBlend ---------------------------------------------------------------------------

void AIAnimationBlend::SetTimes(double start, double end) {
    startTime = start;
    const double span = end - start;
    // Progress needs just a multiplication by the inverse: 2 to 4 gives 0.5. An end at or before
    // the start, or one that is infinite or NaN, gives 0, the mark of a request without a span; so
    // does a span so small that its inverse overflows.
    inverseDuration = span > 0.0 && std::isfinite(span) ? 1.0 / span : 0.0;
    if (!std::isfinite(inverseDuration)) inverseDuration = 0.0;
}

double AIAnimationBlend::Progress(double t) const {
    if (inverseDuration > 0.0) return (t - startTime) * inverseDuration;
    // Without a span the request is at its end from its start, and past it afterwards.
    if (t < startTime) return -1.0;
    return t == startTime ? 1.0 : 2.0;
}

// Cuts the request to the part between a and b and scales the weights at both cut ends by the
// ramp. A request from 0 to 10 with weight 1 and fractions 0 to 1, faded over 8 to 12, becomes 8
// to 10, fractions 0.8 to 1, weight 1 to 0.5. Only the end weights are scaled: where the weight
// was already changing, a straight line between them stands in for the product of two ramps.
void AIAnimationBlend::FadeOut(double a, double b) {
    if (!(b > a)) return;
    const double t0 = startTime;
    const double t1 = GetEndTime();
    const float A0 = animationStart, A1 = animationStart + animationSpan;
    const float W0 = weightStart, W1 = weightStart + weightSpan;
    // A request wholly outside the ramp gets weight 0 but stays in the queue, because blends and
    // entries match by position.
    if (t1 < a || t0 > b) {
        weightStart = 0.0f;
        weightSpan = 0.0f;
        return;
    }
    double s0, s1;
    float B0, B1, V0, V1;
    const double ramp = b - a;
    if (t0 < a) {
        // t1 >= a > t0 here, so the span is positive.
        const float f = static_cast<float>((a - t0) / (t1 - t0));
        s0 = a;
        B0 = A0 + f * (A1 - A0);
        V0 = W0 + f * (W1 - W0);
    } else {
        s0 = t0;
        B0 = A0;
        V0 = W0 * static_cast<float>(1.0 - (t0 - a) / ramp);
    }
    if (t1 > b) {
        // b >= s0 here, and t1 > b, so the span is positive.
        const float g = static_cast<float>((b - s0) / (t1 - s0));
        s1 = b;
        B1 = B0 + g * (A1 - B0);
        V1 = 0.0f;
    } else {
        s1 = t1;
        B1 = A1;
        V1 = W1 * static_cast<float>(1.0 - (t1 - a) / ramp);
    }
    SetTimes(s0, s1);
    animationStart = B0;
    animationSpan = B1 - B0;
    weightStart = V0;
    weightSpan = V1 - V0;
}

// ---- AIAnimationBlendSet ------------------------------------------------------------------------

AIAnimationBlendSet::~AIAnimationBlendSet() {
    // Clear has given back the sounds it stopped and left in m_Sounds just those it kept, so the
    // loop below gives no playable back a second time.
    Clear();
    for (AudioPlayable* sound : m_Sounds) ResourceSound::GiveBack(sound);
    m_Sounds.clear();
}

AIAnimationBlend AIAnimationBlendSet::MakeBlend(AIAnimation* animation, double t0, double t1,
                                                float a0, float a1, float w0, float w1,
                                                bool transition) {
    m_History.push_back({animation->GetOwner(), t0, t1, a0, a1, w0, w1, transition});
    AIAnimationBlend blend;
    // Taken before AddEntry, while the count is still the index the new entry will get.
    blend.entry = GetEntryCount();
    AddEntry(animation, 0.0f, 0.0f);
    blend.SetTimes(t0, t1);
    blend.animationStart = a0;
    blend.animationSpan = a1 - a0;
    blend.weightStart = w0;
    blend.weightSpan = w1 - w0;
    return blend;
}

void AIAnimationBlendSet::QueueAnimation(AIAnimation* animation, double t0, double t1, float a0,
                                         float a1, float w0, float w1) {
    if (!animation) return;
    m_Blends.push_back(MakeBlend(animation, t0, t1, a0, a1, w0, w1, false));
    // The draw comes first in the condition, so a request uses up one number of the shared
    // generator even when its animation has no sounds; moving it would shift the numbers that
    // later draws get.
    if (UnitDraw() <= animation->GetSoundProbability() && a0 == 0.0f && animation->GetSoundList())
        StartSounds(animation, t0);
}

void AIAnimationBlendSet::QueueTransition(AIAnimation* animation, double t0, double t1, float a0,
                                          float a1, float w0, float w1) {
    if (!animation) return;
    // Even a transition asked for with equal times gets a span this way: 5 to 5 becomes 4.999 to
    // 5, and the earlier requests still fade.
    t0 -= kTransitionLead;
    AIAnimationBlend blend = MakeBlend(animation, t0, t1, a0, a1, w0, w1, true);
    if (UnitDraw() <= animation->GetSoundProbability() && animation->GetSoundList())
        StartSounds(animation, t0);
    // The caller's w0 and w1 live on only in the history; the blend itself rises from 0 to 1,
    // mirroring the ramp that takes the earlier ones down.
    blend.weightStart = 0.0f;
    blend.weightSpan = 1.0f;
    // Done before the push, or the new request would fade itself out.
    for (AIAnimationBlend& earlier : m_Blends) earlier.FadeOut(t0, t1);
    m_Blends.push_back(blend);
}

Vec3 AIAnimationBlendSet::SoundPosition(const AIAnimation& animation) const {
    const Vec3 at = m_Owner ? m_Owner->GetPosition() : Vec3{0, 0, 0};
    const int32_t bone = animation.GetSoundBone();
    if (!m_Owner || bone <= 0) return at;
    const RenModelInstance* instance = m_Owner->GetRenderInstance();
    const RenModel* model = instance ? instance->GetModel() : nullptr;
    if (!model) return at;
    const std::vector<RenBounds>& boxes = model->GetBounds();
    const std::vector<Matrix44>& matrices = instance->GetMatrices();
    const size_t b = static_cast<size_t>(bone);
    if (b >= boxes.size() || b >= matrices.size()) return at;
    if (!(boxes[b].minimum.x <= boxes[b].maximum.x && boxes[b].minimum.y <= boxes[b].maximum.y &&
          boxes[b].minimum.z <= boxes[b].maximum.z))
        return at;
    const Vec3 centre = (boxes[b].minimum + boxes[b].maximum) * 0.5f;
    return Vec3TransformCoord(centre, matrices[b]);
}

void AIAnimationBlendSet::StartSounds(AIAnimation* animation, double t0) {
    const AnimationSoundList* sounds = animation->GetSoundList();
    for (const ResourcePtr<ResourceSound>& reference : *sounds) {
        ResourceSound* sound = reference.Get();
        AudioPlayable* playable = sound ? sound->CreatePlayable() : nullptr;
        if (!playable) continue;
        if (AudioPlayable3DExtended* positional = playable->GetInterface3D()) {
            positional->SetPosition(SoundPosition(*animation));
            m_Sounds.push_back(playable);
        }
        playable->Reselect();
        if (m_Owner) playable->SetSourceObject(m_Owner);
        // The delay counts as a fraction of the animation's length: t0 10, length 2 and delay 0.25
        // start the sound at 10.5.
        const double start =
            t0 + static_cast<double>(animation->GetLength()) * sound->GetStartDelay();
        AudioPlayableManager::Instance().PlayDelayed(playable, kSoundPlayFlags, start, m_Owner, 0);
    }
}

void AIAnimationBlendSet::Update(const AIAnimationBlend& blend, double t, bool last) {
    if (blend.entry >= GetEntryCount()) return;
    Entry& entry = GetEntry(blend.entry);
    const float length = entry.animation ? entry.animation->GetLength() : 0.0f;
    const double u = blend.Progress(t);
    if (u >= 0.0 && u <= 1.0) {
        const float fu = static_cast<float>(u);
        const float time = (blend.animationStart + fu * blend.animationSpan) * length;
        // Fractions outside 0 to 1 are held to the animation's ends. The upper bound is raised to
        // at least 0 because std::clamp needs its bounds in order.
        entry.time = std::clamp(time, 0.0f, std::max(length, 0.0f));
        entry.weight = blend.weightStart + fu * blend.weightSpan;
    } else if (u > 1.0 && last) {
        entry.weight = blend.weightStart + blend.weightSpan;
        entry.time = length;
    } else {
        entry.weight = 0.0f;
    }
}

void AIAnimationBlendSet::Advance(double t) {
    // Last means last in the queue, not latest to end. Weights are worked out afresh from the
    // blends each time, so normalising does not build up from frame to frame.
    for (size_t i = 0; i < m_Blends.size(); ++i) Update(m_Blends[i], t, i + 1 == m_Blends.size());
    Normalize();
}

void AIAnimationBlendSet::Clear() {
    ClearEntries();
    m_Blends.clear();
    std::vector<AudioPlayable*> kept;
    for (AudioPlayable* sound : m_Sounds) {
        if (!AudioPlayable::FindLive(sound)) continue;
        if (sound->GetStatus() == 1u) {
            kept.push_back(sound);
            continue;
        }
        AudioPlayableManager::Instance().Stop(sound);
        ResourceSound::GiveBack(sound);
    }
    m_Sounds = std::move(kept);
    m_History.clear();
}

// ---- Quick saves
// ----------------------------------------------------------------------------------

void AIAnimationBlendSet::DeclareQuickSave(PQVariableSet* group) {
    if (!group) return;
    auto* set = new PQVariableSet(kAnimSet);
    for (int slot = 0; slot < kQuickSaveSlots; ++slot) {
        auto* slotSet = new PQVariableSet(SlotName(slot));
        slotSet->Add(new PQVariableInt(kAnimIndex, -1));
        for (int i = 0; i < 6; ++i)
            slotSet->Add(new PQVariableFloat(kSlotFloats[i], kEmptySlot[i]));
        set->Add(slotSet);
    }
    group->Add(set);
}

void AIAnimationBlendSet::WriteQuickSave(PQVariableSet* group) {
    // With ten blends count is 8 and first is 2, so slot 0 takes blend 2 and slot 7 blend 9. With
    // three, slots 3 to 7 get index -1, where reading stops.
    const size_t count = std::min(m_Blends.size(), size_t(kQuickSaveSlots));
    const size_t first = m_Blends.size() - count;
    PQVariableSet* slots = SlotsOf(group);
    for (int slot = 0; slot < kQuickSaveSlots; ++slot) {
        PQVariableSet* slotSet = Slot(slots, slot);
        if (!slotSet) continue;
        int32_t index = -1;
        float values[6];
        std::copy(std::begin(kEmptySlot), std::end(kEmptySlot), values);
        if (size_t(slot) < count) {
            const AIAnimationBlend& blend = m_Blends[first + slot];
            const Animation* animation =
                blend.entry < GetEntryCount() ? GetEntry(blend.entry).animation : nullptr;
            index = animation ? animation->GetId() : -1;
            // A request without a span is written with the largest inverse, which reads back as
            // a request whose end is its start.
            const double inverse =
                blend.inverseDuration > 0.0 ? blend.inverseDuration : 3.4028235e38;
            const float written[6] = {static_cast<float>(blend.startTime),
                                      static_cast<float>(std::min(inverse, 3.4028235e38)),
                                      blend.animationStart,
                                      blend.animationSpan,
                                      blend.weightStart,
                                      blend.weightSpan};
            std::copy(std::begin(written), std::end(written), values);
        }
        if (auto* v = slotSet->FindAs<PQVariableInt>(kAnimIndex)) v->SetValue(index);
        for (int i = 0; i < 6; ++i)
            if (auto* v = slotSet->FindAs<PQVariableFloat>(kSlotFloats[i])) v->SetValue(values[i]);
    }
}

void AIAnimationBlendSet::ReadQuickSave(PQVariableSet* group) {
    m_Blends.clear();
    ClearEntries();
    PQVariableSet* slots = SlotsOf(group);
    for (int slot = 0; slot < kQuickSaveSlots; ++slot) {
        PQVariableSet* slotSet = Slot(slots, slot);
        auto* index = slotSet ? slotSet->FindAs<PQVariableInt>(kAnimIndex) : nullptr;
        if (!index || index->Get() < 0) return;
        float values[6];
        for (int i = 0; i < 6; ++i) {
            auto* v = slotSet->FindAs<PQVariableFloat>(kSlotFloats[i]);
            if (!v || !std::isfinite(v->Get())) return;
            values[i] = v->Get();
        }
        const double t0 = values[0];
        // An inverse of 0.5 gives back 2 seconds; one of 0 gives infinity and ends the load at the
        // next check.
        const double t1 = t0 + 1.0 / static_cast<double>(values[1]);
        if (!std::isfinite(t1)) return;
        auto* animation =
            dynamic_cast<AIAnimation*>(AnimationRegistry::Instance().Get(index->Get()));
        if (!animation) return;
        // Spans become end values again: 0.25 with span 0.5 runs from 0.25 to 0.75. The requests
        // are queued as plain ones because the saved weights already hold the fades, which a
        // transition would apply again. Queuing also adds to the history and may start sounds.
        QueueAnimation(animation, t0, t1, values[2], values[2] + values[3], values[4],
                       values[4] + values[5]);
    }
}
