/*
 * Holds a tweaker's list of values and the overlay text that displays them, plus two panels that
 * pass their values to the audio code. Stepping changes only the stored number: a target sees it
 * at Apply, and the overlay at the next Show(true), which rebuilds the text. The panels address
 * their values by index, so the enums must follow the order of the AddElement calls. After Clear a
 * tweaker has neither values nor overlay, and the methods here allow for that.
 */
#include "audio/Tweakers.h"

#include <algorithm>

#include "audio/AudioHost.h"
#include "audio/AudioTweaks.h"
#include "core/PQVariableTemplate.h"
#include "render/device/RenderDevice.h"
#include "render/screen/OverlayText.h"

namespace {

// Drawn without clipping.
constexpr uint32_t kOverlayFormat = 256;

}  // namespace

// ---- TweakerBase ---------------------------------------------------------------------------

TweakerBase::TweakerBase(std::string name) : m_Name(std::move(name)) {
    // A virtual call made in a constructor runs this class's own version, even where a derived
    // class overrides CreateOverlay.
    CreateOverlay();
}

TweakerBase::~TweakerBase() = default;

// Since this empties the list, values have to be added after it, as the derived constructors do.
// In a 1024 by 768 mode the box runs from (512, 0) to (1024, 384); without a device the sizes are
// those of a default DisplayMode.
void TweakerBase::CreateOverlay() {
    m_Elements.clear();
    m_Current = 0;
    gfx::DisplayMode mode;
    if (const RenderDevice* device = RenderDevice::Existing()) mode = device->GetCurrentMode();
    m_Left = static_cast<int>(mode.width / 2);
    m_Top = 0;
    m_Right = static_cast<int>(mode.width);
    m_Bottom = static_cast<int>(mode.height / 2);
    m_Overlay = std::make_unique<OverlayText>(std::string(), m_Left, m_Top, m_Right, m_Bottom, 0xFFFFFFFFu,
                                              OverlayTextManager::Instance().DefaultFont(), true);
    m_Overlay->format = kOverlayFormat;
    m_Overlay->visible = false;
}

std::string TweakerBase::BuildText() const {
    std::string text = m_Name + "\n\n";
    for (size_t i = 0; i < m_Elements.size(); ++i) {
        if (i == m_Current) text += "-> ";
        text += m_Elements[i]->name + " " + pqtext::Format(m_Elements[i]->value) + "\n";
    }
    return text;
}

void TweakerBase::Show(bool show) {
    if (!m_Overlay) return;
    if (!show) {
        m_Overlay->visible = false;
        return;
    }
    m_Overlay->left = m_Left;
    m_Overlay->top = m_Top;
    m_Overlay->right = m_Right;
    m_Overlay->bottom = m_Bottom;
    m_Overlay->SetText(BuildText());
    m_Overlay->visible = true;
}

void TweakerBase::Clear() {
    m_Elements.clear();
    m_Current = 0;
    m_Overlay.reset();
}

void TweakerBase::AddElement(std::unique_ptr<TweakerElement> element) {
    if (!element) return;
    m_Elements.push_back(std::move(element));
    m_Current = 0;
}

void TweakerBase::PreviousElement() {
    if (m_Elements.size() >= 2 && m_Current > 0) --m_Current;
}

void TweakerBase::NextElement() {
    if (m_Elements.size() >= 2 && m_Current + 1 < m_Elements.size()) ++m_Current;
}

void TweakerBase::Increase() {
    // Only the upper bound is applied here, and only the lower one in Decrease. A value of 0.995
    // with a step of 0.01 and a maximum of 1 ends at 1.
    if (TweakerElement* element = Current()) element->value = std::min(element->value + element->step, element->maximum);
}

void TweakerBase::Decrease() {
    if (TweakerElement* element = Current()) element->value = std::max(element->value - element->step, element->minimum);
}

TweakerElement* TweakerBase::FindElement(const std::string& name) const {
    for (const auto& element : m_Elements)
        if (element->name == name) return element.get();
    return nullptr;
}

float TweakerBase::ValueAt(size_t index) const {
    return index < m_Elements.size() ? m_Elements[index]->value : 0.0f;
}

// The element's range is not applied: 1500 stored against a maximum of 1000 stays 1500. With a
// step of 1, Decrease then gives 1499, while Increase brings it down to 1000.
void TweakerBase::SetValueAt(size_t index, float value) {
    if (index < m_Elements.size()) m_Elements[index]->value = value;
}

// ---- MiscSoundTweaker ----------------------------------------------------------------------

namespace {
enum eMiscElement : size_t { kDistanceFactor, kRollOff, kDopplerFactor, kCullDistance };
enum eRumbleElement : size_t { kMaximumDist, kCutOffDist, kGeneralRumbleVol };
}  // namespace

MiscSoundTweaker::MiscSoundTweaker() : TweakerBase("AudioTweaksTweaker") {
    AddElement(std::make_unique<TweakerElement>("DistanceFactor", 0.0f, 1.0f, 0.0f, 0.01f));
    AddElement(std::make_unique<TweakerElement>("RollOff", 0.0f, 1.0f, 1.0f, 0.01f));
    AddElement(std::make_unique<TweakerElement>("DopplerFactor", 0.0f, 1.0f, 0.0f, 0.01f));
    AddElement(std::make_unique<TweakerElement>("CullDistance", 0.0f, 1.0f, 0.0f, 0.01f));
}

void MiscSoundTweaker::Apply() {
    // Without this check ValueAt would answer 0 for the missing values, and those zeros would
    // overwrite the tweaks.
    if (GetElementCount() < 3) return;  // cleared
    AudioTweaks& tweaks = AudioTweaks::Instance();
    tweaks.SetDistanceFactor(ValueAt(kDistanceFactor));
    const float rolloff = ValueAt(kRollOff);
    if (rolloff >= 0.0f && rolloff <= 1.0f) tweaks.SetRolloff(rolloff);
    tweaks.SetDopplerFactor(ValueAt(kDopplerFactor));
}

void MiscSoundTweaker::Commit() {
    // Writes out what the tweaks hold, not the panel's numbers, so values stepped since the last
    // Apply are not included.
    AudioTweaks::Instance().WriteVariables();
}

// ---- BugRumbleTweaker ----------------------------------------------------------------------

BugRumbleTweaker::BugRumbleTweaker() : TweakerBase("BugRumbleTweaker") {
    // The starting numbers are the panel's own, not read from the targets: an Apply before any
    // Fetch sets them to 100, 1 and 1.
    AddElement(std::make_unique<TweakerElement>("MaximumDist", 0.0f, 1000.0f, 100.0f, 1.0f));
    AddElement(std::make_unique<TweakerElement>("CutOffDist", 0.0f, 1000.0f, 1.0f, 1.0f));
    AddElement(std::make_unique<TweakerElement>("GeneralRumbleVol", 0.0f, 100.0f, 1.0f, 1.0f));
}

void BugRumbleTweaker::Apply() {
    if (GetElementCount() < 3) return;  // cleared
    AudioSetBugRumbleMaxDistance(ValueAt(kMaximumDist));
    AudioSetBugRumbleCutoffDistance(ValueAt(kCutOffDist));
    AudioSetRumbleVolume(ValueAt(kGeneralRumbleVol));
}

void BugRumbleTweaker::Fetch() {
    if (GetElementCount() < 3) return;
    SetValueAt(kMaximumDist, AudioBugRumbleMaxDistance());
    SetValueAt(kCutOffDist, AudioBugRumbleCutoffDistance());
    SetValueAt(kGeneralRumbleVol, AudioRumbleVolume());
}
