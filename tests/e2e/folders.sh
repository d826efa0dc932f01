#!/usr/bin/env bash
# The real binary keeps its files in the XDG folders: a fresh home gets no ~/Library; a home of an
# earlier version gets its files moved once, byte for byte, with a line for each, and the emptied
# old folders removed; a move that cannot be made leaves the old file in use and says so.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24

# Starts cuebrow, waits until it has launched, and ends it with SIGTERM; its output is in $work/log.
run_once() {
  start_app
  wait_for "cuebrow did not finish launching" log_has 'environment_snapshot'
  local status=0
  stop_app || status=$?
  [[ $status -eq 0 ]] || fail "SIGTERM ended cuebrow with status $status"
}

# A fresh home.
export HOME="$work/fresh"
mkdir -p "$HOME"
run_once
[[ -s "$(config_folder)/config.json" ]] || fail "no config.json in $(config_folder)"
[[ -s "$(data_folder)/analytics.json" ]] || fail "no analytics.json in $(data_folder)"
[[ ! -e "$HOME/Library" ]] || fail "a fresh home got a Library folder"
! grep -q '^Moved ' "$work/log" || fail "a fresh home reported a move"

# A home of an earlier version.
export HOME="$work/earlier"
old=$(legacy_folder)
mkdir -p "$old" "$HOME/.config/Cuebrow"
echo '{"hasCompletedOnboarding": true, "fontSize": 31}' >"$old/config.json"
printf '# The old script\r\nwith caf\xc3\xa9 and no final newline' >"$old/clipboard-content.md"
printf '[]' >"$old/analytics.json"
printf '[General]\napp.cuebrow.telemetry.endpoint=http://127.0.0.1:9/\n' >"$HOME/.config/Cuebrow/Cuebrow.conf"
cp "$old/clipboard-content.md" "$work/script-before"
cp "$HOME/.config/Cuebrow/Cuebrow.conf" "$work/conf-before"
run_once
for name in config.json clipboard-content.md analytics.json; do
  grep -qF "Moved $old/$name to " "$work/log" || fail "no line for the move of $name"
done
grep -qF "Moved $HOME/.config/Cuebrow/Cuebrow.conf to $(config_folder)/cuebrow.conf" "$work/log" \
  || fail "no line for the move of Cuebrow.conf"
cmp "$work/script-before" "$(data_folder)/clipboard-content.md" || fail "the script changed in the move"
cmp "$work/conf-before" "$(config_folder)/cuebrow.conf" || fail "cuebrow.conf changed in the move"
grep -q '"fontSize": 31' "$(config_folder)/config.json" || fail "the moved settings were not used"
[[ ! -e "$HOME/Library" ]] || fail "the emptied Library folder stayed"
[[ ! -e "$HOME/.config/Cuebrow" ]] || fail "the emptied ~/.config/Cuebrow stayed"

# A second start moves nothing.
run_once
! grep -q '^Moved \|^Could not move ' "$work/log" || fail "the second start moved again"
cmp "$work/script-before" "$(data_folder)/clipboard-content.md" || fail "the script changed"

# A target that cannot be made: the old file stays, in use, and the line says so.
export HOME="$work/blocked"
old=$(legacy_folder)
mkdir -p "$old" "$HOME/.local/share"
echo '{"hasCompletedOnboarding": true}' >"$old/config.json"
printf 'The script that stays' >"$old/clipboard-content.md"
echo "in the way" >"$(data_folder)"
run_once
grep -qF "Could not move $old/clipboard-content.md to $(data_folder)/clipboard-content.md: " "$work/log" \
  || fail "the failed move was not told"
grep -qF "Cuebrow goes on using $old/clipboard-content.md" "$work/log" || fail "the line does not say which file is in use"
[[ $(cat "$old/clipboard-content.md") == 'The script that stays' ]] || fail "the old script changed"
grep -qF "Kept $old: it still holds clipboard-content.md" "$work/log" || fail "the kept folder was not told"
echo "folders: ok"
