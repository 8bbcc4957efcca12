#!/bin/bash
# Templates with real input: two header texts typed into row 1, the row frozen, the sheet
# registered as template 2 and chosen for start-up through the Sheet menu and the template
# dialog (keyboard only). A restart without a file shows the frozen row with its texts, and so
# does File > New; both are saved as CSV to be read back. The dialog is shot in every mode.
source "$(dirname "$0")/e2e_lib.sh"
APP="$1"
SHOTS="${E2E_SCREENSHOT_DIR:-$E2E_TMP}"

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

# The Sheet menu opens on its first item; Up wraps to the last: テンプレート起動設定 (1 up),
# 削除 (2), 登録 (3), 読込 (4), the import item (5). 1行目を固定化 is 7 up.
sheet_menu_up() {
  keys alt+s
  local i
  for ((i = 0; i < $1; i++)); do keys Up; done
}

type_cell 1 1 "Item"
type_cell 2 1 "Qty"
keys alt+f s
sleep 0.5

sheet_menu_up 7
screenshot "$SHOTS/freeze_item.png"
keys Return
sleep 0.3
# Without a window manager the keyboard focus comes back with a click.
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 3)"

# Register as slot 2: the list has the focus on entry 0, unselected; Down selects entry 1, then 2.
sheet_menu_up 3
screenshot "$SHOTS/register_item.png"
keys Return
wait_window_name 'テンプレート \[登録\]' >/dev/null
keys Down Down
screenshot "$SHOTS/dialog_register.png"
keys Return
sleep 0.5
type_text "Invoice"
keys Return
sleep 0.5
xdotool search --onlyvisible --name 'テンプレート \[' >/dev/null 2>&1 && fail "the register dialog stayed open"
[ -f "$XDG_DATA_HOME/TavloEditor/stemp002" ] || [ -n "$(ls "$XDG_DATA_HOME"/*/stemp002 2>/dev/null)" ] \
  || fail "no template file"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 3)"

# Start with slot 2.
sheet_menu_up 1
keys Return
wait_window_name 'テンプレート \[選択したテンプレートで起動する\]' >/dev/null
keys Down Down
screenshot "$SHOTS/dialog_startup.png"
keys Return
sleep 0.5
keys Return  # the message
sleep 0.3
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 3)"
ls "$XDG_DATA_HOME"/*/stemp_Op >/dev/null 2>&1 || fail "no start-up setting"

keys alt+f x
wait_app_exit

# A restart without a file: the template's frozen row and texts.
start_app "$APP"
sleep 0.5
screenshot "$SHOTS/restart.png"
click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 2)"

# The dialog in the load and delete modes, left with Esc.
for mode in "4 読込" "2 削除"; do
  set -- $mode
  sheet_menu_up "$1"
  keys Return
  wait_window_name "テンプレート \\[$2\\]" >/dev/null
  sleep 0.3
  screenshot "$SHOTS/dialog_mode_$1.png"
  keys Escape
  sleep 0.3
  xdotool search --onlyvisible --name 'テンプレート \[' >/dev/null 2>&1 && fail "Esc left the dialog open"
  click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 2)"
done

save_as() {
  keys alt+f a
  local dialog
  dialog="$(wait_window_name '(Save As|名前を付けて保存|保存)')"
  sleep 0.5
  keys ctrl+a
  type_text "$1"
  keys Return
  sleep 1
  click_at "$MAIN_WINDOW" "$(cell_x 1)" "$(cell_y 2)"
}

save_as "$E2E_TMP/restart.csv"
cp "$E2E_TMP/restart.csv" "$E2E_TMP/restart_copy.csv"
# A change saved to that file, so that New asks nothing, and must not come back with New.
type_cell 3 4 "zzz"
keys alt+f s
sleep 0.5
keys alt+f n   # File > New: no question after the save, the template again
sleep 0.5
screenshot "$SHOTS/new.png"
save_as "$E2E_TMP/new.csv"
keys alt+f x
wait_app_exit

for name in restart_copy new; do
  printf 'Item,Qty\r\n' | cmp - "$E2E_TMP/$name.csv" || { od -c "$E2E_TMP/$name.csv" | head; fail "$name.csv differs"; }
done
echo "templates: ok"
