#!/bin/bash
# Kills the program with SIGKILL at random moments while cells are typed through its window,
# starts it again and accepts the recovery question; the recovered sheet, saved with Ctrl+S,
# must be the sheet as it was at most 2 seconds before the kill, cell for cell, or later.
#
# Each round clears A2:A40 (Delete) and types values "<RR-NNN>" down column A from A2, each
# letter written into the cell as it is typed. Possible sheets: the one saved the round
# before (nothing of this round recorded yet), the cleared one, or the first n values with
# maybe a part of the next one. The number of values that must be there follows from when
# each was sent and when the kill came.
# Rounds: KILL_ROUNDS (20); RANDOM_SEED repeats a run.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"
ROUNDS="${KILL_ROUNDS:-20}"
SEED="${RANDOM_SEED:-$$}"
RANDOM=$SEED
echo "recovery_kill: seed $SEED (RANDOM_SEED=$SEED repeats it), $ROUNDS rounds"

start_xvfb
CSV="$E2E_TMP/work.csv"
printf 'head\r\n' >"$CSV"
SENT="$E2E_TMP/sent.log"

now() { date +%s.%N; }

# Types the round's values down from A2, noting when each was sent whole.
type_values() {
  local round="$1" n
  for n in $(seq 1 40); do
    xdotool type --delay 25 "$(printf '<%02d-%03d>' "$round" "$n")"
    xdotool key Return
    echo "$n $(now)" >>"$SENT"
  done
}

# The recovered sheet against what this round sent; $1 the file saved the round before.
check_round() {
  local before="$1" round="$2" kill_time="$3" cleared_time="$4"
  local must=-1 n t
  # The values sent 2 s or more before the kill must be there.
  if awk -v k="$kill_time" -v c="$cleared_time" 'BEGIN { exit !(c <= k - 2.0) }'; then must=0; fi
  while read -r n t; do
    awk -v k="$kill_time" -v t="$t" 'BEGIN { exit !(t <= k - 2.0) }' && must=$n
  done <"$SENT"
  local got
  if cmp -s "$CSV" "$before"; then
    got=-1
  else
    # head, then <RR-001> ... <RR-n> and at most a beginning of <RR-n+1>.
    got=$(tr -d '\r' <"$CSV" | awk -v r="$(printf '%02d' "$round")" '
      NR == 1 { if ($0 != "head") bad = 1; next }
      { want = sprintf("<%s-%03d>", r, NR - 1)
        if ($0 == want && !partial) { n = NR - 1; next }
        if ($0 != "" && index(want, $0) == 1 && !partial) { partial = 1; next }
        bad = 1 }
      END { print bad ? "bad" : n + 0 }')
  fi
  if [ "$got" == "bad" ]; then
    od -c "$CSV" | head -20 >&2
    fail "round $round: the recovered sheet is no sheet the window showed"
  fi
  [ "$got" -ge "$must" ] ||
    fail "round $round: recovered $got values, but $must were typed 2 s before the kill"
}

start_app "$APP" "$CSV"
saved="$E2E_TMP/saved.csv"
for round in $(seq 1 "$ROUNDS"); do
  cp "$CSV" "$saved"
  : >"$SENT"
  # Clear A2:A40 by dragging over it and pressing Delete, then type from A2.
  xdotool mousemove --window "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 2)" mousedown 1
  xdotool mousemove --window "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 40)" mouseup 1
  xdotool key Delete
  cleared=$(now)
  xdotool key Return
  type_values "$round" &
  typing=$!
  # 2.1 to 2.8 s: a record must exist by then. A kill sooner may find none yet, which the
  # 2 s allowance permits but this run does not tell apart from a record never written.
  wait_ms=$((2100 + RANDOM % 700))
  sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
  killed=$(now)
  kill_app
  kill "$typing" 2>/dev/null || true
  wait "$typing" 2>/dev/null || true

  start_app "$APP"
  question="$(wait_window_name '^TavloEditor$')"
  click_at "$question" 10 10
  xdotool key Return  # Yes, the default
  caption_is "*$CSV" || fail "round $round: not restored ($(window_name "$MAIN_WINDOW"))"
  stamp="$(stat -c %y "$CSV")"
  click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
  xdotool key ctrl+s
  for _ in $(seq 100); do
    [ "$(stat -c %y "$CSV")" != "$stamp" ] && break
    sleep 0.05
  done
  check_round "$saved" "$round" "$killed" "$cleared"
  echo "round $round: $(($(wc -l <"$CSV") - 1)) values recovered"
done
keys alt+f x
wait_app_exit
# Nothing left over: no record, and none kept as declined.
[ -z "$(ls -A "$XDG_DATA_HOME"/*/recovery 2>/dev/null)" ] || fail "a record stayed"
echo "recovery_kill: ok"
