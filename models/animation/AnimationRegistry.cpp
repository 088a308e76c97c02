#include "models/animation/AnimationRegistry.h"

#include <algorithm>

#include "models/animation/Animation.h"

namespace {
// A plain pointer, constant-initialised and never destroyed at exit: an animation held by a
// static outlives any owner the program's exit would destroy, and its destructor still asks for
// the list. Such an owner would leave that question reading a dead object (a pointer an
// optimising compiler need not clear).
AnimationRegistry* g_Registry = nullptr;

// True when a must come after b: a larger name hash, or an equal hash and a name that sorts
// later (first differing signed byte; the shorter name first; equal over 1000 characters: no).
bool ComesAfter(const Animation& a, const Animation& b) {
    if (a.GetNameHash() != b.GetNameHash()) return a.GetNameHash() > b.GetNameHash();
    const std::string& x = a.GetName();
    const std::string& y = b.GetName();
    for (size_t i = 0; i < 1000; ++i) {
        const bool xEnds = i >= x.size(), yEnds = i >= y.size();
        if (xEnds) return false;
        if (yEnds) return true;
        const auto cx = static_cast<signed char>(x[i]), cy = static_cast<signed char>(y[i]);
        if (cx != cy) return cx > cy;
    }
    return false;
}
}  // namespace

AnimationRegistry& AnimationRegistry::Instance() {
    if (!g_Registry) g_Registry = new AnimationRegistry;
    return *g_Registry;
}

AnimationRegistry* AnimationRegistry::Existing() { return g_Registry; }

void AnimationRegistry::Destroy() {
    AnimationRegistry* registry = g_Registry;
    g_Registry = nullptr;
    delete registry;
}

void AnimationRegistry::Register(Animation* animation) {
    if (!animation) return;
    animation->SetId(int32_t(m_Animations.size()));
    m_Animations.push_back(animation);
}

void AnimationRegistry::Remove(Animation* animation) {
    auto found = std::find(m_Animations.begin(), m_Animations.end(), animation);
    if (found != m_Animations.end()) m_Animations.erase(found);
}

Animation* AnimationRegistry::Get(int32_t id) const {
    if (id < 0 || size_t(id) >= m_Animations.size()) return nullptr;
    return m_Animations[size_t(id)];
}

void AnimationRegistry::Sort() {
    // The exchange order the ids were first given in: equal keys keep a stable, defined order.
    for (size_t i = 0; i + 1 < m_Animations.size(); ++i)
        for (size_t j = i + 1; j < m_Animations.size(); ++j)
            if (ComesAfter(*m_Animations[i], *m_Animations[j])) std::swap(m_Animations[i], m_Animations[j]);
    for (size_t i = 0; i < m_Animations.size(); ++i) m_Animations[i]->SetId(int32_t(i));
}
