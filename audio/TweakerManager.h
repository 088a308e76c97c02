// TweakerManager: keeps the tweakers (Tweakers.h), a table of nine key codes and the key
// handling that drives them while the setting "TweakerMenus" is on. The 3-D listener fills it
// when the sound device is up and it is emptied when the listener or the audio manager goes.
// Nothing in the game calls Update, so the panels stay hidden in play.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ProgramSingleton.h"

class TweakerBase;

class TweakerManager : public ProgramSingleton<TweakerManager> {
public:
    TweakerManager(const TweakerManager&) = delete;
    TweakerManager& operator=(const TweakerManager&) = delete;

    // Keyboard scan codes, in the order of their uses: previous value, next value, increase,
    // decrease, apply, commit, fetch, previous tweaker, next tweaker.
    using KeyTable = std::array<int32_t, 9>;
    enum eKey { kPreviousElement, kNextElement, kIncrease, kDecrease, kApply, kCommit, kFetch,
                kPreviousTweaker, kNextTweaker };

    // Replaces the table (the old one goes).
    void SetKeyTable(const KeyTable& keys);
    const KeyTable* GetKeyTable() const { return m_Keys.get(); }
    // A null tweaker is ignored; the first tweaker becomes the current one.
    void Register(std::unique_ptr<TweakerBase> tweaker);
    // Drops the key table and every tweaker.
    void Clear();

    // While "TweakerMenus" is on (with a key table and a tweaker): the keys pressed this frame
    // switch tweakers (hiding the old one's overlay) or drive the current one, which is then
    // shown. Once the setting is off, the shown tweaker is hidden once.
    void Update();

    size_t GetTweakerCount() const { return m_Tweakers.size(); }
    // None past the last.
    TweakerBase* GetTweaker(size_t index) const {
        return index < m_Tweakers.size() ? m_Tweakers[index].get() : nullptr;
    }
    // None without tweakers.
    TweakerBase* GetCurrent() const;
    size_t GetCurrentIndex() const { return m_Current; }
    bool IsShown() const { return m_Shown != 0; }

private:
    friend class ProgramSingleton<TweakerManager>;
    TweakerManager();
    ~TweakerManager();

    std::unique_ptr<KeyTable> m_Keys;
    std::vector<std::unique_ptr<TweakerBase>> m_Tweakers;
    size_t m_Current = 0;
    int m_Shown = 0;
};
