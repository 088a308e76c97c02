/*
 * Keeps the tweakers in a vector with an index to the current one, and turns key presses into
 * calls on it. With the setting on, Update does nothing until both a key table and a tweaker have
 * been supplied. Otherwise it ends by showing the current tweaker again, and m_Shown remembers
 * this so that the panel is hidden once after the setting goes off.
 */
#include "audio/TweakerManager.h"

#include "audio/AudioHost.h"
#include "audio/Tweakers.h"

TweakerManager::TweakerManager() = default;
TweakerManager::~TweakerManager() = default;

void TweakerManager::SetKeyTable(const KeyTable& keys) {
    m_Keys = std::make_unique<KeyTable>(keys);
}

void TweakerManager::Register(std::unique_ptr<TweakerBase> tweaker) {
    if (!tweaker) return;
    m_Tweakers.push_back(std::move(tweaker));
    m_Current = 0;
}

void TweakerManager::Clear() {
    m_Keys.reset();
    m_Tweakers.clear();
    m_Current = 0;
}

TweakerBase* TweakerManager::GetCurrent() const {
    return m_Current < m_Tweakers.size() ? m_Tweakers[m_Current].get() : nullptr;
}

void TweakerManager::Update() {
    if (AudioTweakerMenusSetting() != 0) {
        TweakerBase* current = GetCurrent();
        if (!m_Keys || !current) return;
        const KeyTable& keys = *m_Keys;
        auto pressed = [&](eKey key) { return AudioKeyPressed(keys[key]); };
        const bool previous = pressed(kPreviousTweaker);
        if (previous || pressed(kNextTweaker)) {
            // Hidden before the index moves, since afterwards GetCurrent may name another tweaker.
            // Previous wins when both switch keys are pressed, the index stops at either end, and
            // with a single tweaker the Show(true) below undoes the hiding.
            current->Show(false);
            if (m_Tweakers.size() >= 2) {
                if (previous) {
                    if (m_Current > 0) --m_Current;
                } else if (m_Current + 1 < m_Tweakers.size()) {
                    ++m_Current;
                }
            }
            current = GetCurrent();
        } else {
            if (pressed(kPreviousElement)) current->PreviousElement();
            if (pressed(kNextElement)) current->NextElement();
            if (pressed(kIncrease)) current->Increase();
            if (pressed(kDecrease)) current->Decrease();
            if (pressed(kApply)) current->Apply();
            if (pressed(kCommit)) current->Commit();
            if (pressed(kFetch)) current->Fetch();
        }
        current->Show(true);
        m_Shown = 1;
    } else if (m_Shown) {
        if (TweakerBase* current = GetCurrent()) current->Show(false);
        m_Shown = 0;
    }
}
