/*
 * Registers the builders of the two helper classes for level text.
 */
#include "tests/ai/actions/action_support.h"

#include "core/Builder.h"

namespace action_test {

PQ_REGISTER_BUILDER(LogAction);
PQ_REGISTER_BUILDER(Fixture);

}  // namespace action_test
