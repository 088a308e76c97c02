#include "ai/AIAction.h"

void AIAction::Run(Abstract*) {
    ++m_Runs;
}
