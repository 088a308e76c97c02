#include "render/scene/RenItemDrawing.h"

namespace {
RenItemModels* g_Models = nullptr;
RenItemDrawer* g_Drawer = nullptr;
}  // namespace

RenItemModels* RenItemModels::Get() { return g_Models; }
void RenItemModels::Install(RenItemModels* models) { g_Models = models; }
RenItemDrawer* RenItemDrawer::Get() { return g_Drawer; }
void RenItemDrawer::Install(RenItemDrawer* drawer) { g_Drawer = drawer; }
