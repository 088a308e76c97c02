// AILandMine: a mine placed in a level. While active it checks, about four times a second,
// whether any AI entity (bug, soldier, the player, a vehicle: it does not look at the kind) is
// inside its warning radius. One inside the instant radius sets it off at once; one that stays
// inside the warning radius longer than the warning time sets it off too. The explosion plays
// "SndExplodeMine", starts the nuclear blast and an explosion, deals blast damage around it and
// deletes the mine 3 s later. Its model is hidden from its first check on: in play a mine is
// invisible. An exploded mine can never be activated again.
//
// Properties: "Active", "PosX", "PosY", "PosZ" and the group "QUICKSAVE_AILandMine"
// ("m_NextCheckTime", "m_LastWarnTime"); none of its bases'.
#pragma once

#include <array>
#include <functional>

#include "ai/AIRegistrations.h"
#include "audio/ResourceSound.h"
#include "core/Watcher.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"
#include "resources/ResourcePtr.h"

class AudioPlayable;

class AILandMine : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AILandMine)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AILandMine";
    static constexpr const char* kSoundName = "SndExplodeMine";
    static constexpr const char* kModelName = "AIModel_HandGrenade_3rd";
    static constexpr double kNever = -999.0;
    // The mine is deleted this long after it went off.
    static constexpr double kDeleteDelay = 3.0;

    // What the explosion makes of the particle systems, which live above the AI: the nuclear
    // blast at the point, its stages from the seven named effects. The application installs
    // it; without it no blast is shown.
    using NuclearBlast = std::function<void(const Vec3& at, const std::array<ResourceBasePtr, aieffects::kLandMineEffectCount>& effects)>;
    static void SetNuclearBlast(NuclearBlast blast);
    static bool HasNuclearBlast();

    // The grenade model, shown; an 8-unit box at the origin; processed from the start.
    AILandMine();
    // Stops and gives back the explosion's sound.
    ~AILandMine() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void StartInPlay() override;

    // A mine switched on checks at its next update.
    void OnProcessActiveChanged(bool active) override;
    void Process() override;
    void PostProcess() override {}

    double GetNextCheckTime() const { return m_NextCheckTime; }
    double GetWarnTime() const { return m_WarnTime; }
    bool HasExploded() const { return m_Exploded; }
    AudioPlayable* GetPlayable() const { return m_Playable; }

private:
    void Explode(const Vec3& at, double now);
    void ReleasePlayable();

    // Forgets the explosion's sound when its resource takes it back first.
    struct SoundWatch : Watcher {
        explicit SoundWatch(AILandMine& mine) : mine(mine) {}
        void OnWatchableDestroyed(Watchable* watchable) override;
        AILandMine& mine;
    };

    ResourcePtr<ResourceSound> m_Sound;
    ResourcePtr<ResourceObjectModel> m_ModelName;
    AudioPlayable* m_Playable = nullptr;
    SoundWatch m_SoundWatch{*this};
    double m_NextCheckTime = kNever;
    double m_WarnTime = kNever;
    bool m_Exploded = false;
    PQVariableSet* m_QuickSave = nullptr;
};
