// ResourceSpeechType: a kind of remark (a contact call, a warning, a salute) with the lines that
// say it and the chance that a request is spoken at all. Soldiers reach it through their speech
// bank; a line names its type in its own "SpeechType" and joins it when it is read.
//
// The lines belong to the scripts that define them and die with their level: they are kept as
// plain pointers and checked live before every use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/ResourceObject.h"

class ResourceSpeechType : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceSpeechType)
public:
    static constexpr uint32_t kDefaultChance = 50;

    ResourceSpeechType();  // key name "SpeechType"
    ~ResourceSpeechType() override = default;

    // "SpeechType" (the name a bank looks for), "Chance" and "Speech" (the lines).
    void DeclareVariables() override;
    // The lines become the entries of "Speech" that are lines, in list order; the line said
    // last is kept.
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // May queue one line for the speaker (an AI entity): a roll of 0 to 99 above the chance
    // says nothing (so 0 still speaks on a roll of 0, 99 and more always speak); of two or more
    // lines the one said last is never taken again at once. True when a line was queued.
    bool Say(Abstract* speaker);

    // Adds the line unless it is there already; null and objects that are no line are ignored.
    void AddSpeech(GameObject* line);
    void ClearLines() { m_Lines.clear(); }
    const std::vector<GameObject*>& GetLines() const { return m_Lines; }
    // The line said last; none before the first or once it went.
    GameObject* GetLastLine() const;

    const std::string& GetSpeechTypeName() const { return m_SpeechTypeName; }
    void SetSpeechTypeName(const std::string& name) { m_SpeechTypeName = name; }
    uint32_t GetChance() const { return m_Chance; }
    void SetChance(uint32_t chance) { m_Chance = chance; }

private:
    uint32_t m_Chance = kDefaultChance;
    std::string m_SpeechTypeName;
    std::vector<GameObject*> m_Lines;  // not owned, checked live
    GameObject* m_LastLine = nullptr;  // checked live
};
