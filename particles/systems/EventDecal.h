// EventDecal: a decal placed at a later game time, where an effect predicts that its drops
// land. It waits in the event queue; when it runs it places a temporary world decal (where the
// zone's decals leave room), unless adaptive effects are on and the frame rate has fallen to 30
// or below; a negative size is drawn from the decal with the particles' generator. A quick
// save keeps a waiting one with its time, decal, place and size.
#pragma once

#include "game/objects/Event.h"
#include "platform/math/MathTypes.h"

class PQVariableSet;
class ResourceDecal;

class EventDecal : public Event {
    PQ_DECLARE_CLASS(EventDecal)
public:
    // Built by name: no decal, not queued.
    EventDecal() = default;

    // Keeps the decal (not owned: checked alive when the event runs), the place and the size
    // (negative: drawn from the decal) and schedules the event at the time.
    void Setup(double time, ResourceDecal* decal, const Vec3& position, const Vec3& normal, float size);

    // Places the decal, or nothing while the effects adapt to a frame rate of 30 or less.
    void Execute() override;
    // The frame rate at or below which adaptive effects place no decal.
    static constexpr unsigned kAdaptiveFrameRateFloor = 30;
    // Whether a decal is placed at that effect quality and frame rate.
    static bool PlacesDecal(int effectQuality, unsigned framesPerSecond);

    void DeclareVariables() override;
    // The event's time; the decal, place and size only while a quick save is read.
    void ReadVariables() override;
    // The same, written only while a quick save is written.
    void WriteVariables() override;

    ResourceDecal* m_pResource = nullptr;
    Vec3 m_Pos;
    Vec3 m_Dir;
    float m_Size = 0.0f;

private:
    PQVariableSet* m_QuickSave = nullptr;  // owned by the property set
};
