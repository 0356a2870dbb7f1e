#!/usr/bin/env bash
# Whole-process soak of the headless game: the bot plays run after run for 1 000, 10 000 and
# 100 000 seconds of game time. Wall time should grow linearly (the time per 1 000 game seconds
# stays within 10 %) and peak memory should not grow. Run by hand after a release build:
#
#   bench/long_session.sh [path/to/kickback] [seconds ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-$root/build/release/kickback}"
shift || true
lengths=("$@")
[ ${#lengths[@]} -gt 0 ] || lengths=(1000 10000 100000)
[ -x "$game" ] || { echo "long_session: no game at $game (build the release preset)"; exit 1; }
[ -x /usr/bin/time ] || { echo "long_session: needs GNU time (Debian package time)"; exit 1; }

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

printf '%12s %10s %16s %14s\n' "game s" "wall s" "wall s / 1000 s" "peak RSS MiB"
first=""
base_rss=""
status=0
for s in "${lengths[@]}"; do
    rm -rf "${data:?}"/*
    out="$(/usr/bin/time -f '%e %M' "$game" --headless --data-dir "$data" --seed 1 \
        --autoplay 1000000 --seconds "$s" 2>&1 >/dev/null | tail -n 1)"
    wall="${out% *}"
    rss_kb="${out#* }"
    per=$(awk -v w="$wall" -v s="$s" 'BEGIN { printf "%.3f", w * 1000 / s }')
    rss=$(awk -v k="$rss_kb" 'BEGIN { printf "%.1f", k / 1024 }')
    printf '%12s %10s %16s %14s\n' "$s" "$wall" "$per" "$rss"
    # The shortest run carries start-up; the linearity check compares the longer ones.
    if [ "$s" -ge 10000 ]; then
        if [ -z "$first" ]; then
            first="$per"
            base_rss="$rss_kb"
        else
            awk -v a="$first" -v b="$per" 'BEGIN { exit !(b <= a * 1.10 && b >= a * 0.90) }' || {
                echo "long_session: time per game second moved by more than 10 %"
                status=1
            }
            awk -v a="$base_rss" -v b="$rss_kb" 'BEGIN { exit !(b <= a * 1.10 + 2048) }' || {
                echo "long_session: peak memory grew"
                status=1
            }
        fi
    fi
done
exit "$status"
