// AIPlayer's mounted controls, what a mounted gun or launcher reads of the player manning it: the
// frame's look and action flags, which the gun spends in place of the player's own frame.
#include "player/AIPlayer.h"

bool AIPlayer::GetMountedControls(MountedControls& out) const {
    const ControlInput& input = m_ControlInput;
    out.headingDelta = input.look.y;
    out.pitchDelta = input.look.x;
    out.firePrimary = input.firePrimary;
    out.fireSecondary = input.fireSecondary;
    out.use = input.use;
    out.nextWeapon = input.nextWeapon;
    out.prevWeapon = input.prevWeapon;
    return true;
}

void AIPlayer::ClearMountedControls() { m_ControlInput.ClearActions(); }
