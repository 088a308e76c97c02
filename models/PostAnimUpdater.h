// PostAnimUpdater: the mix-in of objects that must act once every object of the session has
// been processed and every rag doll has moved in a frame, for example to place what they carry
// on the final pose of their model. Every live updater is visited once per frame in that late
// place (PostAnimUpdater::UpdateAll, from the session's update), in the order the updaters were
// made; one made during a frame is visited from that frame's UpdateAll on.
//
// PostAnimUpdate must not make or destroy updaters while UpdateAll walks them; should one do
// so all the same, an updater destroyed meanwhile is not visited and one made meanwhile is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PostAnimUpdater {
public:
    // Appended at the end of the registry.
    PostAnimUpdater();
    // Leaves the registry; the others keep their order.
    virtual ~PostAnimUpdater();
    PostAnimUpdater(const PostAnimUpdater&) = delete;
    PostAnimUpdater& operator=(const PostAnimUpdater&) = delete;

    // The late work of the frame; nothing in the base.
    virtual void PostAnimUpdate() {}

    // PostAnimUpdate on every updater, in registry order.
    static void UpdateAll();
    // The updaters in registry order.
    static std::vector<PostAnimUpdater*> GetAll();
    static size_t GetCount();

private:
    // The updater's entry in the registry.
    uint32_t m_Position = 0;
};
