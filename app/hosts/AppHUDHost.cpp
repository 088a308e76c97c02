// What the HUD reads of the settings, the application, the session and the objectives.

#include <vector>

#include "ai/AIEntity.h"
#include "app/AppGame.h"
#include "app/AppServices.h"
#include "app/Settings.h"
#include "app/hosts/AppHookList.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "ai/RegisterManager.h"
#include "objectives/ObjectiveManager.h"
#include "render/scene/View.h"
#include "ui/hud/HUDHost.h"
#include "world/WorldObjectMatrix.h"

namespace {

// Builds the table of callbacks by value. Nothing is read here: each callback looks up its source
// when it is called, so later changes of settings or session show. Those that need the application
// hold it by reference, so the application must outlive the installed host.
HUDHost MakeHUDHost(AppGame& app) {
    HUDHost host;
    host.hudSetting = [] { return Settings::Instance()->GetHUD(); };
    host.radarSetting = [] { return Settings::Instance()->GetHUDRadar(); };
    host.weaponNameSetting = [] { return Settings::Instance()->GetHUDWeaponName(); };
    host.subtitlesSetting = [] { return Settings::Instance()->GetSubtitles(); };
    host.demoBuild = [&app] { return app.IsDemoMode(); };
    host.consoleOpen = [&app] { return app.GetServices().IsConsoleOpen(); };
    host.hasSession = [&app] { return app.GetSession() != nullptr; };
    host.levelAttackTimeLimit = [&app] {
        // The session is fetched on every call and may be null, in which case the limit reads 0.0.
        const GameSession* session = app.GetSession();
        return session ? static_cast<double>(session->GetLevelAttackParTime()) : 0.0;
    };
    host.levelAttackScore = [] { return static_cast<int>(RegisterManager::Instance()->ComputeScore(true)); };
    // The panel's lines: the global objective, the completed ones, then the current one.
    host.objectiveEntries = [] {
        std::vector<ResourcePtr<ResourceStringTable>> texts;
        const ObjectiveManager& objectives = ObjectiveManager::Instance();
        objectives.GetObjectiveTexts(texts);
        // Only the count is used: it relies on the completed texts standing right after the first
        // one in the list.
        const size_t completed = objectives.GetCompletedTexts().size();
        std::vector<HUDObjectiveEntry> entries;
        for (size_t i = 0; i < texts.size(); ++i) {
            const ResourcePtr<ResourceStringTable>& text = texts[i];
            // A reference without a table or key is no line.
            const bool none = !text.Get() && text.GetKey().GetText().empty();
            // An empty reference still gets an entry, so entries keep the same indices as the
            // texts. With 4 texts and 2 completed, entries 1 and 2 are marked done while 0 and 3
            // are not; with none completed, no index passes the test.
            entries.push_back({none ? std::wstring() : std::wstring(text.GetText()), i >= 1 && i <= completed});
        }
        return entries;
    };
    host.viewZoom = [](ViewZoomRecord& record) {
        const View* view = View::Current();
        // A null subject, or one that is not an AIEntity, casts to null; the callback then returns
        // false and leaves the record untouched.
        const auto* entity = view ? dynamic_cast<const AIEntity*>(view->GetSubject()) : nullptr;
        if (!entity) return false;
        record = entity->GetViewZoom();
        return true;
    };
    // The local player's entity; outside multiplayer it is always this machine's.
    host.playerView = [](Player*, HUDPlayerView& view) {
        // The registry lookup comes before the cast because dynamic_cast on a deleted object is
        // undefined.
        const auto* entity = dynamic_cast<const WorldObjectMatrix*>(
            ObjectRegistry::Instance().FindLive(GameSession::GetHost().GetLocalPlayerEntity()));
        if (!entity) return false;
        const Matrix44& matrix = entity->GetMatrix();
        view.position = entity->GetPosition();
        // The facing is the matrix's third row, copied without normalising.
        view.facing = Vec3{matrix.m[2][0], matrix.m[2][1], matrix.m[2][2]};
        view.local = true;
        return true;
    };
    return host;
}

}  // namespace

std::span<const AppHook> apphooks::HUD() {
    // Static because the returned span only points at the array, which must outlive the call.
    static const AppHook hooks[] = {
        {[](AppGame& app) { SetHUDHost(MakeHUDHost(app)); }, [](AppGame&) { SetHUDHost({}); }},
    };
    return hooks;
}
