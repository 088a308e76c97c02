#include "game/Player.h"

#include "Multiplayer/MultiplayerGame.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/PlayerProfile.h"
#include "player/AIPlayer.h"
#include "render/device/RenderDevice.h"
#include "render/scene/Viewport.h"
#include "ui/UIManager.h"

namespace {

// A record's viewport knows its record, so that the session, which keeps the viewports of the
// level's players, can give them back to their records.
class RecordViewport : public Viewport {
public:
    explicit RecordViewport(Player& record) : m_Record(record) {}
    Player& m_Record;
};

void CoverDisplay(Viewport& viewport) {
    RenderDevice* device = RenderDevice::Existing();
    const gfx::DisplayMode mode = device ? device->GetCurrentMode() : gfx::DisplayMode{};
    viewport.Set(0, 0, static_cast<int>(mode.width), static_cast<int>(mode.height), 0.0f, 1.0f);
}

}  // namespace

Player::Player(const GameActionSource* controller, int32_t number)
    : m_Controller(controller), m_Number(number), m_Viewport(std::make_unique<RecordViewport>(*this)) {
    CoverDisplay(*m_Viewport);
}

Player::~Player() {
    if (GameSession* session = GameSession::GetCurrent()) session->RemoveCamera(m_Viewport.get());
}

void Player::SetEntity(AIPlayer* entity) {
    GameSession* session = GameSession::GetCurrent();
    if (entity) {
        CoverDisplay(*m_Viewport);
        m_Entity.Set(entity);
        m_Viewport->SetOwner(entity);
        m_Viewport->SetActive(true);
        if (session) session->AddCamera(m_Viewport.get());
        return;
    }
    if (session) session->RemoveCamera(m_Viewport.get());
    m_Entity.Set(nullptr);
    m_Viewport->SetOwner(nullptr);
    m_Viewport->SetActive(false);
}

Player* Player::FindByViewport(Viewport* viewport) {
    auto* own = dynamic_cast<RecordViewport*>(viewport);
    return own ? &own->m_Record : nullptr;
}

bool Player::IsLocal() const {
    const MultiplayerGame* game = MultiplayerGame::GetRunning();
    return !game || game->GetLocalPlayerNumber() == m_Number;
}

void Player::Update() {
    AIPlayer* entity = GetEntity();
    if (!entity || !m_Controller || !IsLocal()) return;
    const bool multiplayer = MultiplayerGame::GetRunning() != nullptr;
    if (multiplayer && UIManager::Instance().IsVisible()) return;
    ControlInputContext context;
    if (const PlayerProfile* profile = GameSession::GetHost().GetCurrentProfile()) {
        context.hasProfile = true;
        context.mouseSensitivity = float(profile->GetMouseSensitivity());
        context.invertMouse = profile->GetInvertMouse();
    }
    context.torchEnabled = AIPlayer::ms_bTorchEnabled;
    context.multiplayer = multiplayer;
    GameSession* session = GameSession::GetCurrent();
    context.clock = session ? &session->GetClock() : nullptr;
    entity->m_ControlInput.ReadFromController(*m_Controller, context);
}
