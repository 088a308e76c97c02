// UIVideo: plays the manager's movie queue one file after another, full screen, outside the
// frame loop (UIManager::PlayMovies drives it: Update and Render once per pass until Update
// answers false). A movie is shown letterboxed to its own shape over a black backdrop and ends by
// itself; a file that is no movie shows as a still picture until it is skipped, and a file that
// is not there is passed over. Select or back (Return, Escape, either button) skips; the stress
// test and a run without anybody watching skip each file as it opens.
#pragma once

#include <cstdint>
#include <string>

class RenTextureVideoResource;
class UIWidgetTexturedQuad;

class UIVideo {
public:
    static constexpr int32_t kBackdropId = 4001;
    static constexpr int32_t kMovieId = 4002;

    UIVideo();
    virtual ~UIVideo();
    UIVideo(const UIVideo&) = delete;
    UIVideo& operator=(const UIVideo&) = delete;

    // One pass: true while a file shows or the next one could be opened.
    bool Update();
    // Draws and presents one frame while a file shows.
    void Render();

    UIWidgetTexturedQuad& GetBackdrop() { return *backdrop; }
    UIWidgetTexturedQuad& GetMovieQuad() { return *movie; }
    RenTextureVideoResource* GetVideo() const { return video; }
    // The files opened and those skipped before their end, so far.
    int GetOpenedCount() const { return m_Opened; }
    int GetSkippedCount() const { return m_Skipped; }

private:
    bool OpenNextMovie();

    UIWidgetTexturedQuad* backdrop;
    UIWidgetTexturedQuad* movie;
    RenTextureVideoResource* video = nullptr;  // the movie quad's texture, while it is a movie
    int m_Opened = 0;
    int m_Skipped = 0;
};
