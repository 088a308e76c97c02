// ObjectiveActionWaitTillChatScriptFinished: holds its list until a chat script has been spoken
// to its end, or until a timeout runs out. The first trigger lowers the timeout to the script's
// length plus two seconds (a minute without a script) when that is shorter; the time left
// survives a saved state.
#pragma once

#include "objectives/ObjectiveAction.h"

class Abstract;
class ChatScriptAccess;

class ObjectiveActionWaitTillChatScriptFinished : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionWaitTillChatScriptFinished)
public:
    static constexpr double kDefaultTimeout = 300.0;

    ObjectiveActionWaitTillChatScriptFinished() = default;
    ~ObjectiveActionWaitTillChatScriptFinished() override = default;

    // "Script" (a chat script; anything else counts as none), "TimeoutPeriod" (seconds) and
    // the saved "TimeLeft".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void Trigger() override;
    bool Process() override;

    // The script while it is alive; none otherwise.
    ChatScriptAccess* GetScript() const;
    Abstract* GetScriptObject() const;
    void SetScript(Abstract* script);  // kept only when it is a chat script
    double GetTimeoutPeriod() const { return m_TimeoutPeriod; }
    void SetTimeoutPeriod(double seconds) { m_TimeoutPeriod = seconds; }
    double GetTimeLeft() const { return m_TimeLeft; }

private:
    Abstract* m_Script = nullptr;  // not owned; checked live before use
    double m_TimeoutPeriod = kDefaultTimeout;
    double m_TimeLeft = 0.0;
};
