// The console's commands: developer cheats on the local player (invulnerability, ammunition,
// the evil eye, all three together), the game speed, the camera-shake switch and the render
// mode of the current view. Each command has a name, an alias, a help line and an Execute that
// takes the argument text and answers one reply line. The commands keep no state of their own.
//
// What the commands need of the player and the multiplayer game goes through ConsoleGameHooks,
// which the layers that build those classes install.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ProgramSingleton.h"

class Abstract;

class ConsoleGameHooks {
public:
    virtual ~ConsoleGameHooks() = default;
    // The run-time type tests: the object is an AI entity, or the player's entity class.
    virtual bool IsEntity(const Abstract* /*object*/) { return false; }
    virtual bool IsPlayer(const Abstract* /*object*/) { return false; }
    // 0 single player, 1 server, 2 client.
    virtual int GetMultiplayerMode() { return 0; }
    // The entity of the running multiplayer game's local player; none outside multiplayer.
    virtual Abstract* GetLocalPlayerEntity() { return nullptr; }
    // Adds up to the amount to the player's count of the ammunition type, within the type's
    // maximum; the amount added.
    virtual int32_t AddAmmo(Abstract* /*player*/, int32_t /*type*/, int32_t /*amount*/) {
        return 0;
    }
    // The player's evil-eye cheat.
    virtual bool IsEvilEyeOn(const Abstract* /*player*/) { return false; }
    virtual void SetEvilEyeOn(Abstract* /*player*/, bool /*on*/) {}
};

// The hooks stay the caller's; none puts back hooks that find no player.
void SetConsoleGameHooks(ConsoleGameHooks* hooks);
ConsoleGameHooks& GetConsoleGameHooks();

class ConsoleCommand {
public:
    // The player the commands look for.
    static constexpr const char* kPlayerName = "AIPlayer_0001";

    ConsoleCommand(std::string name, std::string alias);
    virtual ~ConsoleCommand();
    ConsoleCommand(const ConsoleCommand&) = delete;
    ConsoleCommand& operator=(const ConsoleCommand&) = delete;

    virtual std::string Execute(const std::string& arguments) = 0;
    virtual std::string GetHelp() const = 0;

    const std::string& GetName() const { return m_Name; }
    const std::string& GetAlias() const { return m_Alias; }
    bool IsDisabled() const { return m_Disabled; }

protected:
    // The name, " (", the alias, ")" and the description, with no blank added.
    std::string MakeHelp(const char* description) const;
    void Enable() { m_Disabled = false; }

private:
    std::string m_Name;
    std::string m_Alias;
    bool m_Disabled = true;
};

class ConsoleCommandGodMode : public ConsoleCommand {
public:
    ConsoleCommandGodMode();
    std::string Execute(const std::string& arguments) override;
    std::string GetHelp() const override;
};

class ConsoleCommandPlayerUpAmmo : public ConsoleCommand {
public:
    ConsoleCommandPlayerUpAmmo();
    std::string Execute(const std::string& arguments) override;
    std::string GetHelp() const override;
};

class ConsoleCommandSetCameraShake : public ConsoleCommand {
public:
    ConsoleCommandSetCameraShake();
    std::string Execute(const std::string& arguments) override;
    std::string GetHelp() const override;
};

class ConsoleCommandRenderMode : public ConsoleCommand {
public:
    ConsoleCommandRenderMode();
    std::string Execute(const std::string& arguments) override;
    std::string GetHelp() const override;
};

class ConsoleCommandBanzai : public ConsoleCommand {
public:
    ConsoleCommandBanzai();
    std::string Execute(const std::string& arguments) override;
    // The name followed directly by the description.
    std::string GetHelp() const override;
};

class ConsoleCommandPlayerEvilEye : public ConsoleCommand {
public:
    ConsoleCommandPlayerEvilEye();
    std::string Execute(const std::string& arguments) override;
    std::string GetHelp() const override;
};

class ConsoleCommandSetSpeed : public ConsoleCommand {
public:
    static constexpr float kMinimumSpeed = 0.01f;
    static constexpr float kMaximumSpeed = 3.0f;

    ConsoleCommandSetSpeed();
    // A text that does not begin with a number answers the help line and changes nothing.
    std::string Execute(const std::string& arguments) override;
    std::string GetHelp() const override;
};

// The seven commands in their fixed order, which decides the HELP listing and which command
// wins when a line names two.
class ConsoleCommandList : public ProgramSingleton<ConsoleCommandList> {
public:
    ConsoleCommandList(const ConsoleCommandList&) = delete;
    ConsoleCommandList& operator=(const ConsoleCommandList&) = delete;
    // Deletes every command and the list (shut-down); the next Instance makes them again.
    static void Clear() { DestroyInstance(); }

    const std::vector<std::unique_ptr<ConsoleCommand>>& GetCommands() const { return m_Commands; }

private:
    friend class ProgramSingleton<ConsoleCommandList>;
    ConsoleCommandList();
    ~ConsoleCommandList() = default;
    std::vector<std::unique_ptr<ConsoleCommand>> m_Commands;
};
