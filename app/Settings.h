// Settings: the one object that holds the user's machine-wide choices, named "GlobalSettings"
// and kept in the text object format in "global.settings". It also owns the list of loaded
// player profiles; entry 0 is the current player.
//
// Every stored setting is a member bound to a property of the same name, in six groups
// ("Graphics", "Audio", "Performance", "Gameplay", "Other", "Editor"), declared and written in
// the order of the tables below. Its builder hands back the singleton, so reading any file that
// holds a Settings block updates the one object in place: keys the file names change, the rest
// keep their values. Keys this program does not know are kept as they were read and written
// back with the others.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Abstract.h"
#include "app/ProfileList.h"
#include "core/PQVariable.h"

class PlayerProfile;

// The keys: X(type, Name, default). Each key gets the member m_Name, GetName and SetName; the
// keys listed with XG have a getter of their own that may answer otherwise.
#define SETTINGS_GRAPHICS_KEYS(X, XG)    \
    X(int32_t, ScreenXRes, 1024)         \
    X(int32_t, ScreenYRes, 768)          \
    X(int32_t, ScreenRefreshRate, 0)     \
    X(int32_t, ScreenFormat, 0)          \
    X(int32_t, ShaderQuality, 2)         \
    X(int32_t, TextureQuality, 2)        \
    X(int32_t, AAQuality, 0)             \
    X(int32_t, Shadows, 1)               \
    X(bool, SoftShadows, false)          \
    X(int32_t, GraphicsPipeline, 1)      \
    X(int32_t, GraphicsDynamicLights, 4) \
    XG(int32_t, EffectQuality, 1)        \
    XG(int32_t, GraphicsClipPlanes, 0)   \
    X(bool, DisableSM2, false)

#define SETTINGS_AUDIO_KEYS(X, XG) \
    X(float, MusicVolume, 0.2f)    \
    X(float, SoundFXVolume, 0.8f)  \
    X(float, SpeechVolume, 0.8f)   \
    X(int32_t, AudioQuality, 0)    \
    X(int32_t, AudioProvider, 0)   \
    XG(int32_t, Subtitles, 0)

#define SETTINGS_PERFORMANCE_KEYS(X, XG)   \
    X(int32_t, WallDecals, 2)              \
    XG(int32_t, ModelDetail, 1)            \
    X(int32_t, SmallObjectCullDistance, 0) \
    X(int32_t, AdaptivePerformance, 2)     \
    X(int32_t, BatchedAnims, 0)

#define SETTINGS_GAMEPLAY_KEYS(X, XG) \
    X(int32_t, HUDRadar, 1)           \
    X(int32_t, HUDWeaponName, 1)      \
    X(int32_t, AutoReload, 1)

#define SETTINGS_OTHER_KEYS(X, XG)                       \
    X(int32_t, InstalledLanguage, 0)                     \
    X(int32_t, ShadowDependencies, 1)                    \
    X(int32_t, ForcedFSAA, 0)                            \
    X(int32_t, Glow, 1)                                  \
    X(int32_t, GlowTrail, 1)                             \
    X(int32_t, GlobalGlow, 0)                            \
    X(int32_t, ParticleGlow, 0)                          \
    X(int32_t, Distort, 1)                               \
    X(int32_t, Compile, 0)                               \
    X(int32_t, DisplayTimer, 0)                          \
    X(int32_t, HUD, 1)                                   \
    X(int32_t, UIMouseSensitivity, 5)                    \
    X(std::string, LastUsedPlayerProfile, std::string()) \
    X(int32_t, DebugOutput, 1)                           \
    X(int32_t, InfoStreamOutput, 1)                      \
    X(int32_t, WarningStreamOutput, 1)                   \
    X(int32_t, DebugStreamOutput, 1)                     \
    X(int32_t, ErrorStreamOutput, 1)                     \
    X(int32_t, InfoStreamLog, 1)                         \
    X(int32_t, WarningStreamLog, 1)                      \
    X(int32_t, DebugStreamLog, 0)                        \
    X(int32_t, ErrorStreamLog, 1)                        \
    X(int32_t, PostProcessing, 1)                        \
    X(int32_t, GunVisibility, 1)                         \
    X(int32_t, TweakerMenus, 0)

// EditorLIWWidth and EditorLIWHeight are declared apart: their setters also update the property.
#define SETTINGS_EDITOR_KEYS(X, XG)           \
    X(int32_t, EditorVisibilityMode, 1)       \
    X(int32_t, EditorRotationSnap, 1)         \
    X(float, EditorRotationSnapAngle, 15.0f)  \
    X(int32_t, EditorObjectSnap, 0)           \
    X(float, EditorObjectSnapDistance, 10.0f) \
    X(int32_t, EditorGroundSnap, 0)           \
    X(int32_t, EditorMoveSnap, 0)             \
    X(float, EditorMoveSnapDistance, 1.0f)    \
    X(float, EditorNudgeValue, 1.0f)          \
    X(int32_t, EditorScreenshotOverlays, 0)   \
    X(int32_t, EditorRotationCentre, 0)       \
    X(uint32_t, EditorBackgroundColour, 0u)   \
    X(bool, EditControlsVisible, true)        \
    X(int32_t, EditorAnimationMethod, 0)      \
    X(int32_t, EditorInterpolationMethod, 0)  \
    X(float, EditorSampleRate, 60.0f)         \
    X(bool, EditorAnimationLooped, true)      \
    X(bool, EditorShowSolidAABB, false)       \
    X(bool, RenderAllLights, true)            \
    X(bool, SaveAllPackages, true)            \
    X(int32_t, EditorUseCompiled, 0)          \
    X(int32_t, UseOggSound, 1)
#define SETTINGS_EDITOR_SYNCED_KEYS(X, XG) \
    X(float, EditorLIWWidth, 0.5f)         \
    X(float, EditorLIWHeight, 0.9f)

// What some getters ask of layers that sit beside or above the settings; each is installed by
// its owner at start-up (the renderer, the application, the render device). Until then the
// answers are: adaptive factor 0, not in demonstration mode, no user clip planes.
struct SettingsQueries {
    float (*adaptiveFactor)() = nullptr;  // the renderer's current adaptive factor
    bool (*demoMode)() = nullptr;         // the application runs in demonstration mode
    int (*userClipPlanes)() = nullptr;    // user clip planes of the adapter in use
};

class Settings : public Abstract {
    PQ_DECLARE_CLASS(Settings)
public:
    static constexpr const char* kObjectName = "GlobalSettings";

    // Made on first use with the built-in defaults; never fails.
    static Settings* Instance();
    // None before the first Instance (and after DestroyInstance).
    static Settings* FindInstance();
    // Deletes the settings and with them every loaded profile; the next Instance makes new ones.
    static void DestroyInstance();

    static void SetQueries(const SettingsQueries& queries);

    ~Settings() override;

    // The six groups in order, each key bound to its member and given its value, then
    // WriteVariables. Kept unknown keys are added back to the groups they came in.
    void DeclareVariables() override;
    // Every property into its member; unknown keys of the set are kept for the next write.
    void ReadVariables() override;
    // Every member into its property.
    void WriteVariables() override;

#define SETTINGS_ACCESSORS(T, Name, Default) \
    T Get##Name() const {                    \
        return m_##Name;                     \
    }                                        \
    void Set##Name(T value) {                \
        m_##Name = std::move(value);         \
    }
#define SETTINGS_SETTER(T, Name, Default) \
    void Set##Name(T value) {             \
        m_##Name = std::move(value);      \
    }
    SETTINGS_GRAPHICS_KEYS(SETTINGS_ACCESSORS, SETTINGS_SETTER)
    SETTINGS_AUDIO_KEYS(SETTINGS_ACCESSORS, SETTINGS_SETTER)
    SETTINGS_PERFORMANCE_KEYS(SETTINGS_ACCESSORS, SETTINGS_SETTER)
    SETTINGS_GAMEPLAY_KEYS(SETTINGS_ACCESSORS, SETTINGS_ACCESSORS)
    SETTINGS_OTHER_KEYS(SETTINGS_ACCESSORS, SETTINGS_ACCESSORS)
    SETTINGS_EDITOR_KEYS(SETTINGS_ACCESSORS, SETTINGS_ACCESSORS)
#undef SETTINGS_ACCESSORS
#undef SETTINGS_SETTER

    float GetEditorLIWWidth() const {
        return m_EditorLIWWidth;
    }
    float GetEditorLIWHeight() const {
        return m_EditorLIWHeight;
    }
    // These two also update the property, when the set exists, without a WriteVariables.
    void SetEditorLIWWidth(float value);
    void SetEditorLIWHeight(float value);

    // 3 while adaptive performance is on, else the key.
    int32_t GetEffectQuality() const;
    int32_t GetModelDetail() const;
    // A size threshold from GetModelDetail: 0 gives 30, 1 gives 10, 2 gives 2, any other value
    // 2 plus 30 times the renderer's adaptive factor (the product cut toward zero).
    int32_t GetDetailThreshold() const;
    // 0 in demonstration mode, else the key.
    int32_t GetSubtitles() const;
    // The key when the adapter has at least 6 user clip planes, else 0.
    int32_t GetGraphicsClipPlanes() const;

    // Run-time switches, never stored.
    bool GetAudioEnabled() const {
        return m_AudioEnabled;
    }
    void SetAudioEnabled(bool value) {
        m_AudioEnabled = value;
    }
    bool GetGenericEntitiesIgnoreDamage() const {
        return m_GenericEntitiesIgnoreDamage;
    }
    void SetGenericEntitiesIgnoreDamage(bool value) {
        m_GenericEntitiesIgnoreDamage = value;
    }
    float GetWarriorNetRangeFar() const {
        return m_WarriorNetRangeFar;
    }
    float GetWarriorNetRangeNear() const {
        return m_WarriorNetRangeNear;
    }

    // For each folder in turn: creates it when nothing of that path exists. False at the first
    // creation that fails, without trying the rest. Folders are data names.
    static bool CreateFolders(const std::string& profiles, const std::string& saves,
                              const std::string& settings);

    // The loaded profiles: index 0 is the current player. The list itself does the work; the
    // settings forward to it so that every caller keeps asking the settings.
    ProfileList& GetProfileList() { return m_ProfileList; }
    PlayerProfile* GetProfile(int index) const { return m_ProfileList.GetProfile(index); }
    void AddProfile(PlayerProfile* profile) { m_ProfileList.AddProfile(profile); }
    void ClearProfiles() { m_ProfileList.ClearProfiles(); }
    int GetProfileCount() const { return m_ProfileList.GetProfileCount(); }
    void EnumerateProfiles(std::vector<std::string>& names) { m_ProfileList.EnumerateProfiles(names); }
    void ListProfileNames(std::vector<std::string>& names) const { m_ProfileList.ListProfileNames(names); }
    int CreateProfile(const std::string& name, bool checkName) {
        return m_ProfileList.CreateProfile(name, checkName);
    }
    bool LoadProfile(const std::string& name) { return m_ProfileList.LoadProfile(name); }
    bool SaveProfile(PlayerProfile* profile) { return m_ProfileList.SaveProfile(profile); }
    bool SaveAllProfiles() { return m_ProfileList.SaveAllProfiles(); }
    bool DeleteProfile(const std::string& name) { return m_ProfileList.DeleteProfile(name); }

private:
    friend class SettingsBuilder;
    Settings();

    // Keeps every member of the set that is not one of the declared keys, by group.
    void KeepUnknownKeys(PQVariableSet& set);
    void SetEditorProperty(const char* name, float value);

#define SETTINGS_MEMBER(T, Name, Default) T m_##Name = Default;
    SETTINGS_GRAPHICS_KEYS(SETTINGS_MEMBER, SETTINGS_MEMBER)
    SETTINGS_AUDIO_KEYS(SETTINGS_MEMBER, SETTINGS_MEMBER)
    SETTINGS_PERFORMANCE_KEYS(SETTINGS_MEMBER, SETTINGS_MEMBER)
    SETTINGS_GAMEPLAY_KEYS(SETTINGS_MEMBER, SETTINGS_MEMBER)
    SETTINGS_OTHER_KEYS(SETTINGS_MEMBER, SETTINGS_MEMBER)
    SETTINGS_EDITOR_KEYS(SETTINGS_MEMBER, SETTINGS_MEMBER)
    SETTINGS_EDITOR_SYNCED_KEYS(SETTINGS_MEMBER, SETTINGS_MEMBER)
#undef SETTINGS_MEMBER

    bool m_AudioEnabled = true;
    bool m_GenericEntitiesIgnoreDamage = false;
    float m_WarriorNetRangeFar = 75.0f;
    float m_WarriorNetRangeNear = 50.0f;

    // Keys read from a file that no group declares: the group's name (empty at the top level)
    // and a copy of the property, in the order first seen.
    std::vector<std::pair<std::string, std::unique_ptr<PQVariable>>> m_UnknownKeys;

    ProfileList m_ProfileList;
};

// The current player's difficulty (0 easy, 1 normal, 2 hard, 3 very hard), read from profile 0;
// normal when no profile is loaded. The tuning-data manager asks it on every lookup.
int GetCurrentPlayerDifficulty();
