// The menus' drawing: a quad's corners half a unit up and left of its rectangle, texture
// coordinates from texels, colours packed within their bytes, one draw per queued quad, and a
// frame drawn in the order backdrop, quads, first-font texts, second-font texts, pointer last.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/RecordingObjects.h"
#include "render/screen/RenFont.h"
#include "render/screen/TextElement.h"
#include "render/textures/TextureHandle.h"
#include "tests/support/MovieEncoder.h"
#include "tests/ui/UIFixture.h"
#include "ui/UIQuad.h"
#include "ui/UIScreen.h"
#include "ui/UIWidgetText.h"

namespace {

class UIDrawingTest : public UIFixture {
protected:
    // The texture bound for each draw of the log since the last take, by the name the test gave
    // it ("?" for one it did not name).
    std::vector<std::string> TakeDrawnTextures(const std::map<std::string, std::string>& names) {
        std::vector<std::string> drawn;
        std::string bound = "none";
        for (const std::string& entry : Entries()) {
            if (entry.rfind("SetTexture 0 ", 0) == 0) {
                const std::string serial = entry.substr(13, entry.find(' ', 13) - 13);
                const auto found = names.find(serial);
                bound = found != names.end() ? found->second : "?";
            } else if (entry.rfind("Draw", 0) == 0) {
                drawn.push_back(bound);
            }
        }
        system->Log().Clear();
        return drawn;
    }
    static std::string SerialOf(const UIQuad& quad) { return gfx::rec::NameOf(quad.GetTexture()->GetDeviceTexture()); }
};

}  // namespace

TEST_F(UIDrawingTest, CornersStandHalfAUnitUpAndLeftOfTheRectangle) {
    UIQuad quad;
    FloatRect bounds;
    quad.GetBounds(bounds);
    EXPECT_FLOAT_EQ(bounds.left, -0.5f);
    quad.SetRect(0.0f, 0.0f, 1024.0f, 768.0f, 0.25f);
    const float expected[4][2] = {{-0.5f, -0.5f}, {1023.5f, -0.5f}, {1023.5f, 767.5f}, {-0.5f, 767.5f}};
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_FLOAT_EQ(quad.corners[corner].x, expected[corner][0]);
        EXPECT_FLOAT_EQ(quad.corners[corner].y, expected[corner][1]);
        EXPECT_FLOAT_EQ(quad.corners[corner].z, 0.25f);
    }
    quad.GetBounds(bounds);
    EXPECT_EQ(bounds, (FloatRect{-0.5f, -0.5f, 767.5f, 1023.5f}));
}

TEST_F(UIDrawingTest, TextureCoordinatesComeFromTexelsOfTheBoundPicture) {
    Picture("square.dds", 512, 512);
    UIQuad quad(Path("square.dds"));
    ASSERT_EQ(quad.TextureWidth(), 512u);
    quad.SetTexCoordsFromPixels(256, 0, 32, 32);
    EXPECT_FLOAT_EQ(quad.u[0], 0.5f);
    EXPECT_FLOAT_EQ(quad.u[3], 0.5f);
    EXPECT_FLOAT_EQ(quad.u[1], 0.5625f);
    EXPECT_FLOAT_EQ(quad.u[2], 0.5625f);
    EXPECT_FLOAT_EQ(quad.v[0], 0.0f);
    EXPECT_FLOAT_EQ(quad.v[1], 0.0f);
    EXPECT_FLOAT_EQ(quad.v[2], 0.0625f);
    quad.SetCornerTexCoordFromPixels(2, 128, 384);
    EXPECT_FLOAT_EQ(quad.u[2], 0.25f);
    EXPECT_FLOAT_EQ(quad.v[2], 0.75f);
    // A name that is no file shows the missing picture; a picture of no size (none loaded, or
    // no texture) leaves the coordinates as they were, not infinite.
    UIQuad missing(Path("nowhere.dds"));
    EXPECT_EQ(missing.GetTexture()->GetName(), TextureHandle(Path("missing_texture.dds"), 0).GetName());
    UIQuad empty;
    empty.SetTexCoords(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f);
    empty.SetTexCoordsFromPixels(1, 1, 14, 14);
    empty.SetCornerTexCoordFromPixels(0, 5, 5);
    EXPECT_FLOAT_EQ(empty.u[0], 0.1f);
    EXPECT_FLOAT_EQ(empty.v[3], 0.8f);
    Write("broken.dds", "not a picture");
    UIQuad broken(Path("broken.dds"));
    broken.SetTexCoordsFromPixels(1, 1, 14, 14);
    EXPECT_FLOAT_EQ(broken.u[1], 0.0f);
}

TEST_F(UIDrawingTest, ColoursArePackedWithEachChannelKeptInItsByte) {
    struct Case {
        float r, g, b, a;
        uint32_t packed;
    } cases[] = {
        {1.0f, 0.5f, 0.0f, 1.0f, 0xFFFF7F00},
        {0.31f, 0.39f, 0.43f, 0.35f, 0x594F636D},
        {1.5f, 2.0f, 1.0f, 1.2f, 0xFFFFFFFF},  // an overshoot stays in its byte
        {-0.5f, 0.0f, 0.0f, 0.0f, 0x00000000},
        // Not a number and minus zero are 0; just under a step truncates to the step below.
        {std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.999f, std::numeric_limits<float>::infinity(), 0xFF0000FE},
        {0.5f, 1e-8f, 254.5f / 255.0f, -std::numeric_limits<float>::infinity(), 0x007F00FE},
    };
    for (const Case& c : cases) {
        UIQuad quad;
        quad.SetColour(c.r, c.g, c.b, c.a);
        UIVertex vertices[4];
        quad.WriteVertices(vertices);
        EXPECT_EQ(vertices[3].colour, c.packed) << c.r << " " << c.g;
    }
    UIQuad quad;
    quad.SetCornerColour(1, 0.0f, 0.0f, 1.0f, 1.0f);
    quad.SetCornerTexCoord(1, 0.25f, 0.75f);
    UIVertex vertices[4];
    quad.WriteVertices(vertices);
    EXPECT_EQ(vertices[1].colour, 0xFF0000FFu);
    EXPECT_EQ(vertices[0].colour, 0x00000000u);
    EXPECT_FLOAT_EQ(vertices[1].u, 0.25f);
    EXPECT_FLOAT_EQ(vertices[1].v, 0.75f);

    // Every corner its own colour, position and coordinates: none is written into another's.
    UIQuad corners;
    const uint32_t expected[4] = {0x10203040u, 0x50607080u, 0x90A0B0C0u, 0xD0E0F0FFu};
    for (int corner = 0; corner < 4; ++corner) {
        const uint32_t c = expected[corner];
        const auto channel = [c](int shift) { return float((c >> shift) & 0xFF) / 255.0f + 0.001f; };
        corners.SetCornerColour(corner, channel(16), channel(8), channel(0), channel(24));
        corners.SetCornerPosition(corner, float(corner), float(corner * 10), 0.5f);
        corners.SetCornerTexCoord(corner, float(corner) / 8.0f, 1.0f - float(corner) / 8.0f);
    }
    corners.WriteVertices(vertices);
    for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(corner);
        EXPECT_EQ(vertices[corner].colour, expected[corner]);
        EXPECT_FLOAT_EQ(vertices[corner].x, float(corner) - 0.5f);  // half a texel up and left
        EXPECT_FLOAT_EQ(vertices[corner].y, float(corner * 10) - 0.5f);
        EXPECT_FLOAT_EQ(vertices[corner].z, 0.5f);
        EXPECT_FLOAT_EQ(vertices[corner].u, float(corner) / 8.0f);
        EXPECT_FLOAT_EQ(vertices[corner].v, 1.0f - float(corner) / 8.0f);
    }
}

TEST_F(UIDrawingTest, EachQueuedQuadIsADrawOfItsOwnAndAQuadQueuedTwiceDrawsTwice) {
    UIQuad quad(GetUIAtlasPath());
    quad.SetRect(10.0f, 10.0f, 20.0f, 20.0f, 0.0f);
    UIQuad untextured;
    TakeDraws();
    UI().QueueQuad(&quad);
    UI().QueueQuad(&untextured);  // no texture handle: not drawn
    UI().QueueQuad(&quad);
    UI().Render();
    const std::vector<std::string> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 2u);
    // One quad: 4 vertices, 2 triangles from index 0.
    EXPECT_EQ(draws[0].rfind("DrawIndexedPrimitive 4 0 0 4 0 2", 0), 0u) << draws[0];
    EXPECT_TRUE(UI().GetQueuedQuads().empty());
    // The quads' state: the interface's vertex format and its buffer.
    UI().QueueQuad(&quad);
    UI().Render();
    bool fvf = false;
    for (const std::string& entry : Entries()) fvf = fvf || entry.rfind("SetFVF 0x00000142", 0) == 0;
    EXPECT_TRUE(fvf);
}

// More quads than one lock of the buffer takes, pictures changing among them and quads with no
// texture between: every drawn quad is still a draw of its own, in order, of its own picture,
// from its own four vertices of the run it was written in.
TEST_F(UIDrawingTest, QuadsBeyondOneLockOfTheBufferEachDrawFromTheirOwnVertices) {
    Picture("red.dds", 16, 16);
    constexpr size_t kRun = UIManager::kQuadsPerLock;
    std::vector<std::unique_ptr<UIQuad>> quads;
    std::vector<const UIQuad*> drawn;
    std::vector<std::string> pictures;
    for (size_t i = 0; i < 2 * kRun + 22; ++i) {
        const bool untextured = i % 7 == 3, red = (i / 5) % 2 == 1;
        quads.push_back(untextured ? std::make_unique<UIQuad>()
                                   : std::make_unique<UIQuad>(red ? Path("red.dds") : GetUIAtlasPath()));
        quads.back()->SetRect(float(i), float(2 * i), float(i + 10), float(2 * i + 10), 0.0f);
        if (untextured) continue;
        drawn.push_back(quads.back().get());
        pictures.push_back(red ? "red" : "atlas");
    }
    ASSERT_GT(drawn.size(), 2 * kRun);
    const std::map<std::string, std::string> names = {{SerialOf(*drawn[0]), "atlas"},
                                                      {SerialOf(*quads[5]), "red"}};
    TakeDraws();
    for (const auto& quad : quads) UI().QueueQuad(quad.get());
    UI().DrawQueuedQuads();
    const std::vector<std::string> entries = Entries();
    EXPECT_EQ(TakeDrawnTextures(names), pictures);
    std::vector<std::string> draws;
    for (const std::string& entry : entries)
        if (entry.rfind("Draw", 0) == 0) draws.push_back(entry);
    ASSERT_EQ(draws.size(), drawn.size());
    for (size_t k = 0; k < draws.size(); ++k)
        EXPECT_EQ(draws[k], "DrawIndexedPrimitive 4 " + std::to_string(4 * (k % kRun)) + " 0 4 0 2") << k;
    // The buffer holds the last run as written.
    const auto* buffer = static_cast<const gfx::rec::RecBuffer<gfx::VertexBuffer>*>(UI().GetVertexBuffer()->GetBuffer());
    const auto* vertices = reinterpret_cast<const UIVertex*>(buffer->Bytes());
    for (size_t k = drawn.size() / kRun * kRun; k < drawn.size(); ++k) {
        UIVertex expected[4];
        drawn[k]->WriteVertices(expected);
        for (int corner = 0; corner < 4; ++corner) {
            const UIVertex& written = vertices[4 * (k % kRun) + size_t(corner)];
            EXPECT_FLOAT_EQ(written.x, expected[corner].x) << k << " " << corner;
            EXPECT_FLOAT_EQ(written.y, expected[corner].y) << k << " " << corner;
        }
    }
}

TEST_F(UIDrawingTest, AFrameDrawsTheBackdropThenQuadsThenEachFontsTextsThenThePointer) {
    ASSERT_TRUE(testmovie::Write(m_Root.Path() + "/UI/uibackground.avi", testmovie::Kind::kRawAvi, 64, 32, {0x405060}));
    Picture("red.dds", 16, 16);
    // A screen with the backdrop, a picture, a text in each font (queued second font first).
    class FramedScreen : public UIScreen {
    public:
        FramedScreen() : UIScreen(40) { showVideo = true; }
        void Enter() override {
            UIScreen::Enter();
            auto second = std::make_unique<UIWidgetStaticText>(1001, L"second", 0x51);
            AddWidget(std::move(second));
            auto picture = std::make_unique<UIWidgetTexturedQuad>(1002);
            picture->GetQuad().SetTextureByName(UserInterfaceFolderPath() + "red.dds");
            picture->GetQuad().SetRect(0.0f, 0.0f, 64.0f, 64.0f, 0.0f);
            AddWidget(std::move(picture));
            auto first = std::make_unique<UIWidgetStaticText>(1003, L"first", 0x51);
            first->firstFont = true;
            AddWidget(std::move(first));
        }
    };
    UI().AddScreen(std::make_unique<FramedScreen>());
    UI().mode = UIManager::kModeFrontEnd;
    UI().ShowScreen(40);
    for (int i = 0; i < 5 && UI().GetState() != UIManager::kStateActive; ++i) Frame(1.0f);
    ASSERT_EQ(UI().GetState(), UIManager::kStateActive);
    ASSERT_NE(UI().GetBackdrop(), nullptr);
    UIScreen* screen = UI().GetScreen();
    const auto* picture = static_cast<UIWidgetTexturedQuad*>(screen->FindWidget(1002));
    system->Log().Clear();
    UI().Render();
    // The movie's texture is the frame it published for this draw.
    const std::map<std::string, std::string> names = {
        {SerialOf(UI().GetBackdrop()->GetQuad()), "backdrop"},
        {SerialOf(picture->GetQuad()), "picture"},
        {gfx::rec::NameOf(UI().GetFont(UIManager::kFirstFont)->GetTexture()->GetDeviceTexture()), "first font"},
        {gfx::rec::NameOf(UI().GetFont(UIManager::kSecondFont)->GetTexture()->GetDeviceTexture()), "second font"},
        {SerialOf(UI().GetCursor()->GetQuad()), "atlas"},
    };
    // The second font's draw holds the version line too.
    EXPECT_EQ(TakeDrawnTextures(names),
              (std::vector<std::string>{"backdrop", "picture", "first font", "second font", "atlas"}));
}
