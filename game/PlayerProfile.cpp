#include "game/PlayerProfile.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(PlayerProfile);

PlayerProfile::PlayerProfile() : Abstract(false) {}

PlayerProfile::~PlayerProfile() = default;
