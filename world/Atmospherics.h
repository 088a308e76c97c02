// Atmospherics: the one object through which a level sets its sky, fog, wind, sun light and
// indoor light colours. There is only ever one: Instance makes it on first use, and its builder
// hands back that same object when a level names the class. Made by the first light of a level
// at the latest, as a game object of the current session, and deleted with the session's
// objects; the next Instance makes a new one.
//
// This first slice is the object and its single-instance rule; the properties it carries into
// the renderer's atmosphere come with its later slice.
#pragma once

#include "game/objects/Processable.h"
#include "world/WorldObject.h"

class Atmospherics : public WorldObject, public Processable {
    PQ_DECLARE_CLASS(Atmospherics)
public:
    // The instance, made when there is none.
    static Atmospherics* Instance();
    // The instance when it exists; never makes one.
    static Atmospherics* Existing();

    ~Atmospherics() override;

    Vec3 GetPosition() const override;

private:
    friend class AtmosphericsBuilder;
    // Named "Atmosphere", storage class 2, a box of 0.4 around the origin, filed into the tree,
    // out of the process lists.
    Atmospherics();
};
