// The builders of the mechanism tests' own kinds, made once for the test program.
#include "mechanism_support.h"

namespace mechanism_test {

PQ_REGISTER_BUILDER(TestProbeAction);
PQ_REGISTER_BUILDER(TestClip);
PQ_REGISTER_BUILDER(MoverRecorder);

}  // namespace mechanism_test
