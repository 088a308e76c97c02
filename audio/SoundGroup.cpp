#include "audio/SoundGroup.h"

#include <algorithm>

#include "audio/AudioPlayable.h"

// ---- SoundGroupElement ---------------------------------------------------------------------

SoundGroupElement::~SoundGroupElement() {
    // A copy: each group takes this element out of its members, which changes nothing here, but
    // LeaveGroup below would.
    const std::vector<Membership> groups = m_Groups;
    for (const Membership& membership : groups) membership.group->RemoveElement(this);
}

void SoundGroupElement::JoinGroup(SoundGroup* group, MemberPosition position) {
    m_Groups.push_back({group, position});
}

void SoundGroupElement::LeaveGroup(SoundGroup* group) {
    auto found = std::find_if(m_Groups.begin(), m_Groups.end(),
                              [group](const Membership& m) { return m.group == group; });
    if (found == m_Groups.end()) return;
    group->RemoveElement(this);
    DropGroup(group);
}

std::vector<SoundGroup*> SoundGroupElement::GetGroups() const {
    std::vector<SoundGroup*> groups;
    for (const Membership& membership : m_Groups) groups.push_back(membership.group);
    return groups;
}

bool SoundGroupElement::FindPosition(const SoundGroup* group, MemberPosition& position) const {
    for (const Membership& membership : m_Groups) {
        if (membership.group != group) continue;
        position = membership.position;
        return true;
    }
    return false;
}

void SoundGroupElement::DropGroup(const SoundGroup* group) {
    auto found = std::find_if(m_Groups.begin(), m_Groups.end(),
                              [group](const Membership& m) { return m.group == group; });
    if (found != m_Groups.end()) m_Groups.erase(found);
}

// ---- SoundGroup ----------------------------------------------------------------------------

SoundGroup::~SoundGroup() {
    DeleteMembers();
}

void SoundGroup::AddElement(SoundGroupElement* element) {
    if (!element) return;
    m_Members.push_back(element);
    element->JoinGroup(this, std::prev(m_Members.end()));
}

void SoundGroup::RemoveElement(SoundGroupElement* element) {
    SoundGroupElement::MemberPosition position;
    if (!element || !element->FindPosition(this, position)) return;
    m_Members.erase(position);
    element->DropGroup(this);
}

void SoundGroup::DeleteMembers() {
    // Taken out first: a deleted member would otherwise leave this group through the list
    // being walked.
    std::list<SoundGroupElement*> members;
    members.swap(m_Members);
    for (SoundGroupElement* member : members) {
        member->DropGroup(this);
        if (auto* playable = dynamic_cast<AudioPlayable*>(member)) delete playable;
    }
}

void SoundGroup::SetVolume(float volume) {
    m_Volume = volume;
    // A copy: applying a volume changes no membership, but a member may be deleted meanwhile by
    // nothing here; the copy keeps the walk independent of the list.
    const std::vector<SoundGroupElement*> members(m_Members.begin(), m_Members.end());
    for (SoundGroupElement* member : members)
        if (auto* playable = dynamic_cast<AudioPlayable*>(member)) playable->SetVolume(playable->GetVolume());
}

void SoundGroup::SetVolumeScale(float scale) {
    m_Scale = !(scale > 0.0f) ? 0.0f : scale > 1.0f ? 1.0f : scale;  // not a number: 0
}

void SoundGroup::SetMuted(bool mute) {
    if (mute == m_Muted) return;
    for (SoundGroupElement* member : m_Members)
        if (auto* playable = dynamic_cast<AudioPlayable*>(member)) playable->SetHeldMuted(mute);
    m_Muted = mute;
}
