#!/usr/bin/env bash
# Sets up what is missing, builds and runs every test:
#   0. the C++ files against .clang-format, the files the READMEs name;
#   1. the whole tree under AddressSanitizer + UndefinedBehaviorSanitizer, the benchmarks
#      too (built, not run), then each file that the build compiled inside a batch of
#      others compiled alone; all tests (ctest);
#   2. the tests of the code that runs beside the GUI thread under ThreadSanitizer;
#   3. the fuzz targets (XML parser, HTML clean-up, reply reader) for a short bounded time.
# Usage: scripts/test.sh            (everything)
#        QUOR_FUZZ_SECONDS=0 scripts/test.sh   (skip the fuzz run)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/setup.sh
# Let ccache reuse objects between clones of the tree in other folders.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

JOBS="$(nproc)"
# Each phase's wall time, printed as it ends and summed up at the close.
phase_start=$SECONDS phase_name="set-up" phase_times=""
phase() {
  local took=$((SECONDS - phase_start))
  phase_times+="$(printf '%-28s %3dm%02ds' "$phase_name" $((took / 60)) $((took % 60)))"$'\n'
  echo "== took $((took / 60))m$((took % 60))s: $phase_name"
  phase_name="$1" phase_start=$SECONDS
}

# 0. Every C++ file of ours follows .clang-format (before anything is built).
phase "clang-format"
echo "== clang-format"
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror; then
  echo "the files above do not follow .clang-format: run clang-format -i on them"
  exit 1
fi
# Every file a folder README names exists (a moved file leaves no stale name behind).
echo "== README names"
python3 scripts/readme-names.py
# No file includes a library's header round the wrapper that checks its switches.
echo "== wrapped headers"
python3 scripts/wrapped-headers.py
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1

# 1. All tests, sanitized. The benchmarks are built with the rest, so that a
# warning or a broken call in one fails here; running them stays a person's job.
phase "sanitized build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON \
      -DQUOR_BENCHMARKS=ON -DQUOR_WERROR=ON >/dev/null
cmake --build build/asan -j "$JOBS"

# The build compiles files in batches, where a file also sees what the files
# before it included and declared; a build without batches (a developer's, a
# packager's) compiles each alone. Every file that was never first in its
# batch is parsed alone here.
phase "each file alone"
python3 scripts/compile-alone.py build/asan "$JOBS"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0"

# 2. ThreadSanitizer: the tests whose code runs on several threads.
# Warnings are errors in the sanitized build above; at -O1 the optimiser's
# guesses (-Wmaybe-uninitialized and kin) would make them depend on its mood.
phase "ThreadSanitizer build"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOR_TSAN=ON \
      -DQUOR_BENCHMARKS=OFF >/dev/null
TSAN_RUNS=(
  "test_bus_threads|*"
  "test_main|Routing.*"
  "test_communicator_threads|*"
  "test_main_plugins|FetchQueueTest.*:ImageCacheTest.*:FetchedPictures.*"
  "test_quor_tray|TrayTest.MessagesFromWorkerThreads*"
  "test_main_frame_threads|FrameWithoutLogin.*:FramePictures.*:FrameParts.AHundred*"
  "test_main_lists|ListTest.ALateReply*"
  "test_main_lists|ListTest.TwoLists*"
  "test_main_lists|ListTest.AHundred*"
  "test_main_lists|ListTest.Closing*"
  "test_main_frame_waits|WaitEndTest.EveryWaitForTheServer*"
  "test_spellcheck_module|DebianDictionaries.AnswersTheSameFromManyThreads:SpellcheckTest.WithoutDictionaries*"
  # Beside the GUI thread: the audit log's read and the grid's sort of its
  # entries, the folder tree's read at login with the Tree module's copy and
  # layout of a large tree, and the pages' relay (its gate, its serving
  # thread, the owner lookups).
  "test_main_admin_dialogs|LogViewTest.ARefusal*:LogViewTest.AReadKeepsEveryEntry*"
  "test_grid|SourceViewTest.*"
  "test_main_tree|LargeTreeTest.*"
  "test_tree_module|TreeModule.ABranchMadeAsItOpens*:TreeModule.CommandsReachNodesInBranchesNotMadeYet"
  "test_webbridge|RelayTest.*:RelayPeer.TheOwnerOfTheClientsSocket*"
)
targets=()
for run in "${TSAN_RUNS[@]}"; do targets+=("${run%%|*}"); done
cmake --build build/tsan -j "$JOBS" --target "${targets[@]}"
phase "ThreadSanitizer runs"
for run in "${TSAN_RUNS[@]}"; do
  echo "== ThreadSanitizer: ${run%%|*} ${run#*|}"
  QUOR_BIN_DIR="$ROOT/build/tsan/bin" QUOR_SOURCE_DIR="$ROOT" \
  TSAN_OPTIONS="halt_on_error=1 suppressions=$ROOT/tests/tsan.supp" build/tsan/tests/bin/"${run%%|*}" --gtest_filter="${run#*|}" --gtest_brief=1
done

# 3. A short fuzz run of each target: the XML parser, the HTML clean-up and
# the reply reader (head lines, status, unpacking and the reply's XML).
FUZZ_SECONDS="${QUOR_FUZZ_SECONDS:-20}"
phase "fuzz builds and runs"
if [ "$FUZZ_SECONDS" != 0 ]; then
  mkdir -p build
  fuzz_targets=(xml htmlclean reply)
  # Built first, then as many run at once as there are cores: a fuzzer uses
  # one core, so each still gets a whole core for its time.
  echo "== building the fuzz targets"
  QUOR_JOBS="$JOBS" QUOR_FUZZ_BUILD="$ROOT/build/fuzz" QUOR_FUZZ_BUILD_ONLY=1 \
    bash fuzz/run.sh "${fuzz_targets[@]}" >build/fuzz-build.log 2>&1 || { tail -40 build/fuzz-build.log; exit 1; }
  fuzz_one() {
    QUOR_FUZZ_BUILD="$ROOT/build/fuzz" QUOR_FUZZ_NO_BUILD=1 \
      bash fuzz/run.sh "$1" "$FUZZ_SECONDS" >"build/fuzz-$1.log" 2>&1
  }
  running=() names=()
  for target in "${fuzz_targets[@]}"; do
    echo "== fuzzing $target for ${FUZZ_SECONDS}s"
    fuzz_one "$target" &
    running+=($!) names+=("$target")
    if [ "${#running[@]}" -ge "$JOBS" ] || [ "$target" = "${fuzz_targets[-1]}" ]; then
      for i in "${!running[@]}"; do
        if ! wait "${running[$i]}"; then
          tail -60 "build/fuzz-${names[$i]}.log"
          echo "fuzzing ${names[$i]} found a fault (log: build/fuzz-${names[$i]}.log)"
          exit 1
        fi
        grep -E "^stat::number_of_executed_units|Done [0-9]+ runs" "build/fuzz-${names[$i]}.log" || true
      done
      running=() names=()
    fi
  done
fi

# Last, so its summary closes the output. Many tests wait on the fake server,
# the event loop or a virtual X screen rather than compute, so three times as
# many run as there are cores (two of them on X screens).
phase "unit and integration tests"
echo "== unit and integration tests"
status=0
(cd build/asan && bash "$ROOT/scripts/ctest-flaky.sh" "$((JOBS * 3))") || status=$?
phase ""
echo "== time per phase (total $((SECONDS / 60))m$((SECONDS % 60))s)"
printf '%s' "$phase_times"
exit "$status"
