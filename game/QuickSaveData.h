// QuickSaveData: the session-wide part of a saved state. One is made while a state is written
// and one is built from the file while a state is read; it carries the game clock, the owner
// of the master viewport, the player's torch switch and the music that plays, and it collects
// the saved groups of the objective manager and the statistics register.
//
// At most one is current: each new one becomes current and its destructor forgets it.
#pragma once

#include "game/objects/GameObject.h"

class QuickSaveData : public GameObject {
    PQ_DECLARE_CLASS(QuickSaveData)
public:
    // Storage class 2; becomes the current one.
    QuickSaveData();
    ~QuickSaveData() override;

    // After the GameObject property: "GameTime", "MasterViewportOwner", "ms_bTorchEnabled",
    // "CurrentlyPlayingMusic", "CurrentlyPlayingMusicLooped", then the managers' groups.
    void DeclareVariables() override;
    // The five values restored into the session, then each manager reads its group.
    void ReadVariables() override;
    // The five values from the session, then each manager fills its group.
    void WriteVariables() override;

    // A new one, which becomes current.
    static QuickSaveData* Create();
    // The current one, made when there is none.
    static QuickSaveData* Instance();
    // None when there is none.
    static QuickSaveData* FindInstance();
    static void DeleteInstance();

private:
    float m_GameTime = 0.0f;
    bool m_TorchEnabled = false;
    bool m_MusicLooped = false;
};
