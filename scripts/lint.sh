#!/usr/bin/env bash
# Static checks: clang-format, clang-tidy (the Win32 files through the cross build's compile
# database and the mingw headers) and cppcheck. Exits non-zero on any finding.
set -uo pipefail
cd "$(dirname "$0")/.."

native_files=(src/launch_sequence.cpp src/process_runner.cpp tests/*.cpp)
win32_files=(src/main.cpp src/win32_platform.cpp tests/wine/*.cpp demo/*.cpp)
all_files=(src/*.cpp src/*.h tests/*.cpp tests/*.h tests/wine/*.cpp demo/*.cpp)

for preset in native win32; do
  [ -f "build/$preset/compile_commands.json" ] || cmake --preset "$preset" >/dev/null || exit 1
done

failed=0
run() {
  local name=$1; shift
  if "$@"; then
    echo "lint: $name clean"
  else
    echo "lint: $name found something (see above)"
    failed=1
  fi
}

run clang-format clang-format --dry-run -Werror "${all_files[@]}"
tidy() {
  local database=$1; shift
  printf '%s\n' "$@" | xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p "$database"
}
run "clang-tidy (native)" tidy build/native "${native_files[@]}"
run "clang-tidy (win32)" tidy build/win32 "${win32_files[@]}"
run cppcheck cppcheck --enable=warning,style,performance,portability --inline-suppr \
  --error-exitcode=1 --std=c++17 --language=c++ --library=windows --library=googletest \
  --suppress=missingIncludeSystem --quiet -I src src tests demo
exit $failed
