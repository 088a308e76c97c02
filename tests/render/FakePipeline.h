// A frame pipeline for tests: it keeps the scenes handed to it and writes what it is asked into a
// list of lines ("<name> activate", "<name> render 3" for a frame of three scenes, ...).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "render/pipelines/RenPipeline.h"

class RenderScene;

class FakePipeline : public RenPipeline {
public:
    FakePipeline(std::string name, std::vector<std::string>& log, bool supported = true)
        : m_Name(std::move(name)), m_Log(log), m_Supported(supported) {}
    ~FakePipeline() override { m_Log.push_back(m_Name + " deleted"); }

    void AddScene(RenderScene* scene) override { scenes.push_back(scene); }
    void Render() override {
        m_Log.push_back(m_Name + " render " + std::to_string(scenes.size()));
        if (onRender) onRender();
        drawn = scenes;
        scenes.clear();
    }
    void Activate() override { m_Log.push_back(m_Name + " activate"); }
    void Deactivate() override { m_Log.push_back(m_Name + " deactivate"); }
    void AcquireTargets() override { m_Log.push_back(m_Name + " targets"); }
    bool IsSupported() override { return m_Supported; }
    std::string GetName() const override { return m_Name; }

    std::vector<RenderScene*> scenes;  // added since the last Render
    std::vector<RenderScene*> drawn;   // those of the last Render, in the order given
    std::function<void()> onRender;

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
    bool m_Supported;
};
