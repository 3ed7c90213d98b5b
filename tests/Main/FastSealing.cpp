// Linked into the test programs that seal saved passwords: at the production
// round count each value costs a fifth of a second (more under the
// sanitizers), and these programs seal hundreds. Values still name their
// rounds, so everything that opens them is tested as it runs for users; the
// production count has its own test in the sealing tests.
#include "Main/model/connections/ConnectionSecrets.h"

namespace {
const bool kFastSealingForTests = (ConnectionSecrets::SetSealRoundsForTests(1000), true);
}  // namespace
