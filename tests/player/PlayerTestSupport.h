// What the tests of the player's weapons, damage, sounds and HUD share: a running level's
// clock and object list, a player built from level text and set up as the local player, and
// the player effect resource with quiet sounds whose playing state the test sets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioPlayableManager.h"
#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/effects/ResourceObjectSFXPlayer.h"
#include "player/AIPlayer.h"
#include "player/PlayerHooks.h"
#include "world/DamageInfo.h"
#include "render/post/PostProcessManager.h"
#include "tests/models/ModelsSupport.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDManager.h"

namespace player_test {

using namespace models_test;

class PlayerFixture : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        AudioPlayableManager::DestroyInstance();
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        QuietSound::Deaths() = 0;
        SetPlayerHooks({});
    }
    void TearDown() override {
        for (AIPlayer* player : m_Players)
            if (ObjectRegistry::Instance().FindLiveAs<AIPlayer>(player)) delete player;
        delete m_Effects;
        for (ResourceSound* sound : m_Sounds) delete sound;
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        SetPlayerHooks({});
        UIManager::DestroyInstance();
        HUDManager::DestroyInstance();
        PostProcessManager::DestroyInstance();
        ModelsTest::TearDown();
        AudioPlayableManager::DestroyInstance();
    }

    // A player of the level text, the local one as its set-up for play makes it.
    AIPlayer* MakePlayer(const std::string& name, const std::string& body = "") {
        Load(ScriptObject("AIPlayer", name, body));
        auto* player = Find<AIPlayer>(name);
        if (!player) return nullptr;
        m_Players.push_back(player);
        player->m_bLocalPlayer = true;
        return player;
    }
    // The current player effect resource, every sound a quiet one named after its member.
    ResourceObjectSFXPlayer& Effects() {
        if (m_Effects) return *m_Effects;
        m_Effects = new ResourceObjectSFXPlayer;
        for (int i = 0; i < ResourceObjectSFXPlayer::kSoundEffectCount; ++i)
            m_Effects->SetSoundEffect(i, Sound(ResourceObjectSFXPlayer::GetSoundEffectName(i)));
        for (int i = 0; i < ResourceObjectSFXPlayer::kDamageSoundCount; ++i)
            m_Effects->SetDamageSound(i, Sound(ResourceObjectSFXPlayer::GetDamageSoundName(i)));
        m_Effects->SetHitColourFloats(ResourceObjectSFXPlayer::HIT_SHIELD, {0.2f, 0.4f, 1.0f, 1.0f});
        m_Effects->SetHitColourFloats(ResourceObjectSFXPlayer::HIT_HEALTH, {1.0f, 0.1f, 0.1f, 1.0f});
        m_Effects->SetHitColourFloats(ResourceObjectSFXPlayer::HIT_GREEN, {0.1f, 1.0f, 0.2f, 1.0f});
        return *m_Effects;
    }
    ResourceSound* Sound(const std::string& name) {
        auto* sound = new QuietSound;
        sound->SetName("Snd_Player_" + name);
        m_Sounds.push_back(sound);
        return sound;
    }
    // A player with its playables made from the effect resource, every one silent.
    AIPlayer* MakeHearingPlayer(const std::string& name) {
        Effects();
        AIPlayer* player = MakePlayer(name);
        if (!player) return nullptr;
        player->CreateSoundPlayables();
        for (int i = 0; i < ResourceObjectSFXPlayer::kSoundEffectCount; ++i) Quiet(player->GetSoundEffect(i))->status = 0;
        for (int i = 0; i < ResourceObjectSFXPlayer::kDamageSoundCount; ++i)
            Quiet(player->GetDamageSoundPlayable(i))->status = 0;
        return player;
    }
    static QuietPlayable* Quiet(AudioPlayable* playable) { return dynamic_cast<QuietPlayable*>(playable); }
    // How often the playable was started since the manager was made, and with what flags last.
    static int Plays(const AudioPlayable* playable) {
        int plays = 0;
        for (const auto& record : AudioPlayableManager::Instance().GetPlayLog())
            if (record.playable == playable) ++plays;
        return plays;
    }
    static uint32_t LastFlags(const AudioPlayable* playable) {
        uint32_t flags = 0;
        for (const auto& record : AudioPlayableManager::Instance().GetPlayLog())
            if (record.playable == playable) flags = record.flags;
        return flags;
    }

    GameTime m_Clock;
    GameObjectList m_Objects;
    std::vector<AIPlayer*> m_Players;
    std::vector<ResourceSound*> m_Sounds;
    ResourceObjectSFXPlayer* m_Effects = nullptr;
};

}  // namespace player_test
