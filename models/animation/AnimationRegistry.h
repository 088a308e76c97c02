// AnimationRegistry: the one list of every Animation of the game; an animation's id is its
// position when it registered (or after the last Sort). Removing one does not renumber the
// others, so ids and positions can differ until the next Sort, which the game session runs
// after a level's objects have loaded.
#pragma once

#include <cstdint>
#include <vector>

class Animation;

class AnimationRegistry {
public:
    // The list, made empty on first use.
    static AnimationRegistry& Instance();
    // Frees the list (at shut-down); a later Instance makes a new one.
    static void Destroy();

    // The animation's id becomes the list's size; then it is appended.
    void Register(Animation* animation);
    // Drops the first entry equal to the pointer; the others keep their ids.
    void Remove(Animation* animation);
    // The animation at that position; null for -1 or a position outside the list.
    Animation* Get(int32_t id) const;
    uint32_t GetCount() const { return uint32_t(m_Animations.size()); }
    // Orders by name hash, then by name (signed bytes, a name before its own continuations,
    // the first 1000 characters); every id then becomes its position.
    void Sort();

    // The list if one exists, without making it.
    static AnimationRegistry* Existing();

private:
    std::vector<Animation*> m_Animations;
};
