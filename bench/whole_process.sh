#!/usr/bin/env bash
# Whole-process figures of kickback, over hyperfine so that each comes with its statistics, and
# each against its limit measured in the same run: the two commands of a comparison are timed in
# alternating rounds (ours, the limit, ours, ...) and the ratio is the median of the rounds'.
#
#   bench/whole_process.sh            after `cmake --build --preset release`
#
# Settings (environment): KB_BUILD (build folder, default build/release), KB_ROUNDS (rounds per
# comparison, 5), KB_RUNS (runs per command and round, 10), KB_DATA (folder for the bot's save
# files, default a fresh folder under /tmp; put it on a tmpfs to leave the disk's fsync out),
# KB_WINDOW_SECONDS (length of the windowed run whose memory is measured, 600).
#
# Needs hyperfine, a C++ compiler and SDL's development files (all Debian packages), and Xvfb
# when no display is open.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KB_BUILD:-$root/build/release}
rounds=${KB_ROUNDS:-5}
runs=${KB_RUNS:-10}
window_seconds=${KB_WINDOW_SECONDS:-600}
game=$build/kickback

for tool in hyperfine c++ pkg-config /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "whole_process: $tool is missing" >&2; exit 1; }
done
[ -x "$game" ] || { echo "whole_process: build kickback first ($game)" >&2; exit 1; }

work=$(mktemp -d /tmp/kb-whole-XXXXXX)
data=${KB_DATA:-$work/data}
mkdir -p "$data"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Sound goes to SDL's dummy device in both programs: the machine's sound server is not ours.
export SDL_AUDIODRIVER=dummy

empty=$work/empty_sdl
# shellcheck disable=SC2046 # pkg-config's flags are several words
c++ -O2 -std=c++20 -o "$empty" "$root/bench/empty_sdl/empty_sdl.cpp" $(pkg-config --cflags --libs sdl2)

if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$work/display")"
fi

# compare NAME GOAL OURS LIMIT: rounds of hyperfine over both commands; prints each round's means
# with their standard deviations, then the median ratio against the goal.
compare() {
    local name=$1 goal=$2 ours=$3 limit=$4 ratios=()
    echo "$name (goal: at most ${goal}x)"
    for r in $(seq "$rounds"); do
        hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv "$work/round.csv" \
            "$ours" "$limit" >/dev/null
        local line
        line=$(awk -F, 'NR == 2 { a = $2; sa = $3 } NR == 3 { b = $2; sb = $3 }
            END { printf "%.2f %.2f %.2f %.2f %.3f", a * 1000, sa * 1000, b * 1000, sb * 1000, a / b }' \
            "$work/round.csv")
        read -r a sa b sb ratio <<<"$line"
        printf "  round %d: ours %s ± %s ms, limit %s ± %s ms, ratio %s\n" "$r" "$a" "$sa" "$b" "$sb" "$ratio"
        ratios+=("$ratio")
    done
    printf '%s\n' "${ratios[@]}" | sort -g |
        awk -v goal="$goal" '{ v[NR] = $1 } END {
            m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "  ratio %.2fx (median of %d rounds, range %.2f-%.2f), goal %sx: %s\n",
                m, NR, v[1], v[NR], goal, (m <= goal) ? "met" : "missed" }'
}

echo "== start to the first frame =="
if [ -n "${DISPLAY:-}" ]; then
    compare "in a window: kickback --frames 1 against an SDL window drawing one frame" 2 \
        "$game --frames 1 --data-dir $data/start" "$empty"
fi
compare "headless: kickback --headless --frames 1 against a software surface drawing one frame" 2 \
    "$game --headless --frames 1 --data-dir $data/start" "$empty --headless"

echo "== game seconds per second of wall time, whole bot runs (goal: at least 3000x) =="
bot=(--headless --autoplay 1000 --seconds 600 --seed 1 --data-dir "$data/bot")
hyperfine -N --style none --warmup 1 --runs "$runs" --prepare "rm -rf $data/bot" \
    --export-csv "$work/bot.csv" "$game ${bot[*]}" >/dev/null
awk -F, 'NR == 2 { printf "  600 s of play in %.3f ± %.3f s: %.0fx (%.0fx at the slowest run), goal 3000x: %s\n",
    $2, $3, 600 / $2, 600 / $8, (600 / $2 >= 3000) ? "met" : "missed" }' "$work/bot.csv"

echo "== peak resident memory =="
peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }
rm -rf "$data/bot"
ours=$(peak "$game" "${bot[@]}")
limit=$(peak "$empty" --headless)
clip_bytes=$("$build/kickback_bench" --benchmark_filter=AssetClipBytes 2>/dev/null |
    sed -n 's/.*clip_bytes=\([0-9.]*\)\([kMG]\?\).*/\1 \2/p' |
    awk '{ k = ($2 == "k") ? 1e3 : ($2 == "M") ? 1e6 : ($2 == "G") ? 1e9 : 1; printf "%d", $1 * k }')
font_bytes=0
for f in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf; do
    [ -f "$f" ] && font_bytes=$((font_bytes + $(stat -c %s "$f")))
done
assets_kb=$(((clip_bytes + font_bytes) / 1024))
echo "  headless, 600 s of bot play: kickback ${ours} kB; empty SDL program ${limit} kB + assets ${assets_kb} kB (clips $((clip_bytes / 1024)) kB, fonts $((font_bytes / 1024)) kB) = $((limit + assets_kb)) kB; ratio $(awk -v a="$ours" -v b="$((limit + assets_kb))" 'BEGIN { printf "%.2f", a / b }')x"
if [ -n "${DISPLAY:-}" ]; then
    rm -rf "$data/win"
    ours=$(peak "$game" --autoplay 1000 --seconds "$window_seconds" --seed 1 --data-dir "$data/win")
    limit=$(peak "$empty")
    echo "  in a window, ${window_seconds} s of bot play: kickback ${ours} kB; empty SDL program ${limit} kB + assets ${assets_kb} kB = $((limit + assets_kb)) kB; ratio $(awk -v a="$ours" -v b="$((limit + assets_kb))" 'BEGIN { printf "%.2f", a / b }')x"
fi
