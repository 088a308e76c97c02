// Level text for the script-action tests: objects written as a level writes them and built as a
// load builds them, named objects made and found, and the draws of the game's generator counted.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "core/TextObjectReader.h"

namespace action_text {

// Builds the text's objects as a level load does.
inline void Load(const std::string& text) {
    LoadedObjectList().clear();
    ASSERT_TRUE(LoadScriptText("actions", text));
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
}
inline std::string Object(const std::string& className, const std::string& name,
                          const std::string& properties = "") {
    return "class_" + className + ":\n{\n\t__GUID: { \"" + name + "\" }\n" + properties + "}\n";
}
inline std::string Property(const std::string& name, const std::string& value) {
    return "\t" + name + ": { \"" + value + "\" }\n";
}
template <class T>
T* Named(const std::string& name) {
    return dynamic_cast<T*>(ObjectRegistry::Instance().FindByName(name));
}
template <class T>
T* Make(const std::string& name) {
    auto* object = new T;
    object->SetName(name);
    return object;
}

// Counts the draws of the game's generator between two asks.
class DrawCounter {
public:
    DrawCounter() : m_LastIndex(GlobalRandomR250().GetIndex()) {}
    // Draws since the last ask (or since construction).
    int operator()() {
        const int index = GlobalRandomR250().GetIndex();
        const int draws = (index - m_LastIndex + RandomR250Generator::kSize) % RandomR250Generator::kSize;
        m_LastIndex = index;
        return draws;
    }

private:
    int m_LastIndex;
};

}  // namespace action_text
