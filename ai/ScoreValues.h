// ScoreValues: the table of points the game awards. One value per bug kind killed, a bonus per
// second under the par time and a completion bonus per difficulty. A level's data may carry a
// table that overrides every value; without one, the first use builds a table of defaults.
//
// There is one current table: the newest one constructed. Destroying any table leaves none
// current until the next Instance builds a fresh default table.
#pragma once

#include <cstdint>

#include "game/objects/GameObject.h"

class ScoreValues : public GameObject {
    PQ_DECLARE_CLASS(ScoreValues)
public:
    ScoreValues();
    ~ScoreValues() override;

    // The current table, built with the defaults when there is none.
    static ScoreValues* Instance();

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    uint32_t GetWarriorScore() const { return m_WarriorScore; }
    uint32_t GetTigerScore() const { return m_TigerScore; }
    uint32_t GetTigerShardScore() const { return m_TigerShardScore; }
    uint32_t GetTigerSpitScore() const { return m_TigerSpitScore; }
    uint32_t GetChariotScore() const { return m_ChariotScore; }
    uint32_t GetSentinelScore() const { return m_SentinelScore; }
    uint32_t GetRhinoScore() const { return m_RhinoScore; }
    uint32_t GetCliffMiteScore() const { return m_CliffMiteScore; }
    uint32_t GetBabyTankerScore() const { return m_BabyTankerScore; }
    uint32_t GetTankerScore() const { return m_TankerScore; }
    uint32_t GetBabyPlasmaScore() const { return m_BabyPlasmaScore; }
    uint32_t GetPlasmaScore() const { return m_PlasmaScore; }
    uint32_t GetRoyalScore() const { return m_RoyalScore; }
    uint32_t GetRoyalXXXScore() const { return m_RoyalXXXScore; }
    uint32_t GetHopperScore() const { return m_HopperScore; }
    uint32_t GetHopperRipplerScore() const { return m_HopperRipplerScore; }
    uint32_t GetHopperFireFly() const { return m_HopperFireFly; }
    uint32_t GetBlasterScore() const { return m_BlasterScore; }
    uint32_t GetMindBugScore() const { return m_MindBugScore; }
    uint32_t GetKeltanDeathPenalty() const { return m_KeltanDeathPenalty; }
    uint32_t GetParTimeBonusScore() const { return m_ParTimeBonusScore; }
    uint32_t GetHealthLeftBonus() const { return m_HealthLeftBonus; }
    float GetEasyModifier() const { return m_EasyModifier; }
    float GetHardModifier() const { return m_HardModifier; }
    float GetVeryHardModifier() const { return m_VeryHardModifier; }
    float GetCheeseFactor() const { return m_CheeseFactor; }
    uint32_t GetEasyCompletionBonus() const { return m_EasyCompletionBonus; }
    uint32_t GetNormalCompletionBonus() const { return m_NormalCompletionBonus; }
    uint32_t GetHardCompletionBonus() const { return m_HardCompletionBonus; }
    uint32_t GetVeryHardCompletionBonus() const { return m_VeryHardCompletionBonus; }

private:
    uint32_t m_WarriorScore = 10;
    uint32_t m_TigerScore = 25;
    uint32_t m_TigerShardScore = 50;
    uint32_t m_TigerSpitScore = 40;
    uint32_t m_ChariotScore = 1;
    uint32_t m_SentinelScore = 15;
    uint32_t m_RhinoScore = 100;
    uint32_t m_CliffMiteScore = 20;
    uint32_t m_BabyTankerScore = 250;
    uint32_t m_TankerScore = 1000;
    uint32_t m_BabyPlasmaScore = 200;
    uint32_t m_PlasmaScore = 2000;
    uint32_t m_RoyalScore = 1500;
    uint32_t m_RoyalXXXScore = 50000;
    uint32_t m_HopperScore = 20;
    uint32_t m_HopperRipplerScore = 60;
    uint32_t m_HopperFireFly = 30;
    uint32_t m_BlasterScore = 20;
    uint32_t m_MindBugScore = 1000000;
    // The next seven are stored with the table; no scoring rule reads them.
    uint32_t m_KeltanDeathPenalty = 10;
    uint32_t m_ParTimeBonusScore = 30;
    uint32_t m_HealthLeftBonus = 10;
    float m_EasyModifier = 0.8f;
    float m_HardModifier = 1.2f;
    float m_VeryHardModifier = 1.5f;
    float m_CheeseFactor = 1.5707964f;
    uint32_t m_EasyCompletionBonus = 0;
    uint32_t m_NormalCompletionBonus = 2500;
    uint32_t m_HardCompletionBonus = 5000;
    uint32_t m_VeryHardCompletionBonus = 20000;
};
