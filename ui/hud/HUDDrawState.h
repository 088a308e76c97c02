// The device settings the HUD draws its screen elements with: textured and vertex-coloured,
// blended additively by alpha (source alpha, destination one), no depth test, no lighting, the
// texture clamped and filtered linearly, only the first texture stage on. One block for the
// program: made at start-up, before or after the device exists, and deleted at exit.
#pragma once

class RenStateBlock;

// Makes the block once (a second call keeps the first); on a device that exists already it is
// recorded at once, otherwise with the device's other objects.
void CreateHUDDrawState();
// Deletes the block and its settings.
void DestroyHUDDrawState();
// The block, or null outside CreateHUDDrawState and DestroyHUDDrawState.
RenStateBlock* GetHUDDrawStateBlock();

// The start of the HUD's screen-element pass: the screen's orthographic projection (0 to 1024
// across, 0 to 768 down, depth 0 to 1), identity world and view, no vertex or pixel program,
// then the block. Without a device nothing is set; without the block only the transforms are.
void BeginHUDScreenElements();
