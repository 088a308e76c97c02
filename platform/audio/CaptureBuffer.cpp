#include "platform/audio/CaptureBuffer.h"

#include <algorithm>

namespace snd {

void CaptureBuffer::Append(const int16_t* samples, size_t frames) {
    m_Appended += frames;
    if (m_Limit == 0) return;
    m_Samples.insert(m_Samples.end(), samples, samples + frames * m_Channels);
    const size_t kept = m_Samples.size() / m_Channels;
    if (kept > m_Limit) {
        // Dropping down to half the limit at once keeps the cost per frame small.
        const size_t drop = kept - m_Limit / 2;
        m_Samples.erase(m_Samples.begin(), m_Samples.begin() + static_cast<ptrdiff_t>(drop * m_Channels));
    }
}

}  // namespace snd
