// Saved session states: the bytes as a state file, as they stand and as the text of a sound
// compressed file. A file that does not check out changes nothing; any text is read into the
// running session without a crash, and the reader always ends in the running phase with no
// session data left over.
#include <string>

#include "core/ObjectRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SaveGameFuzz.h"
#include "game/GameSession.h"
#include "game/QuickSaveData.h"
#include "packages/CompressedScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SaveGameWorld& world = fuzz::SaveGameWorld::Get();
    ObjectRegistry& registry = ObjectRegistry::Instance();
    const std::string state = world.saves + "/FuzzState";

    // As it stands: refused unless it is a sound compressed file.
    fuzz::WriteScratchFile("Saves/FuzzState", data, size);
    std::vector<uint8_t> text;
    const bool sound = InflateCompressedScript(data, size, text);
    GameSession* session = GameSession::GetCurrent();
    FUZZ_CHECK(session != nullptr);
    const size_t objects = session->GetObjectList().GetCount();
    const bool read = session->ReadStateFile(state);
    if (!sound) {
        FUZZ_CHECK(!read);
        FUZZ_CHECK(GameSession::GetCurrent() == session);
        FUZZ_CHECK(session->GetObjectList().GetCount() == objects);
    }
    FUZZ_CHECK(registry.GetPhase() == PHASE_RUNNING);
    FUZZ_CHECK(QuickSaveData::FindInstance() == nullptr);

    // As text: past the checks, into the reader.
    const std::string plain = fuzz::WriteScratchFile("Saves/FuzzText", data, size);
    if (CompressScriptFile(plain, state)) {
        session = GameSession::GetCurrent();
        FUZZ_CHECK(session != nullptr);
        session->ReadStateFile(state);
        FUZZ_CHECK(GameSession::GetCurrent() != nullptr);
        FUZZ_CHECK(registry.GetPhase() == PHASE_RUNNING);
        FUZZ_CHECK(QuickSaveData::FindInstance() == nullptr);
    }
    return 0;
}
