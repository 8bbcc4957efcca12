#!/bin/bash
# A web-form export (UTF-8 with the byte-order mark) whose memo fields hold quoted CR LF line
# breaks is named on the command line. Typing below the last record and saving must give a
# file with the memos intact and the new text in the record after them, as Python's csv
# module reads it.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/問い合わせ.csv"
printf '\xef\xbb\xbfid,name,memo\r\n' >"$CSV"
printf '1,山田,"1行目\r\n2行目"\r\n' >>"$CSV"
printf '2,佐藤,"a ""quoted"" word, and a comma"\r\n' >>"$CSV"
printf '3,鈴木,"three\r\nline\r\nmemo"\r\n' >>"$CSV"

start_app "$APP" "$CSV"
[[ "$(window_name "$MAIN_WINDOW")" == "TavloEditor - $CSV" ]] || fail "caption: $(window_name "$MAIN_WINDOW")"

# Four records fill rows 1 to 4: the text goes into A5.
click_at "$MAIN_WINDOW" 80 70
keys Down Down Down Down
keys Return
type_text "end"
keys Return
keys alt+f s
wait_file_has "$CSV" '^end,' "the typed text was not saved"
keys alt+f x
wait_app_exit

python3 - "$CSV" <<'PY' || fail "the saved file does not read as expected"
import csv, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    rows = list(csv.reader(f))
expected = [
    ["id", "name", "memo"],
    ["1", "山田", "1行目\r\n2行目"],
    ["2", "佐藤", 'a "quoted" word, and a comma'],
    ["3", "鈴木", "three\r\nline\r\nmemo"],
    ["end", "", ""],
]
if rows != expected:
    print(rows, file=sys.stderr)
    sys.exit(1)
PY
echo "web_form_memos: ok"
