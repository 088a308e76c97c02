#include "editor/CommandHistory.h"

CommandHistory& CommandHistory::Instance() {
    static CommandHistory* history = new CommandHistory;
    return *history;
}

CommandHistory::CommandHistory() {
    Reset();
}

void CommandHistory::Add(Command* command) {
    if (!command || command->IsTransient()) return;
    // A command executed again from its own entry (or added twice) must not be owned twice.
    if (!m_Entries.empty() && m_Entries[m_Cursor].get() == command) return;
    DiscardRedo();
    m_Entries.emplace_back(command);
    m_Cursor = m_Entries.size() - 1;
}

void CommandHistory::Undo() {
    if (m_Cursor == 0) return;
    if (StatusAt(m_Cursor) == CHAIN_CHAINEND) {
        UndoChain();
        return;
    }
    m_Entries[m_Cursor]->Undo();
    --m_Cursor;
}

void CommandHistory::UndoChain() {
    m_Entries[m_Cursor]->Undo();  // the end delimiter
    --m_Cursor;
    // Never past the first entry, even when no start delimiter precedes the end.
    while (m_Cursor != 0) {
        const eChainStatus status = StatusAt(m_Cursor);
        if (status == CHAIN_CHAINSTART) break;
        if (status == CHAIN_CHAINEND) {
            UndoChain();  // a nested chain goes with this one
            continue;
        }
        m_Entries[m_Cursor]->Undo();
        --m_Cursor;
    }
    if (m_Cursor == 0) return;
    m_Entries[m_Cursor]->Undo();  // the start delimiter: the cursor rests before the chain
    --m_Cursor;
}

void CommandHistory::Redo() {
    if (!CanRedo()) return;
    if (StatusAt(m_Cursor + 1) == CHAIN_CHAINSTART) {
        RedoChain();
        return;
    }
    ++m_Cursor;
    m_Entries[m_Cursor]->Redo();
}

void CommandHistory::RedoChain() {
    ++m_Cursor;
    m_Entries[m_Cursor]->Redo();  // the start delimiter
    // Never past the last entry, even when no end delimiter follows.
    while (m_Cursor + 1 < m_Entries.size()) {
        const eChainStatus status = StatusAt(m_Cursor + 1);
        if (status == CHAIN_CHAINSTART) {
            RedoChain();
            continue;
        }
        ++m_Cursor;
        m_Entries[m_Cursor]->Redo();
        if (status == CHAIN_CHAINEND) return;
    }
}

void CommandHistory::BeginChain() {
    (new CmdEmpty(CHAIN_CHAINSTART))->Execute();
}

void CommandHistory::EndChain() {
    (new CmdEmpty(CHAIN_CHAINEND))->Execute();
}

void CommandHistory::Reset() {
    DeleteAll();
    m_Entries.emplace_back(new CmdEmpty(CHAIN_UNCHAINED));
    m_Cursor = 0;
}

void CommandHistory::DeleteAll() {
    // In list order: a command's destructor may look at the objects of those before it.
    for (auto& entry : m_Entries) entry.reset();
    m_Entries.clear();
    m_Cursor = 0;
}

void CommandHistory::DiscardRedo() {
    while (m_Entries.size() > m_Cursor + 1) m_Entries.pop_back();
}
