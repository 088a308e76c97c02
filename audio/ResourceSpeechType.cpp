#include "audio/ResourceSpeechType.h"

#include <algorithm>

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceSpeechType);

ResourceSpeechType::ResourceSpeechType() {
    m_KeyName = InternedName("ResourceSpeechType");
}

void ResourceSpeechType::AddLine(GameObject* line) {
    if (line && std::find(m_Lines.begin(), m_Lines.end(), line) == m_Lines.end())
        m_Lines.push_back(line);
}
