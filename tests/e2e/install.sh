#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR lays out a desktop application: the binary, the
# companion plugin, a desktop entry and AppStream data that validate, the icon in every size. The
# installed binary finds its resources there, starts from the entry's Exec line with the window
# class the entry names, and `--autostart on|off` adds and removes only its autostart entry.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

build=$(cd "$(dirname "$CUEBROW_BIN")/.." && pwd)
root="$work/root"
id=app.cuebrow.Cuebrow
sizes=(16 22 24 32 48 64 128 256 512)

# 1. The layout, exactly: nothing missing, nothing else, nothing outside the prefix (the voice's
# recogniser and microphone, and the sending of analytics, are modules the binary loads from
# ../lib/cuebrow/modules).
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/log" 2>&1 || fail "cmake --install"
expected=(
  usr/bin/cuebrow
  usr/lib/cuebrow/modules/libcuebrow-network.so
  usr/lib/cuebrow/modules/libcuebrow-voice.so
  usr/share/cuebrow/ObsidianPlugin/main.js
  usr/share/cuebrow/ObsidianPlugin/manifest.json
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
  usr/share/doc/cuebrow/copyright
  usr/share/doc/cuebrow/changelog.gz
  usr/share/man/man1/cuebrow.1.gz
)
for size in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) \
  || fail "the installed files differ from the layout (left: expected, right: installed)"
[[ -x "$root/usr/bin/cuebrow" ]] || fail "bin/cuebrow is not executable"
for size in "${sizes[@]}"; do
  drawn=$(identify -format '%m %wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
  [[ "$drawn" == "PNG ${size}x${size}" ]] || fail "the ${size}px icon is $drawn"
done
cmp -s "$CUEBROW_SOURCE_DIR/resources/ObsidianPlugin/main.js" "$root/usr/share/cuebrow/ObsidianPlugin/main.js" \
  || fail "the installed plugin differs from the shipped one"

# 2. The desktop entry validates without a word (no error, warning or hint), and so does the
# AppStream data, whose addresses are the build's settings.
validate_entry() {
  local report
  report=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate $1: $report"
  [[ -z "$report" ]] || fail "desktop-file-validate $1 printed: $report"
}
entry="$root/usr/share/applications/$id.desktop"
validate_entry "$entry"
key() { sed -n "s/^$2=//p" "$1"; }
[[ "$(key "$entry" Exec)" == cuebrow && "$(key "$entry" Icon)" == "$id" ]] || fail "Exec or Icon"
[[ "$(key "$entry" X-GNOME-SingleWindow)" == true ]] || fail "X-GNOME-SingleWindow"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/log" 2>&1 || fail "appstreamcli validate"
setting() { sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt"; }
grep -qF "<image>$(setting CUEBROW_SCREENSHOT_URL)</image>" "$metainfo" || fail "the screenshot URL"
grep -qF "<update_contact>$(setting CUEBROW_CONTACT)</update_contact>" "$metainfo" || fail "the contact"
grep -qF '<project_license>MIT</project_license>' "$metainfo" || fail "project_license"
! grep -q '@[A-Z_]*@' "$metainfo" "$root/usr/share/doc/cuebrow/copyright" || fail "a setting left unfilled"

# The manual page is the program's own --help: every option it lists is in the page.
page=$(zcat "$root/usr/share/man/man1/cuebrow.1.gz")
options=$("$root/usr/bin/cuebrow" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+$')
[[ -n $options ]] || fail "--help lists no option"
for option in $options; do
  grep -qF -- "${option//-/\\-}" <<<"$page" || fail "the manual page lacks $option"
done
grep -q '^\.SH FILES' <<<"$page" && grep -q 'XDG_CONFIG_HOME/cuebrow/config.json' <<<"$page" \
  || fail "the manual page lacks its files"
grep -q '^\.SH KEYS' <<<"$page" || fail "the manual page lacks its keys"

# 3. The installed binary reports its own version, which the metadata's newest release names, and
# finds the companion plugin beside it rather than in the build tree.
"$root/usr/bin/cuebrow" --version >"$work/version" || fail "--version"
version=$(sed -n 's/^cuebrow \([0-9.]*\) .*/\1/p' "$work/version")
[[ -n "$version" ]] || fail "--version printed: $(cat "$work/version")"
release=$(grep -o '<release version="[^"]*"' "$root/usr/share/metainfo/$id.metainfo.xml" | head -1 | cut -d'"' -f2)
[[ "$release" == "$version" ]] || fail "the newest release in the metadata is $release, the app is $version"
grep -qx "resources: $root/usr/share/cuebrow" "$work/version" || fail "resources: $(cat "$work/version")"

# 4. Started as the menu would (the entry's Exec line, with the prefix on PATH), it shows the
# prompter with the window class the entry names and its icon.
start_private_xvfb 1512x982x24
export HOME="$work/home-run"
past_welcome
read -r -a command <<<"$(key "$entry" Exec)"
PATH="$root/usr/bin:$PATH" "${command[@]}" --screenshot "$work/shot.png" >"$work/log" 2>&1 &
app_pid=$!
wait_for "the installed app wrote no screenshot" test -s "$work/shot.png"
[[ "$(readlink "/proc/$app_pid/exe")" == "$root/usr/bin/cuebrow" ]] || fail "another cuebrow ran"
window=$(wait_for "no prompter window" app_window prompter)
class=$(xprop -id "$window" WM_CLASS | sed 's/.*", "\(.*\)"$/\1/')
[[ "$class" == "$(key "$entry" StartupWMClass)" ]] || fail "window class $class, entry says $(key "$entry" StartupWMClass)"
# Into a file first: the icon property is megabytes, and a reader that stops at the first match
# would end xprop with SIGPIPE, which pipefail reports as a failure.
xprop -len 100000000 -id "$window" _NET_WM_ICON >"$work/icon.txt" || fail "no icon property"
grep -q 'Icon (48 x 48)' "$work/icon.txt" || fail "the window shows no icon"
stop_app TERM || true

# 5. --autostart on writes a valid entry that starts this binary; off removes it, and the home
# folder is as it was (the user's own autostart entries included).
export HOME="$work/home-autostart"
mkdir -p "$HOME/.config/autostart" "$HOME/Documents"
echo "[Desktop Entry]" >"$HOME/.config/autostart/other.desktop"
echo "notes" >"$HOME/Documents/talk.md"
snapshot() { (cd "$HOME" && find . -printf '%y %m %p\n' && find . -type f -exec sha256sum {} +) | sort; }
snapshot >"$work/before"
autostart="$HOME/.config/autostart/$id.desktop"
"$root/usr/bin/cuebrow" --autostart on >"$work/log" 2>&1 || fail "--autostart on"
[[ -f "$autostart" ]] || fail "--autostart on wrote no entry"
validate_entry "$autostart"
[[ "$(key "$autostart" Exec)" == "$root/usr/bin/cuebrow" ]] || fail "autostart Exec: $(key "$autostart" Exec)"
PATH="$root/usr/bin:$PATH" cuebrow --autostart on >"$work/log" 2>&1 || fail "--autostart on from PATH"
[[ "$(key "$autostart" Exec)" == cuebrow ]] || fail "autostart Exec from PATH: $(key "$autostart" Exec)"
"$root/usr/bin/cuebrow" --autostart off >"$work/log" 2>&1 || fail "--autostart off"
[[ ! -e "$autostart" ]] || fail "--autostart off left the entry"
snapshot >"$work/after"
diff "$work/before" "$work/after" || fail "--autostart on and off changed the home folder"
"$root/usr/bin/cuebrow" --autostart off >"$work/log" 2>&1 || fail "--autostart off without an entry"
status=0
"$root/usr/bin/cuebrow" --autostart maybe >"$work/log" 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "--autostart maybe ended with $status"
echo "install: ok"
