// SoundFolioGroup: the elements of a sound folio that sound in turn, and their time window. The
// group draws the game time at which it next sounds, between its minimum and maximum delay from
// now, and which of its elements sounds then, each with the same chance.
#pragma once

#include <cstdint>

#include "audio/SoundFolioElement.h"
#include "resources/ResourcePtrList.h"

class SoundFolioGroup : public ResourceObject {
    PQ_DECLARE_CLASS(SoundFolioGroup)
public:
    static constexpr double kDefaultMinTime = 5.0;
    static constexpr double kDefaultMaxTime = 10.0;

    SoundFolioGroup();

    // "SoundElements", "MinTime", "MaxTime".
    void DeclareVariables() override;
    // The times, then the elements (Load).
    void ReadVariables() override;
    void WriteVariables() override;
    // One element per entry of "SoundElements" (an entry that is no element holds nothing).
    void Load() override;
    void Unload() override;

    // Next time := now + minimum + the draw's share of (maximum - minimum), that share rounded
    // to single precision; the draw is the next random number unless given.
    void Schedule();
    void Schedule(uint32_t draw);
    // The element whose hundredth-wide share (100 / count each, in list order) holds the draw
    // strictly inside; a draw exactly on a bound keeps the element chosen before.
    void PickElement();
    void PickElement(uint32_t draw);
    // The current element's sound; none without one.
    ResourceSound* GetCurrentSound() const;

    double GetNextTime() const { return m_NextTime; }
    double GetMinTime() const { return m_MinTime; }
    double GetMaxTime() const { return m_MaxTime; }
    // The current element's place in the list, -1 for none.
    int32_t GetCurrentElement() const { return m_CurrentElement; }
    const ResourcePtrList<SoundFolioElement>& GetElements() const { return m_Elements; }

    // The game time folios are scheduled by: the current session's, 0 without a session.
    static double Now();

private:
    double m_MaxTime = kDefaultMaxTime;
    double m_MinTime = kDefaultMinTime;
    double m_NextTime = 0.0;
    ResourcePtrList<SoundFolioElement> m_Elements;
    int32_t m_CurrentElement = -1;
};
