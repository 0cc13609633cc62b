# The libFuzzer targets and how to build them, shared by scripts/fuzz-smoke.sh (CI's fixed run)
# and scripts/fuzz-long.sh (the long search). Sourced, not run.

targets=(decompress archive config_store input_script game_path screen_picture cp932 text script
  content_table message midi_file ima_adpcm battle_data picture_scene cutscene_text cutscene_binary
  cutscene_archive cutscene_picture rle_stream avi save_file riff map_data sprites archive_tables
  content_schemas effect_bitmap)

# fuzz_build_targets ROOT BUILD: checks for clang and its libFuzzer runtime, configures BUILD
# with clang when it is not configured yet, and builds every target; fails with a message.
fuzz_build_targets() {
  local root=$1 build=$2 tool
  for tool in clang clang++; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "fuzz: $tool not found; run scripts/deps.sh" >&2
      return 1
    fi
  done
  mkdir -p "$build/logs"
  local probe=$build/probe
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe.cpp"
  if ! clang++ -fsanitize=fuzzer "$probe.cpp" -o "$probe" >"$build/logs/probe.log" 2>&1; then
    echo "fuzz: clang's libFuzzer runtime not found; run scripts/deps.sh" >&2
    return 1
  fi
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DZR3_FUZZ=ON -DZR3_TESTS=OFF -DZR3_SANITIZE=ON >/dev/null
  fi
  if ! cmake --build "$build" --target "${targets[@]/#/zr3_fuzz_}" >"$build/logs/build.log" 2>&1; then
    tail -n 40 "$build/logs/build.log" >&2
    echo "fuzz: the fuzz build failed (${build#"$root"/}/logs/build.log)" >&2
    return 1
  fi
}

# fuzz_runs NAME: the inputs CI's fixed run gives the target: about a second of one
# processor under the sanitizers, after the replay of its seeds.
fuzz_runs() {
  case "$1" in
    decompress | cp932) echo 8000 ;;
    game_path | battle_data | cutscene_picture) echo 3000 ;;
    input_script | screen_picture | midi_file) echo 2400 ;;
    text | content_table | ima_adpcm | cutscene_binary | effect_bitmap) echo 2000 ;;
    rle_stream | avi | content_schemas) echo 1400 ;;
    config_store | cutscene_text | cutscene_archive) echo 1000 ;;
    script | message) echo 700 ;;
    archive | save_file | riff) echo 500 ;;
    sprites) echo 340 ;;
    archive_tables) echo 240 ;;
    map_data) echo 160 ;;
    picture_scene) echo 30 ;;
    *) echo 1000 ;;
  esac
}

# fuzz_check_no_tree_paths ROOT BUILD: fails, naming the target, when what a target loads into
# memory holds the path of the tree or of the build folder: the clone's place would then shift
# the target's addresses, and a fixed run would go another way at another path
# (scripts/relative-paths.sh keeps the compiler's file names relative).
fuzz_check_no_tree_paths() {
  local root=$1 build=$2 target image status=0
  image=$(mktemp)
  for target in "${targets[@]}"; do
    # The loaded sections only: the debugging information may name the tree.
    objcopy -O binary "$build/fuzz/zr3_fuzz_$target" "$image"
    if grep -q -a -F -e "$root/" -e "$build/" "$image"; then
      echo "fuzz: zr3_fuzz_$target holds the path of the tree or the build ($root/, $build/)" >&2
      status=1
    fi
  done
  rm -f "$image"
  return $status
}
