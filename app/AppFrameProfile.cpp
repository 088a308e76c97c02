/*
 * Two environment variables, read on the first call of StartFromEnvironment, set the globals that
 * the other functions test before doing anything, so that call has to come first. In a profiled
 * frame FrameStart clears the counters, PartSorter tells the process lists which part an object
 * counts to, and FrameEnd prints the totals as one row. Keeping entities asleep works with or
 * without a profile.
 */
#include "app/AppFrameProfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeindex>
#include <unordered_map>

#include "ai/AIEntity.h"
#include "core/Abstract.h"
#include "core/FrameProfile.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/objects/Processable.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeapon.h"
#include "platform/input/InputDevice.h"

namespace appprofile {

namespace {

// Which part an object's calls count to, by its class: decided once per class.
class PartSorter : public ProcessLists::CallSorter {
public:
    int PartOf(const Processable& object) override {
        // typeid on the reference gives the object's actual class. The -1 only holds the place
        // until Sort answers, so the casts and name tests run once per class, not per call.
        const auto [entry, fresh] = m_Parts.try_emplace(std::type_index(typeid(object)), -1);
        if (fresh) entry->second = Sort(object);
        return entry->second;
    }

private:
    static bool StartsWith(const std::string& text, const char* prefix) {
        return text.compare(0, std::strlen(prefix), prefix) == 0;
    }
    static int Sort(const Processable& object) {
        // The order decides: a player that is also an AIEntity must be caught before the entity
        // test.
        if (dynamic_cast<const AIPlayer*>(&object)) return frameprofile::kPlayer;
        if (dynamic_cast<const AIWeapon*>(&object)) return frameprofile::kWeapons;
        if (dynamic_cast<const AIEntity*>(&object)) return frameprofile::kAI;
        const auto* abstract = dynamic_cast<const Abstract*>(&object);
        if (!abstract) return -1;
        // The projectiles share no class but their names' beginnings; the particle systems'
        // work is their effects' pictures.
        const std::string& key = abstract->GetClassKey().GetText();
        // A prefix covers a whole family: a key "class_AIMissileBomberBomb" counts to the weapons.
        for (const char* projectile : {"class_AIMissile", "class_AIProjectile", "class_AIHandGrenade"})
            if (StartsWith(key, projectile)) return frameprofile::kWeapons;
        if (StartsWith(key, "class_ParticleSystem")) return frameprofile::kRendering;
        return -1;
    }

    std::unordered_map<std::type_index, int> m_Parts;
};

std::FILE* g_File = nullptr;
bool g_Asleep = false;

}  // namespace

bool StartFromEnvironment() {
    static bool read = false;
    // Later calls repeat the first answer and do not open, and so empty, the file again.
    if (read) return g_File != nullptr;
    read = true;
    const char* asleep = std::getenv(kAsleepVariable);
    // Only the exact text "1" counts. This is set before the returns below, so it holds even when
    // no profile is written.
    g_Asleep = asleep && std::strcmp(asleep, "1") == 0;
    const char* path = std::getenv(kProfileVariable);
    if (!path || !*path) return false;
    g_File = std::fopen(path, "w");
    if (!g_File) {
        std::fprintf(stderr, "Frame profile: %s cannot be written\n", path);
        return false;
    }
    // The column names must keep the order in which FrameEnd prints its values.
    std::fputs("level script_ms frame_ms", g_File);
    for (int part = 0; part < frameprofile::kPartCount; ++part)
        std::fprintf(g_File, " %s_ms", frameprofile::PartName(frameprofile::Part(part)));
    std::fputc('\n', g_File);
    // Lives as long as the program: the lists may ask it until the last frame.
    static PartSorter sorter;
    ProcessLists::SetCallSorter(&sorter);
    frameprofile::SetOn(true);
    return true;
}

void FrameStart() {
    // Cleared on menu frames too, so their time does not leak into the next row.
    if (g_File) frameprofile::StartFrame();
}

void FrameEnd(const std::string& level, double seconds, bool playing) {
    if (!g_File || !playing) return;
    // Seconds become milliseconds: 0.0166667 is written as 16.6667.
    std::fprintf(g_File, "%s %u %.4f", level.c_str(), static_cast<unsigned>(plat::InputMilliseconds()), seconds * 1000.0);
    for (int part = 0; part < frameprofile::kPartCount; ++part)
        std::fprintf(g_File, " %.4f", frameprofile::Seconds(frameprofile::Part(part)) * 1000.0);
    std::fputc('\n', g_File);
    // Flushed at each row, so a run that ends abruptly keeps the rows before it.
    std::fflush(g_File);
}

void KeepEntitiesAsleep(GameSession* session, bool playing) {
    if (!g_Asleep || !session || !playing) return;
    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects()) {
        auto* entity = dynamic_cast<AIEntity*>(object);
        // Entities already inactive are left alone, so SetActive runs only on those woken or
        // spawned since the last call.
        if (entity && !dynamic_cast<AIPlayer*>(entity) && entity->IsActive()) entity->SetActive(false);
    }
}

}  // namespace appprofile
