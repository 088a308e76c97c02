// What another client of an X server sees of the game: its shown top-level windows, and whether
// the pointer is free (the client can take it) or held by the game. Apart from the tests, so
// that the X library's names stay out of them.
#pragma once

#include <string>
#include <vector>

class XServerView {
public:
    struct Shown {
        int x = 0, y = 0, width = 0, height = 0;
    };

    explicit XServerView(std::string display) : m_Name(std::move(display)) {}
    ~XServerView();
    XServerView(const XServerView&) = delete;
    XServerView& operator=(const XServerView&) = delete;

    bool Open();
    // The mapped children of the root window, placed on the screen.
    std::vector<Shown> ShownWindows() const;
    // Takes the pointer and gives it back at once; false when another client holds it.
    bool PointerFree() const;

private:
    std::string m_Name;
    void* m_Display = nullptr;
};
