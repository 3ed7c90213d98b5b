#!/usr/bin/env bash
# Sets up what is missing, builds and starts the client against the bundled
# fake content server.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/setup.sh
# Let ccache reuse objects between clones of the tree in other folders.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOR_TESTS=OFF \
      -DQUOR_BENCHMARKS=OFF >/dev/null
# An explicit CMAKE_BUILD_PARALLEL_LEVEL wins over one job per core.
cmake --build build/release -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# The demo keeps its own profile (stored connections, window layout) in the
# build folder, seeded with one connection to the fake server. The server also
# listens with TLS on the next port, with a certificate of its own that the
# demo's connection trusts: the demo's pictures name both of its addresses,
# and a picture on the other one shows only when that one is trusted too.
PORT="${QUOR_SERVER_PORT:-8580}"
TLS_PORT="${QUOR_SERVER_TLS_PORT:-$((PORT + 1))}"
DEMO="$ROOT/build/demo"
mkdir -p "$DEMO/config" "$DEMO/cert"
chmod 700 "$DEMO" "$DEMO/config" "$DEMO/cert"
bash scripts/demo-seed.sh --https "$DEMO/cert/quor-test-cert.pem" "$TLS_PORT" admin build/release/bin/QUOR.data
SERVER_PID=""
if [ -x build/release/bin/quor-testserver ]; then
  bash scripts/demo-server.sh build/release/bin "$PORT" "$TLS_PORT" "$DEMO/cert" &
  SERVER_PID=$!
  trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true' EXIT
fi
echo "Log in as admin (password admin) or editor (password editor)."
XDG_CONFIG_HOME="$DEMO/config" build/release/bin/QUOR "$@"
