// Drop pods: the player may enter a level inside a pod that falls, shakes the view and bursts
// open. ResourceObjectDropPod holds the pod's tuning (its descent and burst sounds, its density,
// the blast that opens it) and its shake track, a list of ResourceObjectDropPodKey resources in
// time order, each a time and a shake amplitude. The player's pod asks GetShakeAt each frame;
// when it answers false the track is over and the pod bursts.
//
// Both kinds live in the package "global_aidroppod". The last pod made is the current one,
// until any pod is destroyed, which leaves none current.
#pragma once

#include <vector>

#include "audio/ResourceSound.h"
#include "resources/ResourceObject.h"
#include "resources/ResourcePtr.h"

class ResourceObjectDropPodKey : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectDropPodKey)
public:
    // Degrees in data, radians in memory, by these factors (57.3 degrees to the radian, not
    // 180/pi, so that 57.3 in data is exactly 1.0 here).
    static constexpr float kRadiansPerDegree = 0.017452007f;
    static constexpr float kDegreesPerRadian = 57.3f;

    ResourceObjectDropPodKey();

    // "KeyTime" (seconds of the level's game time) and "Shake" (degrees).
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Nothing to load: usable once its properties are read.
    void Load() override { m_bLoaded = true; }
    void Unload() override {}

    double GetKeyTime() const { return m_KeyTime; }
    float GetShake() const { return m_Shake; }  // radians

private:
    double m_KeyTime = 0.0;
    float m_Shake = 0.0f;
};

// A point of the shake track.
struct DropPodShake {
    double time = 0.0;
    float shake = 0.0f;  // radians
};

class ResourceObjectDropPod : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectDropPod)
public:
    static constexpr float kDefaultPodDensity = 1.0f;
    static constexpr float kDefaultBlastVal = 10.0f;

    // Named "AIResourceObjectDropPod" (unless that name is taken) and made the current pod.
    ResourceObjectDropPod();
    // Leaves no current pod, whichever pod was current.
    ~ResourceObjectDropPod() override;

    // "SoundDescentResource", "SoundBurstResource", "DataKeys", "PodDensity", "BlastVal".
    void DeclareVariables() override;
    // The sounds by name; the keys that "DataKeys" names, in its order, skipping entries that
    // name no drop-pod key. The keys are not sorted.
    void ReadVariables() override;
    // "DataKeys" keeps the entries it was given (a list made afresh shows the keys held).
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override {}

    // The shake at a game time, ramping from 0 at time 0 to the first key and then from key to
    // key: true with the point when a key lies strictly after the time and the point before it
    // strictly before; false (the result untouched) when the track is over, at a key's own
    // time, at time 0 or before, or with no keys. A key that has been destroyed counts as
    // absent.
    bool GetShakeAt(double time, DropPodShake& result) const;
    // The shake of the pod's own track at a game time: the keys taken in time order (data may
    // list them in any), the value interpolated between the two consecutive keys that strictly
    // bracket the time. False (the result untouched) before the first key, after the last, at
    // a key's own time and between keys of one time.
    bool GetShakeBetweenKeys(double time, DropPodShake& result) const;

    ResourceSound* GetDescentSound() const { return m_DescentSound.Get(); }
    ResourceSound* GetBurstSound() const { return m_BurstSound.Get(); }
    float GetPodDensity() const { return m_PodDensity; }
    float GetBlastVal() const { return m_BlastVal; }
    // The keys still alive, in track order.
    std::vector<ResourceObjectDropPodKey*> GetKeys() const;

    // The pod the player's pod reads; none when the last one made was destroyed.
    static ResourceObjectDropPod* GetCurrent();

private:
    ResourcePtr<ResourceSound> m_DescentSound;
    ResourcePtr<ResourceSound> m_BurstSound;
    float m_PodDensity = kDefaultPodDensity;
    float m_BlastVal = kDefaultBlastVal;
    // Not counted: the keys are resources of their own, which a package change may delete.
    std::vector<ResourceObjectDropPodKey*> m_Keys;
};
