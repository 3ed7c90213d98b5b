#!/usr/bin/env bash
# Starts the fake content server with the demo data: HTTP on PORT and TLS on
# TLS-PORT, with a fresh self-signed certificate written into CERT-DIR
# ("quor-test-cert.pem"), which the demo's connection trusts.
#   scripts/demo-server.sh BIN-DIR PORT TLS-PORT CERT-DIR
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$1" port="$2" tls="$3" certdir="$4"
exec "$bin/quor-testserver" --port "$port" --tls-port "$tls" --cert-dir "$certdir" --seed "$ROOT/testserver/seed.xml"
