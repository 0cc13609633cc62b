#!/usr/bin/env bash
# Fails when a source file breaks the layer order, naming the file and the include:
# - an include of a header from a layer above its own. Layers, bottom to top: platform < state <
#   engine (with engine/ui) < sound < cutscene < rules < field < battle < effects < app; every
#   sub-folder takes the rank of its top folder. Quoted includes are resolved as the compiler
#   does: against the including file's folder first ("../x.h", "sub/y.h"), then the root.
# - a backend header (platform/sdl/, platform/headless/, platform/posix/, platform/backend_impl.h)
#   included from outside app/ and platform/;
# - a tools/ header included from product code;
# - a library or POSIX header that only the platform layer wraps, included outside platform/;
# - a source file in a folder the check does not know, so that a new folder cannot slip by.
# tools/, tests/, bench/, fuzz/, docs/ and scripts/ may include anything.
# Usage: check-layers.sh [ROOT] (default: the repository).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Headers of the operating system and of the libraries the platform layer wraps.
platform_only='^(SDL2?/|SDL[._]|X11/|ft2build\.h|freetype/|fluidsynth|libav(format|codec|util)/|iconv\.h|zlib\.h|unistd\.h|fcntl\.h|dirent\.h|pthread\.h|dlfcn\.h|pwd\.h|grp\.h|signal\.h|poll\.h|termios\.h|spawn\.h|semaphore\.h|sched\.h|libgen\.h|glob\.h|fnmatch\.h|sys/)'

sources=$(mktemp)
trap 'rm -f "$sources"' EXIT
# The build folders and hidden folders hold no source of the project.
find . \( -path './build*' -o -path './.*' \) -prune -o -type f \
  \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.inl' -o -name '*.c' \
  -o -name '*.cc' -o -name '*.cpp' \) -print | sed 's|^\./||' | LC_ALL=C sort >"$sources"

# grep finding no include in one batch of files is no failure.
{ grep -vE '^(tools|tests|bench|fuzz|docs|scripts)/' "$sources" | tr '\n' '\0' |
  xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include' -- || true; } |
  awk -v platform_only="$platform_only" '
    function top(path,   i) {
      i = index(path, "/")
      return i ? substr(path, 1, i - 1) : ""
    }
    function rank(folder) { return (folder in ranks) ? ranks[folder] : -1 }
    # Folds "." and ".." away; an empty result means the path leaves the root.
    function normalize(path,   n, parts, kept, k, i, joined) {
      n = split(path, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") {
          if (k == 0) return ""
          k--
          continue
        }
        kept[++k] = parts[i]
      }
      joined = ""
      for (i = 1; i <= k; i++) joined = joined (i > 1 ? "/" : "") kept[i]
      return joined
    }
    function report(message) {
      print "layers: " message > "/dev/stderr"
      failed = 1
    }
    BEGIN {
      n = split("platform state engine sound cutscene rules field battle effects app", order, " ")
      for (i = 1; i <= n; i++) ranks[order[i]] = i - 1
      n = split("tools tests bench fuzz docs scripts", free, " ")
      for (i = 1; i <= n; i++) exempt[free[i]] = 1
    }
    FILENAME == ARGV[1] {
      known[$0] = 1
      folder = top($0)
      if (!(folder in ranks) && !(folder in exempt))
        report($0 " is in a folder the layer check does not know; give the folder a layer")
      next
    }
    {
      # file:line:text
      i = index($0, ":")
      file = substr($0, 1, i - 1)
      rest = substr($0, i + 1)
      i = index(rest, ":")
      where = " (line " substr(rest, 1, i - 1) ")"
      text = substr(rest, i + 1)
      own = top(file)
      if (!(own in ranks)) next
      if (match(text, /<[^>]+>/)) {
        inc = substr(text, RSTART + 1, RLENGTH - 2)
        if (own != "platform" && inc ~ platform_only)
          report(file " includes <" inc ">, which only platform/ may use" where)
        next
      }
      if (!match(text, /"[^"]+"/)) next
      inc = substr(text, RSTART + 1, RLENGTH - 2)
      dir = file
      sub(/\/[^\/]*$/, "", dir)
      target = normalize(dir "/" inc)
      if (!(target in known) && inc !~ /^\.\.?\//) target = normalize(inc)
      shown = (target == inc) ? inc : inc " (" target ")"
      if (!(target in known) && inc ~ platform_only && own != "platform") {
        report(file " includes \"" inc "\", which only platform/ may use" where)
      } else if (rank(top(target)) > rank(own)) {
        report(file " includes " shown " from a layer above its own" where)
      } else if (target ~ /^platform\/(sdl|headless|posix)\// || target == "platform/backend_impl.h") {
        if (own != "platform" && own != "app")
          report(file " includes " shown ", a backend header that only app/ and platform/ may use" where)
      } else if (top(target) == "tools") {
        report(file " includes " shown "; product code never uses tools/" where)
      }
    }
    END { exit failed }
  ' "$sources" -
