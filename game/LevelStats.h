// LevelStats: the two values of a level that the application needs before the level's objects
// are loaded, kept in the level's ".stats" file: the value handed to the loading screen and the
// name of a loading picture. A level without the file gets one with the defaults. The running
// session owns the object; reading one from the file makes it the session's statistics.
#pragma once

#include <cstdint>
#include <string>

#include "core/Abstract.h"

class LevelStats : public Abstract {
    PQ_DECLARE_CLASS(LevelStats)
public:
    static constexpr int32_t kDefaultObjectCount = 25000;

    LevelStats();
    ~LevelStats() override;

    // "LoadingImage" (string) and "NumObjects" (int), not bound to the fields.
    void DeclareVariables() override;
    // Copies both values into the fields, then becomes the running session's statistics (the
    // session deletes its old object before it loads the file).
    void ReadVariables() override;
    void WriteVariables() override;

    int32_t GetObjectCount() const { return m_ObjectCount; }
    void SetObjectCount(int32_t count) { m_ObjectCount = count; }
    const std::string& GetLoadingImage() const { return m_LoadingImage; }
    void SetLoadingImage(const std::string& image) { m_LoadingImage = image; }

private:
    int32_t m_ObjectCount = kDefaultObjectCount;
    std::string m_LoadingImage;
};
