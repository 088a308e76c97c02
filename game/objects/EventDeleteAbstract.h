// EventDeleteAbstract: the one way to delete an object later. Made with the object and a fire
// time, it waits in the event queue and, when it fires, deletes the object if it still lives;
// so nothing is ever destroyed while the code that decided its removal still runs. A fire time
// of 0.0 is due at once: the deletion happens at the next processing of the queue, in the same
// frame when the event is made from inside that processing. Callers make it with new and keep
// no pointer to it: the queue owns it.
//
// Only a level object is deleted: a game object in a session's object list. Anything else a
// level or a saved state may name (the session, the settings, a resource that its manager
// shares out, the event itself) belongs to someone who would go on using it, and is left alone.
//
// Kept in saved states ("m_pAbstract", the object's name, after "EventTime"), so a quick save
// taken before the event fired deletes the object once it is loaded.
#pragma once

#include "game/objects/Event.h"

class EventDeleteAbstract : public Event {
    PQ_DECLARE_CLASS(EventDeleteAbstract)
public:
    // For loading: not scheduled, no object; ReadVariables fills and schedules it.
    EventDeleteAbstract() = default;
    // Scheduled at once at that time.
    EventDeleteAbstract(Abstract* object, double fireTime);
    ~EventDeleteAbstract() override = default;

    void DeclareVariables() override;
    // Event's (which schedules it), then the object the reference is bound to (none when it
    // names none).
    void ReadVariables() override;
    void WriteVariables() override;

    // Deletes the object when it lives and is a level object.
    void Execute() override;

    // The object when it still lives (of any class); none otherwise.
    Abstract* GetObject() const;
    // Whether an object of this kind may be deleted by the event.
    static bool IsDeletable(const Abstract* object);

private:
    Abstract* m_Object = nullptr;  // not owned; checked live before use
};
