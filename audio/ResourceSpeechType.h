// ResourceSpeechType: a kind of remark (a greeting, a warning) and the lines that say it. This
// first slice keeps the list of lines; choosing and saying one comes with the audio issue.
#pragma once

#include <vector>

#include "resources/ResourceObject.h"

class ResourceSpeechType : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceSpeechType)
public:
    ResourceSpeechType();
    ~ResourceSpeechType() override = default;

    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // Adds the line unless it is there already; null is ignored.
    void AddLine(GameObject* line);
    void ClearLines() { m_Lines.clear(); }
    const std::vector<GameObject*>& GetLines() const { return m_Lines; }

private:
    std::vector<GameObject*> m_Lines;  // not owned
};
