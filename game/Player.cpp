/*
 * Ties a controller, a viewport and a soldier to one player number and runs that player's frame
 * step. Update reads the controls before it sends the state, so the jump and duck bits that go up
 * reflect input read in the same frame. Session, network game and render device are looked up at
 * each use and may be absent. In a network game both steps act only for the record that the local
 * player's number maps to.
 */
#include "game/Player.h"

#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/GameSessionNetwork.h"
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
    // Stays valid because the record owns this viewport and can be neither copied nor moved.
    Player& m_Record;
};

void CoverDisplay(Viewport& viewport) {
    RenderDevice* device = RenderDevice::Existing();
    // Without a render device the size comes from a default display mode, so a record can be made
    // before the device exists.
    const gfx::DisplayMode mode = device ? device->GetCurrentMode() : gfx::DisplayMode{};
    viewport.Set(0, 0, static_cast<int>(mode.width), static_cast<int>(mode.height), 0.0f, 1.0f);
}

}  // namespace

// The viewport receives a record still under construction, which is fine as long as its
// constructor only stores the reference.
Player::Player(const GameActionSource* controller, int32_t number)
    : m_Controller(controller), m_Number(number), m_Viewport(std::make_unique<RecordViewport>(*this)) {
    CoverDisplay(*m_Viewport);
    // The counter's rate is read afresh: the timer outlives any one counter source.
    StateTimer().Init();
    StateTimer().SetPeriod(kStatePeriod);
    StateTimer().Start();
}

Player::~Player() {
    // Done in the body, while the viewport still exists; members are destroyed afterwards and the
    // session would be left with a dangling pointer.
    if (GameSession* session = GameSession::GetCurrent()) session->RemoveCamera(m_Viewport.get());
}

void Player::SetEntity(AIPlayer* entity) {
    GameSession* session = GameSession::GetCurrent();
    if (entity) {
        CoverDisplay(*m_Viewport);
        m_Entity.Set(entity);
        // The owner must be set before AddCamera, which files the viewport under the soldier's
        // name.
        m_Viewport->SetOwner(entity);
        m_Viewport->SetActive(true);
        if (session) session->AddCamera(m_Viewport.get());
        return;
    }
    // Undoes the steps above, with the viewport leaving the map while it still has its owner.
    if (session) session->RemoveCamera(m_Viewport.get());
    m_Entity.Set(nullptr);
    m_Viewport->SetOwner(nullptr);
    m_Viewport->SetActive(false);
}

Player* Player::FindByViewport(Viewport* viewport) {
    // The cast gives null for a null pointer as well as for a viewport of another type.
    auto* own = dynamic_cast<RecordViewport*>(viewport);
    return own ? &own->m_Record : nullptr;
}

bool Player::IsLocal() const {
    const MultiplayerGame* game = MultiplayerGame::GetRunning();
    // Without a network game every record counts as local, and the lack of a soldier is what keeps
    // the others idle.
    if (!game) return true;
    // This machine's own player is on its own record, whatever number the host gave it.
    const int32_t local = game->GetLocalPlayerNumber();
    // Numbers start at 1, so a smaller one belongs to no record and is refused before it is
    // mapped.
    return local >= 1 && PlayerRecordOf(local, local) == m_Number;
}

void Player::Update() {
    ReadControls();
    SendState();
}

PerfTimer& Player::StateTimer() {
    static PerfTimer timer(kStatePeriod);
    return timer;
}

bool Player::BuildState(const AIPlayer& entity, int32_t number, PlayerStateRecord& out) {
    // One byte is enough for the numbers 1 to 32.
    out.number = static_cast<uint8_t>(number);
    const Vec3 at = entity.GetPosition();
    out.position[0] = at.x;
    out.position[1] = at.y;
    out.position[2] = at.z;
    out.velocity[0] = PlayerStateRecord::Pack(entity.m_Vel.x);
    out.velocity[1] = PlayerStateRecord::Pack(entity.m_Vel.y);
    out.velocity[2] = PlayerStateRecord::Pack(entity.m_Vel.z);
    out.heading = PlayerStateRecord::Pack(entity.GetAngles().y);
    out.viewPitch = PlayerStateRecord::Pack(entity.m_ViewPitch);
    out.flags = uint8_t((entity.m_ControlInput.jump ? PlayerStateRecord::kJumpBit : 0) |
                        (entity.m_ControlInput.duck ? PlayerStateRecord::kDuckBit : 0));
    // The record is filled in either way; false tells the caller not to send it. Only the position
    // is checked for infinities and NaN.
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
}

bool Player::SendState() {
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    const int32_t local = client ? client->GetLocalPlayerNumber() : 0;
    if (!client || local < 1 || PlayerRecordOf(local, local) != m_Number || !client->GetNetInterface()) return false;
    auto* entity = dynamic_cast<AIPlayer*>(GetLocalPlayerEntity());
    if (!entity) return false;
    PlayerStateRecord state;
    if (!BuildState(*entity, local, state)) return false;
    // One timer for every record: at most one state goes up a period, and none from the dead.
    if (!StateTimer().HasElapsed() || entity->GetMode() == AIMODE_DEAD) return false;
    uint8_t bytes[PlayerStateRecord::kSize];
    state.Encode(bytes);
    client->GetNetInterface()->SendRawToAll(RAW_PLAYER_INPUT, PlayerStateRecord::kSize, bytes);
    return true;
}

void Player::ReadControls() {
    AIPlayer* entity = GetEntity();
    // On each early return here the soldier's control input is left as it was, not cleared.
    if (!entity || !m_Controller || !IsLocal()) return;
    const bool multiplayer = MultiplayerGame::GetRunning() != nullptr;
    // In single play the controls are read even while a screen is visible.
    if (multiplayer && UIManager::Instance().IsVisible()) return;
    ControlInputContext context;
    // With no current profile the context keeps its default mouse settings.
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
