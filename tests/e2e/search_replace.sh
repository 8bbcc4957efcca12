#!/bin/bash
# Finds a word far down a big sheet with Ctrl+F, typing and Enter, and types behind it in the
# found cell; then replaces every occurrence with Ctrl+H and the replace-all button, and takes
# that back with one Ctrl+Z. The saved bytes show each step. E2E_SCREENSHOT_DIR, when set,
# receives pictures of the dialog in both modes.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/big.csv"
# 3000 lines "rN,x,y"; line 2500 holds the word in column B, in capitals.
awk 'BEGIN { for (i = 1; i <= 3000; i++) printf "r%d,%s,y\r\n", i, (i == 2500 ? "a NEEDLE" : "x") }' >"$CSV"
cp "$CSV" "$E2E_TMP/original.csv"
# The file after each step: the found cell typed behind, then every other x replaced.
sed 's/^r2500,a NEEDLE,y/r2500,a NEEDLE!,y/' "$E2E_TMP/original.csv" >"$E2E_TMP/typed.csv"
sed 's/^\(r[0-9]*\),x,y/\1,z,y/' "$E2E_TMP/typed.csv" >"$E2E_TMP/replaced.csv"

start_app "$APP" "$CSV"
click_at "$MAIN_WINDOW" 80 70   # the grid has the focus, on A1

keys ctrl+f
DIALOG="$(wait_window_name '^検索$')"
type_text "needle"
[ -n "${E2E_SCREENSHOT_DIR:-}" ] && screenshot "$SHOTS/search_find.png"
keys Return                      # find next: the cursor goes to B2500
keys Escape                      # closes the dialog; the grid has the focus again
xdotool search --onlyvisible --name '^検索$' >/dev/null 2>&1 && fail "the dialog is still open"
keys Return                      # into the edit line, which holds the found cell
type_text "!"
keys Return
keys alt+f s
wait_same_bytes "$E2E_TMP/typed.csv" "$CSV"
line="$(sed -n 2500p "$CSV")"
[ "$line" == $'r2500,a NEEDLE!,y\r' ] || fail "after find and typing: line 2500 is '$line'"

# Replace all: the x in column B of every line but the found one, typed in capitals.
keys ctrl+h
DIALOG="$(wait_window_name '^検索$')"
keys ctrl+a                      # the box offers the last search text, needle
type_text "X"
keys Tab
type_text "z"
[ -n "${E2E_SCREENSHOT_DIR:-}" ] && screenshot "$SHOTS/search_replace.png"
keys Tab Tab Tab space           # the replace-all button
wait_window_name '^TavloEditor$' >/dev/null   # 「2999 件置換しました」
[ -n "${E2E_SCREENSHOT_DIR:-}" ] && screenshot "$SHOTS/search_replaced_count.png"
keys Return
wait_window_gone '^TavloEditor$'
keys Escape
keys alt+f s
wait_same_bytes "$E2E_TMP/replaced.csv" "$CSV"
[ "$(grep -c ',z,y' "$CSV")" == 2999 ] || fail "replace all: $(grep -c ',z,y' "$CSV") cells"
[ "$(sed -n 2500p "$CSV")" == $'r2500,a NEEDLE!,y\r' ] || fail "replace all touched line 2500"

keys ctrl+z
keys alt+f s
# One undo gives back the sheet before the replacing.
wait_same_bytes "$E2E_TMP/typed.csv" "$CSV"

keys alt+f x
wait_app_exit
echo "search_replace: ok"
