/*
 * Moves one line of speech between its variable set and its fields, and ties it to the objects it
 * needs. DeclareVariables makes the variables, ReadVariables fills the fields from them and joins
 * the line to its sound, speaker and speech type, and WriteVariables copies the fields back. The
 * speech type, the playable and the previous speaker are raw pointers to objects that may go
 * first, so their getters check them on each call. The current speaker is watched instead, and
 * SetSpeaker keeps that watch in step with the pointer.
 */
#include "game/ChatLine.h"

#include "ai/AIEntity.h"
#include "audio/AudioPlayable.h"
#include "audio/ResourceSpeechType.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableStringTableEntry.h"
#include "core/PQVariableTemplate.h"
#include "game/ChatScript.h"

PQ_REGISTER_BUILDER(ChatLine);

PQ_ENUM_NAMES(eSpeechPriority, "Low Priority", "Medium Priority", "High Priority");

namespace {

// The same constants declare the variables and find them again on read and write. A lookup that
// finds nothing leaves its field alone without any error, so a name must change here and nowhere
// else.
const char* const kString = "String";
const char* const kSound = "Sound";
const char* const kSpeaker = "AIEntity";
const char* const kDelay = "Delay";
const char* const kPriority = "Priority";
const char* const kOrder = "Order";
const char* const kSubtitled = "Subtitled";
const char* const kSpeechType = "SpeechType";

// Asks the registry for the object on each call, so a remembered pointer whose object has gone
// comes back as null instead of being followed.
template <class T>
T* Live(T* object) {
    return ObjectRegistry::Instance().FindLiveAs<T>(object);
}

}  // namespace

std::string ChatLine::NarratorObjectName() {
    return std::string("AIEntityNonPhysicalPresence_") + kNarratorSpeechSet;
}

ChatLine::ChatLine() {
    SetStorageClass(STORAGE_STATIC_REREAD);
}

// The type may still list this line from AddSpeech, so its list is emptied first. The playable
// goes back while m_Sound still names its maker, and clearing the speaker ends the watch, which
// would otherwise outlive the line.
ChatLine::~ChatLine() {
    // The type's other lines join it again when they next read their properties.
    if (ResourceSpeechType* type = GetSpeechType()) type->ClearLines();
    GiveBackPlayable();
    SetSpeaker(nullptr);
}

// Passes the checked pointer, not m_Playable itself, so that the sound is never handed a dangling
// one. Both fields are cleared together because they point to the same object.
void ChatLine::GiveBackPlayable() {
    // A sound that went deleted the playables it made; a group that went, its members.
    if (ResourceSound* sound = m_Sound.Get()) sound->DestroyPlayable(GetPlayable());
    m_Playable = nullptr;
    m_Playable3D = nullptr;
}

AudioPlayable* ChatLine::GetPlayable() const {
    return AudioPlayable::FindLive(m_Playable);
}

// m_Playable3D is m_Playable seen through a cast, so one live check serves both. A live playable
// that is not of the 3D kind still gives null here.
AudioPlayable3DExtended* ChatLine::GetPlayable3D() const {
    return GetPlayable() ? m_Playable3D : nullptr;
}

void ChatLine::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableStringTableEntry(kString));
    set->Add(new PQVariableAbstractRef(kSound));
    set->Add(new PQVariableAbstractRef(kSpeaker));
    set->Add(new PQVariableFloat(kDelay));
    set->Add(new PQVariableEnum<eSpeechPriority>(kPriority));
    set->Add(new PQVariableFloat(kOrder));
    set->Add(new PQVariableBool(kSubtitled));
    set->Add(new PQVariableAbstractRef(kSpeechType));
    // Fills the new variables from the fields, so they start at the field defaults, such as order
    // 1, delay 0 and low priority.
    WriteVariables();
}

// The sound used for the name is the one an earlier read stored, so a first read leaves the name
// as it is. Without a variable set the fields keep their values.
void ChatLine::ReadVariables() {
    // Named after its sound, so that lines of one sound are easy to find (a taken name is kept).
    if (ResourceSound* sound = m_Sound.Get()) SetName("ChatLine_" + sound->GetName());
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;

    if (auto* entry = set->FindAs<PQVariableStringTableEntry>(kString)) {
        const std::string key = entry->ResolveKey();
        m_Text.Set(dynamic_cast<ResourceStringTable*>(entry->GetTableObject()));
        m_Text.SetKey(InternedName(key));
    }
    if (auto* sound = set->FindAs<PQVariableAbstractRef>(kSound)) {
        // The old playable must go back before m_Sound changes; afterwards the request would reach
        // a sound that did not make it.
        GiveBackPlayable();
        m_Sound.Set(sound->GetTargetAs<ResourceSound>());
        if (ResourceSound* resource = m_Sound.Get()) {
            m_Playable = resource->CreatePlayable();
            m_Playable3D = dynamic_cast<AudioPlayable3DExtended*>(m_Playable);
        }
    }
    SpeechPacing::NoteChange();  // a waiting line's delay or priority may change
    if (auto* delay = set->FindAs<PQVariableFloat>(kDelay)) m_Delay = delay->Get();
    if (auto* priority = set->FindAs<PQVariableEnum<eSpeechPriority>>(kPriority))
        m_Priority = priority->Get();
    if (auto* order = set->FindAs<PQVariableFloat>(kOrder)) m_Order = order->Get();
    if (auto* subtitled = set->FindAs<PQVariableBool>(kSubtitled)) m_Subtitled = subtitled->Get();

    auto* speakerVariable = set->FindAs<PQVariableAbstractRef>(kSpeaker);
    AIEntity* speaker = speakerVariable ? speakerVariable->GetTargetAs<AIEntity>() : nullptr;
    // A speaker that is missing or is no AIEntity is replaced by the narrator object, found by
    // name. If the level has no such object, the line ends up with no speaker.
    if (!speaker)
        speaker =
            dynamic_cast<AIEntity*>(ObjectRegistry::Instance().FindByName(NarratorObjectName()));
    SetSpeaker(speaker);

    if (auto* type = set->FindAs<PQVariableAbstractRef>(kSpeechType)) {
        m_SpeechType = type->GetTargetAs<ResourceSpeechType>();
        if (m_SpeechType) m_SpeechType->AddSpeech(this);
    }
    // A saved state must write back the level's own speaker, not one given during play.
    if (speakerVariable && ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ)
        m_SpeakerText = speakerVariable->ToString();
}

void ChatLine::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // Table and key are joined with a colon: table "Talk" and key "Hello" give "Talk:Hello".
    // Without a table the key stands alone.
    if (auto* entry = set->FindAs<PQVariableStringTableEntry>(kString)) {
        ResourceStringTable* table = m_Text.Get();
        const std::string key = m_Text.GetKey().GetText();
        entry->FromString(table ? table->GetName() + ":" + key : key, false);
    }
    if (auto* sound = set->FindAs<PQVariableAbstractRef>(kSound)) sound->Set(m_Sound.Get());
    auto* speaker = set->FindAs<PQVariableAbstractRef>(kSpeaker);
    if (speaker) speaker->Set(GetSpeaker());
    if (auto* type = set->FindAs<PQVariableAbstractRef>(kSpeechType)) type->Set(GetSpeechType());
    if (auto* delay = set->FindAs<PQVariableFloat>(kDelay)) delay->SetValue(m_Delay);
    if (auto* priority = set->FindAs<PQVariableEnum<eSpeechPriority>>(kPriority))
        priority->Set(m_Priority);
    if (auto* order = set->FindAs<PQVariableFloat>(kOrder)) order->SetValue(m_Order);
    if (auto* subtitled = set->FindAs<PQVariableBool>(kSubtitled)) subtitled->SetValue(m_Subtitled);
    // Must follow the Set above, whose live speaker it replaces in this phase only. A line that
    // fell back to the narrator thus saves the level's text and not the narrator's name.
    if (speaker && ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE)
        speaker->FromString(m_SpeakerText, false);
}

// Setting the same speaker again returns early and keeps the one watch. Otherwise the old watch
// ends before the new one begins, so the line watches one speaker at most.
void ChatLine::SetSpeaker(AIEntity* speaker) {
    if (speaker == m_Speaker) return;
    if (m_Speaker) Unwatch(m_Speaker);
    m_Speaker = speaker;
    if (m_Speaker) Watch(m_Speaker);
}

AIEntity* ChatLine::GetSpeaker() const {
    return m_Speaker;  // watched: cleared when it goes
}

// Compared as Watchable pointers, since an AIEntity and its Watchable part may have different
// addresses. A notice about any other object changes nothing.
void ChatLine::OnWatchableDestroyed(Watchable* watchable) {
    if (m_Speaker && watchable == static_cast<Watchable*>(m_Speaker)) {
        Unwatch(m_Speaker);
        m_Speaker = nullptr;
    }
}

Abstract* ChatLine::GetLineSpeaker() const {
    return GetSpeaker();
}

// An object that is not an AIEntity casts to null, and so clears the speaker.
void ChatLine::SetLineSpeaker(Abstract* speaker) {
    SetSpeaker(dynamic_cast<AIEntity*>(speaker));
}

Abstract* ChatLine::GetLineScript() const {
    return GetScript();
}

Abstract* ChatLine::GetPreviousSpeechLine() const {
    return GetPreviousLine();
}

// The key can be set while the table is missing, so the table is tested before the text is asked
// for.
const wchar_t* ChatLine::GetText() const {
    return m_Text.Get() ? m_Text.GetText() : nullptr;
}

ResourceSpeechType* ChatLine::GetSpeechType() const {
    return Live(m_SpeechType);
}

AIEntity* ChatLine::GetPreviousSpeaker() const {
    return Live(m_PreviousSpeaker);
}

ChatLine* ChatLine::GetPreviousLine() const {
    return m_PreviousLine.Get();
}

ChatScript* ChatLine::GetScript() const {
    return m_Script.Get();
}
