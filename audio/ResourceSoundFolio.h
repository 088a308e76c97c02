// ResourceSoundFolio: a sound made of other sounds that keeps choosing what to play next, for
// ambience (distant fire, creature calls, radio chatter). It holds groups ("FolioSoundGroups"),
// each scheduled on its own; the folio plays the group whose time comes first. Its playable
// (AudioPlayableFolio) asks it which sound comes next and when.
//
// The times and current elements belong to the resource: the playables of one folio share them,
// and each CreatePlayable schedules every group anew.
#pragma once

#include <cstdint>

#include "audio/ResourceSound.h"
#include "audio/SoundFolioGroup.h"
#include "resources/ResourcePtrList.h"

class ResourceSoundFolio : public ResourceSound {
    PQ_DECLARE_CLASS(ResourceSoundFolio)
public:
    // A group scheduled at or after this time is never chosen.
    static constexpr double kNeverTime = 9999999.999;

    ResourceSoundFolio();  // limit 15

    // The properties of a resource, then "FolioSoundGroups".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override;
    void Unload() override;

    // A folio playable, with every group scheduled and the earliest one current.
    AudioPlayable* CreatePlayable() override;

    // Schedules each group and picks its element, in list order.
    void ScheduleAllGroups();
    // Makes the group with the earliest time current (the first of equal times; the previous
    // one when none is before kNeverTime) and gives its current element's sound, or none.
    ResourceSound* SelectNextSound();
    // Schedules the current group again and picks its next element.
    void AdvanceCurrentGroup();
    // True when there is a current group and its time is before the game time now.
    bool IsCurrentGroupDue() const;

    SoundFolioGroup* GetCurrentGroup() const { return m_Groups.Get(size_t(m_CurrentGroup)); }
    int32_t GetCurrentGroupIndex() const { return m_CurrentGroup; }
    const ResourcePtrList<SoundFolioGroup>& GetGroups() const { return m_Groups; }

protected:
    void ReleaseInner(AudioPlayable& playable) override;

private:
    ResourcePtrList<SoundFolioGroup> m_Groups;
    int32_t m_CurrentGroup = -1;
};
