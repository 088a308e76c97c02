// PlayerRemoteBody: what the network knows of a player another machine drives, and writes as
// its updates arrive: where the player stands, its heading and how fast that turns, its view
// pitch, its velocity and whether it ducks. Between updates the body carries the player on by
// the last velocity and turn (Extrapolate), except in a frame in which a position arrived.
// The player classes, which live above the network layer, implement it.
#pragma once

class PlayerRemoteBody {
public:
    virtual ~PlayerRemoteBody() = default;

    virtual void SetNetPosition(const float at[3]) = 0;
    // Keeps the change from the previous heading, brought into -pi to pi, as the turn rate; a
    // heading that is not finite is ignored.
    virtual void SetHeading(float heading) = 0;
    virtual void SetPitch(float pitch) = 0;
    virtual void SetVelocity(const float velocity[3]) = 0;
    // Also the player's own crouch control.
    virtual void SetDucking(bool ducking) = 0;
    virtual bool IsDucking() const = 0;
    virtual float GetPitch() const = 0;
    virtual void GetVelocity(float out[3]) const = 0;
    // A position arrived this frame: the next extrapolation step is skipped.
    virtual void MarkFresh() = 0;
    virtual void Extrapolate(float step) = 0;
};
