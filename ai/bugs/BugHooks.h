// BugHooks: what the bugs need of the layers above them, installed once by the application.
// Without a hook a bug's death counts in no register.
#pragma once

class AIEntity;

struct BugHooks {
    // A bug died at the end of its dying step; the killer (its last aggressor) may be none.
    // The level's register counts the kill.
    void (*registerKill)(AIEntity* bug, AIEntity* killer) = nullptr;
};

void SetBugHooks(const BugHooks& hooks);
const BugHooks& GetBugHooks();
