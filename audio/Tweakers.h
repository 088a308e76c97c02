// Tweakers: small on-screen panels for adjusting tuning numbers while the game runs. A tweaker
// has a name, a list of values each with a range and a step, a current value, and an overlay
// text that lists them; it moves between its values, steps the current one and writes them to
// their targets. The TweakerManager (TweakerManager.h) maps keys to these operations.
//
// The two kinds: MiscSoundTweaker ("AudioTweaksTweaker") over the listener factors of the audio
// tweaks in force, and BugRumbleTweaker ("BugRumbleTweaker") over the warrior bugs' rumble
// distances and the AI manager's rumble volume, reached through the audio host's hooks.
#pragma once

#include <memory>
#include <string>
#include <vector>

class OverlayText;

class TweakerElement {
public:
    TweakerElement(std::string name, float minimum, float maximum, float value, float step)
        : minimum(minimum), maximum(maximum), step(step), value(value), name(std::move(name)) {}
    virtual ~TweakerElement() = default;

    float minimum;
    float maximum;
    float step;
    float value;
    std::string name;
};

class TweakerBase {
public:
    // Makes the (hidden, empty) overlay.
    explicit TweakerBase(std::string name);
    virtual ~TweakerBase();
    TweakerBase(const TweakerBase&) = delete;
    TweakerBase& operator=(const TweakerBase&) = delete;

    // Drops the values and makes a hidden, empty overlay over the top right quarter of the
    // display mode in force.
    virtual void CreateOverlay();
    // Hides the overlay, or shows it with the name, a blank line, then one line per value
    // ("name value"), the current one led by "-> ".
    virtual void Show(bool show);
    // Drops the values and the overlay.
    virtual void Clear();
    // A null element is ignored; the first value becomes the current one.
    virtual void AddElement(std::unique_ptr<TweakerElement> element);
    // With two values or more: one back, or one on, stopping at the ends.
    virtual void PreviousElement();
    virtual void NextElement();
    // The current value by one step, held within its range.
    virtual void Increase();
    virtual void Decrease();
    // Per kind: the values to their targets, the targets made lasting, the targets read back.
    virtual void Apply() {}
    virtual void Commit() {}
    virtual void Fetch() {}

    const std::string& GetName() const { return m_Name; }
    size_t GetElementCount() const { return m_Elements.size(); }
    size_t GetCurrentIndex() const { return m_Current; }
    // None when there is no value of that name.
    TweakerElement* FindElement(const std::string& name) const;
    // The text Show(true) shows.
    std::string BuildText() const;
    // None after Clear.
    const OverlayText* GetOverlay() const { return m_Overlay.get(); }

protected:
    TweakerElement* Current() const { return m_Elements.empty() ? nullptr : m_Elements[m_Current].get(); }
    // The value of the element at that index, 0 when there is none.
    float ValueAt(size_t index) const;
    void SetValueAt(size_t index, float value);

private:
    std::vector<std::unique_ptr<TweakerElement>> m_Elements;
    size_t m_Current = 0;
    std::unique_ptr<OverlayText> m_Overlay;
    int m_Left = 0, m_Top = 0, m_Right = 0, m_Bottom = 0;
    std::string m_Name;
};

// "DistanceFactor", "RollOff", "DopplerFactor" and "CullDistance", each 0 to 1 in steps of
// 0.01 (starting at 0, 1, 0, 0). Apply writes the first three into the audio tweaks in force
// (the rolloff only when within 0 to 1); Commit writes the tweaks' properties back.
class MiscSoundTweaker : public TweakerBase {
public:
    MiscSoundTweaker();
    void Apply() override;
    void Commit() override;
};

// "MaximumDist" (0 to 1000, from 100), "CutOffDist" (0 to 1000, from 1) and
// "GeneralRumbleVol" (0 to 100, from 1), in steps of 1: the warrior bugs' rumble maximum and
// cut-off distances and the AI manager's rumble volume.
class BugRumbleTweaker : public TweakerBase {
public:
    BugRumbleTweaker();
    void Apply() override;
    void Commit() override { Apply(); }
    void Fetch() override;
};
