// SoundGroup and SoundGroupElement: the three mixer groups (effects, music, speech) and
// membership in them. The playable manager owns one group of each kind; every playable joins the
// group of its sound's kind when its resource makes it, and leaves every group it joined when
// it is deleted. A group that goes deletes the playables still in it.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

class SoundGroup;

class SoundGroupElement {
public:
    SoundGroupElement() = default;
    virtual ~SoundGroupElement();  // leaves every group
    SoundGroupElement(const SoundGroupElement&) = delete;
    SoundGroupElement& operator=(const SoundGroupElement&) = delete;

    using MemberPosition = std::list<SoundGroupElement*>::iterator;

    // Told by the group it joined, with its place among the group's members.
    virtual void JoinGroup(SoundGroup* group, MemberPosition position);
    // Leaves the group when it is one of this element's; nothing otherwise.
    virtual void LeaveGroup(SoundGroup* group);

    // The groups joined, in joining order; the first one sets the element's volume.
    std::vector<SoundGroup*> GetGroups() const;
    SoundGroup* GetFirstGroup() const { return m_Groups.empty() ? nullptr : m_Groups.front().group; }
    // This element's place among the group's members; false when it is not a member.
    bool FindPosition(const SoundGroup* group, MemberPosition& position) const;

    // A volume factor of its own (a music track's fade level).
    float GetSecondGain() const { return m_SecondGain; }
    void SetSecondGain(float gain) { m_SecondGain = gain; }
    // 0.25 while a priority sound lowers the others, else 1.
    float GetAttenuation() const { return m_Attenuation; }
    void SetAttenuation(float attenuation) { m_Attenuation = attenuation; }

private:
    friend class SoundGroup;
    // The group forgets this element without being called back (the group is going).
    void DropGroup(const SoundGroup* group);

    struct Membership {
        SoundGroup* group;
        MemberPosition position;
    };
    std::vector<Membership> m_Groups;
    float m_SecondGain = 1.0f;
    float m_Attenuation = 1.0f;
};

class SoundGroup {
public:
    // The kinds, the values of eSoundGroupName.
    static constexpr int32_t kEffects = 0;
    static constexpr int32_t kMusic = 1;
    static constexpr int32_t kSpeech = 2;

    explicit SoundGroup(int32_t kind) : m_Kind(kind) {}
    virtual ~SoundGroup();  // deletes the playables still in it
    SoundGroup(const SoundGroup&) = delete;
    SoundGroup& operator=(const SoundGroup&) = delete;

    int32_t GetKind() const { return m_Kind; }
    // Appends the element (null is ignored) and tells it its place.
    void AddElement(SoundGroupElement* element);
    // Takes the element out of the members, by the place it keeps for this group.
    virtual void RemoveElement(SoundGroupElement* element);
    // Deletes every member that is a playable and empties the members.
    void DeleteMembers();

    const std::list<SoundGroupElement*>& GetMembers() const { return m_Members; }

    // The group volume from the settings, unclamped; every member applies its volume again.
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    // Clamped to 0..1; multiplies the volume wherever it is used. Members hear it at their next
    // volume application (at the latest the playable manager's next update for effects and
    // speech).
    void SetVolumeScale(float scale);
    float GetScale() const { return m_Scale; }
    // A change is copied into every member's held-muted flag.
    void SetMuted(bool mute);
    bool IsMuted() const { return m_Muted; }

private:
    int32_t m_Kind;
    bool m_Muted = false;
    float m_Volume = 1.0f;
    float m_Scale = 1.0f;
    std::list<SoundGroupElement*> m_Members;  // not owned, until DeleteMembers
};
