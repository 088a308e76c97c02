// The player's hand for scripts/offscreen_picture.sh: a library preloaded into a game run in an
// SDL window that no keyboard reaches (SDL's offscreen driver). Each poll of SDL's events looks
// into the folder TOLVENAR_OFFSCREEN_KEYS:
//   key<scan code>  taken away and played as a press of that SDL scan code, released 100 ms later
//   frame           taken away; the next frame's back buffer is written as frame.ppm beside it
//                   just before the frame is shown
// Built by the script: c++ -shared -fPIC $(sdl2-config --cflags) offscreen_keys.cpp -ldl
#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Release {
    SDL_Scancode code;
    Uint32 due;
};
std::vector<Release> releases;
bool readFrame = false;

const char* Folder() {
    return std::getenv("TOLVENAR_OFFSCREEN_KEYS");
}

// The first key file of the folder, taken away: its scan code, or 0.
int TakeKey() {
    const char* folder = Folder();
    DIR* dir = folder ? opendir(folder) : nullptr;
    if (!dir) return 0;
    int code = 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string path = std::string(folder) + "/" + name;
        if (name == "frame") {
            readFrame = true;
            std::remove(path.c_str());
        } else if (name.rfind("key", 0) == 0 && !code) {
            code = std::atoi(name.c_str() + 3);
            std::remove(path.c_str());
        }
    }
    closedir(dir);
    return code;
}

void Key(SDL_Event* event, Uint32 type, int code) {
    std::memset(event, 0, sizeof *event);
    event->type = type;
    event->key.timestamp = SDL_GetTicks();
    event->key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event->key.keysym.scancode = static_cast<SDL_Scancode>(code);
}

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void WriteFrame(SDL_Window* window) {
    using GetIntegerv = void (*)(unsigned, int*);
    using BindFramebuffer = void (*)(unsigned, unsigned);
    using PixelStorei = void (*)(unsigned, int);
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    constexpr unsigned kReadFramebuffer = 0x8CA8, kReadFramebufferBinding = 0x8CAA,
                       kPackAlignment = 0x0D05, kRgb = 0x1907, kUnsignedByte = 0x1401;
    auto get = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
    auto bind = reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    auto store = reinterpret_cast<PixelStorei>(SDL_GL_GetProcAddress("glPixelStorei"));
    auto read = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    if (!get || !bind || !store || !read) return;
    int width = 0, height = 0, bound = 0, alignment = 4;
    SDL_GL_GetDrawableSize(window, &width, &height);
    if (width <= 0 || height <= 0) return;
    get(kReadFramebufferBinding, &bound);
    get(kPackAlignment, &alignment);
    bind(kReadFramebuffer, 0);
    store(kPackAlignment, 1);
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    read(0, 0, width, height, kRgb, kUnsignedByte, pixels.data());
    store(kPackAlignment, alignment);
    bind(kReadFramebuffer, unsigned(bound));
    const std::string path = std::string(Folder()) + "/frame.ppm";
    if (std::FILE* file = std::fopen((path + ".part").c_str(), "wb")) {
        std::fprintf(file, "P6\n%d %d\n255\n", width, height);
        // Rows bottom-up in GL, top-down in the file.
        for (int y = height - 1; y >= 0; --y)
            std::fwrite(&pixels[size_t(y) * width * 3], 1, size_t(width) * 3, file);
        std::fclose(file);
        std::rename((path + ".part").c_str(), path.c_str());
    }
}

}  // namespace

extern "C" int SDL_PollEvent(SDL_Event* event) {
    static const auto real = Next<int (*)(SDL_Event*)>("SDL_PollEvent");
    if (const int result = real(event); result || !event) return result;
    const Uint32 now = SDL_GetTicks();
    for (auto it = releases.begin(); it != releases.end(); ++it)
        if (SDL_TICKS_PASSED(now, it->due)) {
            Key(event, SDL_KEYUP, it->code);
            releases.erase(it);
            return 1;
        }
    if (const int code = TakeKey()) {
        Key(event, SDL_KEYDOWN, code);
        releases.push_back({static_cast<SDL_Scancode>(code), now + 100});
        return 1;
    }
    return 0;
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    static const auto real = Next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    if (readFrame) {
        readFrame = false;
        WriteFrame(window);
    }
    real(window);
}
