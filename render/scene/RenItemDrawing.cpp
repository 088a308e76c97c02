/*
 * Holds two global pointers, null until an Install call sets them; neither object is owned or
 * deleted here.
 */
#include "render/scene/RenItemDrawing.h"

RenItemModels* RenItemModels::s_Installed = nullptr;

namespace {
RenItemDrawer* g_Drawer = nullptr;
}  // namespace

void RenItemModels::Install(RenItemModels* models) { s_Installed = models; }
RenItemDrawer* RenItemDrawer::Get() { return g_Drawer; }
void RenItemDrawer::Install(RenItemDrawer* drawer) { g_Drawer = drawer; }
