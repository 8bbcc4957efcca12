#!/bin/bash
# A spreadsheet's 「Unicode テキスト」 (UTF-16 LE with its mark, TAB-separated) named on the
# command line opens with its cells in their columns, and Ctrl+S writes the very same bytes.
# An EUC-JP file is reopened as CP932 through the File menu (its bytes then read as broken
# characters, which the program reports) and back as EUC-JP.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
TSV="$E2E_TMP/export.csv"
python3 - "$TSV" <<'PY'
import sys
open(sys.argv[1], "wb").write(b"\xff\xfe" + "氏名\t部署\r\n山田\t\"営業\t一課\"\r\n".encode("utf-16-le"))
PY
cp "$TSV" "$E2E_TMP/export.orig"

start_app "$APP" "$TSV"
[[ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - $TSV" ]] || fail "caption: $(window_name "$MAIN_WINDOW")"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
keys ctrl+s
wait_same_bytes "$E2E_TMP/export.orig" "$TSV"
# B2 holds 営業<TAB>一課 when the columns are right: emptied, the second line loses it and
# keeps the field's quotes, the line alone written anew.
click_at "$MAIN_WINDOW" "$(cell_x 2)" "$(cell_y 2)"
keys Delete
keys ctrl+s
python3 - "$E2E_TMP/expected" <<'PY'
import sys
open(sys.argv[1], "wb").write(b"\xff\xfe" + "氏名\t部署\r\n山田\t\"\"\r\n".encode("utf-16-le"))
PY
wait_same_bytes "$E2E_TMP/expected" "$TSV"
keys alt+f x
wait_app_exit

EUC="$E2E_TMP/unix.csv"
printf '\xb4\xc1\xbb\xfa,\xa4\xe4\xa4\xde\xa4\xc0\r\n' >"$EUC"  # 漢字,やまだ
start_app "$APP" "$EUC"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
# As CP932 the bytes FA 2C are a broken character: the open reports it in a box of its own.
keys alt+f e
dialog="$(wait_dialog '文字コードを指定して開き直す')"
keys Up Up Up Up
keys Return
box="$(wait_window_name '^TavloEditor$')"
xdotool key --window "$box" Return || true
keys Return
wait_window_gone '^TavloEditor$'
wait_window_gone '文字コードを指定して開き直す'
# Back as EUC-JP: nothing broken, nothing to report.
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 1)"
keys alt+f e
dialog="$(wait_dialog '文字コードを指定して開き直す')"
keys Down Down Down Down
keys Return
wait_window_gone '文字コードを指定して開き直す'
wait_caption "$EUC"
click_at "$MAIN_WINDOW" "$(cell_x 2)" "$(cell_y 1)"
keys Delete
keys ctrl+s
# The row keeps its two fields.
printf '\xb4\xc1\xbb\xfa,\r\n' >"$E2E_TMP/expected"
wait_same_bytes "$E2E_TMP/expected" "$EUC"
# A report of broken bytes, had there been one, would have come before the save.
! xdotool search --onlyvisible --name '^TavloEditor$' >/dev/null 2>&1 || fail "EUC-JP read with broken bytes"
keys alt+f x
wait_app_exit
echo "utf16_euc_formats: ok"
