#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own tree and runs each for
# a bounded time (FUZZ_SECONDS, default 60). Clang and its fuzzer runtime
# come from Debian and are installed here when missing; the normal build
# does not need them. Each target starts from its seeds in fuzz/seeds/. A
# crash leaves its input as crash-* in the tree's fuzz/ folder; it becomes a
# test.
set -euo pipefail
tree=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}

missing=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

CC=clang CXX=clang++ cmake -G Ninja -Wno-dev -S . -B "$tree" -DCMAKE_BUILD_TYPE=Debug -DQUBRIX_FUZZ=ON
cmake --build "$tree" -j "${JOBS:-3}" --target record_fuzz reader_fuzz
for target in record_fuzz reader_fuzz; do
  mkdir -p "$tree/fuzz/corpus-$target"
  echo "== $target for ${seconds}s"
  seeds=$(pwd)/fuzz/seeds/${target%_fuzz}
  (cd "$tree/fuzz" && ASAN_OPTIONS=detect_leaks=0 "./$target" -max_total_time="$seconds" -max_len=8192 \
      -timeout=20 "corpus-$target" "$seeds")
done
