// ResourceSpeechBank: turns a soldier's speech-set request (eHumanSpeechSet) into a speech type.
// Slots 0 to 40 hold, in every kind of bank, the speech types named like the speech sets 0 to
// 40; slot 41, where a kind has it, holds the kind's one character line. The kinds differ in
// their key name, their slot count and the name bound to slot 41, one kind per soldier type.
//
// Speech banks speak only while they are switched on: each new game session switches them on,
// and the script action that enables speech banks sets the switch.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "audio/HumanSpeechSet.h"
#include "resources/ResourceObject.h"

class ResourceSpeechType;

class ResourceSpeechBank : public ResourceObject {
public:
    // Slots named after the speech sets of the same values (0 to 40).
    static constexpr size_t kSharedSlots = 41;
    // The slot of a kind's character line.
    static constexpr size_t kCharacterSlot = 41;

    ~ResourceSpeechBank() override = 0;

    // "SpeechSets": the speech types the bank may use.
    void DeclareVariables() override;
    // Binds the slots anew from "SpeechSets".
    void ReadVariables() override;
    // "SpeechSets" becomes the type of every filled slot, in slot order: a type filling two
    // slots is listed twice, a listed type that fills none is left out.
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // Fills every slot from "SpeechSets" by its name; a name not found leaves its slot empty.
    virtual void BindSpeechTypes() = 0;

    // The first listed speech type whose name is exactly that one; none when none is.
    ResourceSpeechType* FindSpeechType(const std::string& name) const;

    // Says the speech set through the slot it maps to. A character line (above 40) needs a
    // human speaker: its own character line, or any character line of a kind of soldier
    // without one of its own, maps to slot 41; a grunt says none. A slot outside the bank or
    // empty says nothing. True when a line was queued.
    bool Say(int32_t speechSet, Abstract* speaker);

    size_t GetSlotCount() const { return m_Slots.size(); }
    // The speech type of that slot; none when empty, gone or outside the bank.
    ResourceSpeechType* GetSlot(size_t slot) const;
    // The slot a speech set maps to for that speaker; -1 for none.
    int SlotFor(int32_t speechSet, Abstract* speaker) const;

    // The own character line of a kind of soldier: 0 for the grunt (none), the speech set itself
    // for kinds that have no line of their own.
    static int32_t OwnCharacterLine(eAIHumanType type, int32_t speechSet);

    // The speech-bank switch.
    static void SetSpeechBanksEnabled(bool enabled);
    static bool AreSpeechBanksEnabled();

protected:
    // characterName: the name slot 41 binds to; null for a kind without slot 41.
    ResourceSpeechBank(const char* keyName, size_t slots, const char* characterName);
    // The shared slots by the speech-set names, then slot 41 by the kind's name.
    void BindByNames();

private:
    std::vector<ResourceSpeechType*> m_Slots;  // not owned, checked live
    const char* m_CharacterName;
};

class ResourceSpeechBankComms : public ResourceSpeechBank {
    PQ_DECLARE_CLASS(ResourceSpeechBankComms)
public:
    ResourceSpeechBankComms();  // 42 slots; slot 41 is "TESTING"
    void BindSpeechTypes() override { BindByNames(); }
};

class ResourceSpeechBankGrunt : public ResourceSpeechBank {
    PQ_DECLARE_CLASS(ResourceSpeechBankGrunt)
public:
    ResourceSpeechBankGrunt();  // 41 slots: no character line
    void BindSpeechTypes() override { BindByNames(); }
};

class ResourceSpeechBankLeader : public ResourceSpeechBank {
    PQ_DECLARE_CLASS(ResourceSpeechBankLeader)
public:
    ResourceSpeechBankLeader();
    void BindSpeechTypes() override { BindByNames(); }
};

class ResourceSpeechBankMarauder : public ResourceSpeechBank {
    PQ_DECLARE_CLASS(ResourceSpeechBankMarauder)
public:
    ResourceSpeechBankMarauder();
    void BindSpeechTypes() override { BindByNames(); }
};

class ResourceSpeechBankMechanic : public ResourceSpeechBank {
    PQ_DECLARE_CLASS(ResourceSpeechBankMechanic)
public:
    ResourceSpeechBankMechanic();
    void BindSpeechTypes() override { BindByNames(); }
};

class ResourceSpeechBankMedic : public ResourceSpeechBank {
    PQ_DECLARE_CLASS(ResourceSpeechBankMedic)
public:
    ResourceSpeechBankMedic();
    void BindSpeechTypes() override { BindByNames(); }
};

class ResourceSpeechBankPsiOps : public ResourceSpeechBank {
    PQ_DECLARE_CLASS(ResourceSpeechBankPsiOps)
public:
    ResourceSpeechBankPsiOps();
    void BindSpeechTypes() override { BindByNames(); }
};

class ResourceSpeechBankSexyDropshipPilot : public ResourceSpeechBank {
    PQ_DECLARE_CLASS(ResourceSpeechBankSexyDropshipPilot)
public:
    ResourceSpeechBankSexyDropshipPilot();
    void BindSpeechTypes() override { BindByNames(); }
};
