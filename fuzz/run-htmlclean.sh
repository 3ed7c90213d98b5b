#!/usr/bin/env bash
# fuzz/run-htmlclean.sh [seconds]: the same as fuzz/run.sh htmlclean [seconds].
exec bash "$(dirname "${BASH_SOURCE[0]}")/run.sh" htmlclean "$@"
