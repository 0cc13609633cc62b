#!/usr/bin/env bash
# Measures how loud the sample title tune plays through the MIDI synthesiser and as WAV: runs
# zr3 (the ./run.sh build) twice on the sample data with SDL's file audio driver and no video,
# once in each music mode, and prints the RMS of seconds 8 to 13 (the title tune) with sox.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v sox >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sox
fi
"$root/run.sh" --help >/dev/null  # builds zr3 and the sample data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/zr3"

# Music mode 1 is WAV, 2 MIDI.
render() {
  printf 'SOFTWARE\\DOVMAR\\ZR3_WIN\tBGM\tdword\t0%s000000\n' "$1" >"$work/config/zr3/config.txt"
  XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$work/$2.raw" timeout 14 "$root/build/zr3" --data "$root/build/data" \
    --save-dir "$work/save" >/dev/null 2>&1 || true
}
rms() {
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/$1.raw" -n trim 8 5 stat 2>&1 |
    awk '/RMS +amplitude/ {print $3}'
}

render 1 wav
render 2 midi
wav=$(rms wav)
midi=$(rms midi)
echo "title tune RMS: WAV $wav, MIDI $midi"
awk -v w="$wav" -v m="$midi" 'BEGIN {printf "MIDI is %.1f dB against WAV\n", 20 * log(m / w) / log(10)}'
