#!/usr/bin/env bash
# fuzz/run-xml.sh [seconds]: the same as fuzz/run.sh xml [seconds].
exec bash "$(dirname "${BASH_SOURCE[0]}")/run.sh" xml "$@"
