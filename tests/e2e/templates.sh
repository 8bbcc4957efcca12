#!/bin/bash
# Templates with real input: two header texts typed into row 1, the row frozen, the sheet
# registered as template 2 and chosen for start-up through the Sheet menu and the template
# dialog (keyboard only). A restart without a file shows the frozen row with its texts, and so
# does File > New; both are saved as CSV to be read back. The dialog is shot in every mode.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"

start_xvfb
CSV="$E2E_TMP/first.csv"
printf '' >"$CSV"
start_app "$APP" "$CSV"

type_cell() {  # column row text
  click_at "$MAIN_WINDOW" "$(cell_x "$1")" "$(cell_y "$2")"
  keys Return
  type_text "$3"
  keys Return
}

type_cell 1 1 "Item"
type_cell 2 1 "Qty"
keys alt+f s
printf 'Item,Qty\r\n' >"$E2E_TMP/expected.csv"
wait_same_bytes "$E2E_TMP/expected.csv" "$CSV"

# シート > 1行目を固定化, shot with the menu open.
keys alt+s
screenshot "$SHOTS/freeze_item.png"
keys 1
wait_program_windows -eq 1
# Without a window manager the keyboard focus comes back with a click.
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 3)"

# Register as slot 2: the list has the focus on entry 0, unselected; Down selects entry 1, then 2.
# シート > テンプレート登録, shot with the menu open.
keys alt+s
screenshot "$SHOTS/register_item.png"
keys r
dialog="$(wait_dialog 'テンプレート \[登録\]')"
keys Down Down
screenshot "$SHOTS/dialog_register.png"
keys Return
# The name is asked in a box of the dialog's name.
wait_focus "$(other_window_named 'テンプレート \[登録\]' "$dialog")"
type_text "Invoice"
keys Return
wait_window_gone 'テンプレート \['
for _ in $(seq 100); do ls "$XDG_DATA_HOME"/*/stemp002 >/dev/null 2>&1 && break; sleep 0.1; done
ls "$XDG_DATA_HOME"/*/stemp002 >/dev/null 2>&1 || fail "no template file"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 3)"

# Start with slot 2.
keys alt+s u  # シート > テンプレート起動設定
dialog="$(wait_dialog 'テンプレート \[選択したテンプレートで起動する\]')"
keys Down Down
screenshot "$SHOTS/dialog_startup.png"
keys Return
wait_focus "$(other_window_named 'テンプレート \[' "$dialog")"
keys Return  # the message
wait_window_gone 'テンプレート \['
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 3)"
ls "$XDG_DATA_HOME"/*/stemp_Op >/dev/null 2>&1 || fail "no start-up setting"

keys alt+f x
wait_app_exit

# A restart without a file: the template's frozen row and texts.
start_app "$APP"
screenshot "$SHOTS/restart.png"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 2)"

# The dialog in the load and delete modes, left with Esc.
for mode in "o load 読込" "k delete 削除"; do
  set -- $mode
  keys alt+s "$1"
  wait_dialog "テンプレート \\[$3\\]" >/dev/null
  screenshot "$SHOTS/dialog_mode_$2.png"
  keys Escape
  wait_window_gone 'テンプレート \['
  click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 2)"
done

# saved_as PATH: saved under that name, the sheet's focus back with a click.
saved_as() {
  save_as "$1"
  wait_caption "$(basename "$1")"
  wait_file_has "$1" . "nothing saved as $1"
  click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 2)"
}

saved_as "$E2E_TMP/restart.csv"
cp "$E2E_TMP/restart.csv" "$E2E_TMP/restart_copy.csv"
# A change saved to that file, so that New asks nothing, and must not come back with New.
type_cell 3 4 "zzz"
keys alt+f s
wait_file_has "$E2E_TMP/restart.csv" zzz "the change was not saved"
keys alt+f n   # File > New: no question after the save, the template again
wait_caption 無題
screenshot "$SHOTS/new.png"
saved_as "$E2E_TMP/new.csv"
keys alt+f x
wait_app_exit

for name in restart_copy new; do
  printf 'Item,Qty\r\n' | cmp - "$E2E_TMP/$name.csv" || { od -c "$E2E_TMP/$name.csv" | head; fail "$name.csv differs"; }
done
echo "templates: ok"
