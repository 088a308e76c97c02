// What objectives need of a chat script, which lives in a higher layer: the game layer's
// ChatScript derives from this besides its object base, and an objective tells a chat script
// from any other object of the same name by this class.
#pragma once

class ChatScriptAccess {
public:
    // Links the lines whose speakers are alive and queues them on their speakers' queues.
    virtual void Start() = 0;
    // The last line has been spoken (the script's play state is finished).
    virtual bool IsFinished() const = 0;
    // Seconds of speech of all the lines; a line of unknown length counts 10 seconds.
    virtual float GetTotalDuration() const = 0;

protected:
    ~ChatScriptAccess() = default;
};
