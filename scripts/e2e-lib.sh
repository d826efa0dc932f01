# Shared by the end-to-end tests in tests/e2e. It lives here rather than beside them because
# every *.sh in tests/e2e is a test of its own. Source it after `set -euo pipefail`; CTest sets
# CUEBROW_BIN and CUEBROW_SOURCE_DIR.
#
# A test waits for the event it needs (a window mapped, a file written, a log line, a pixel) with
# wait_for, never for a fixed time. To show that something does NOT happen, it first waits for a
# later event that proves the app has handled the input (a later input that does have an effect,
# a log line), then checks.
#
#   work                       a private folder, removed at exit
#   HOME                       $work/home to begin with (a test may point it elsewhere in $work);
#                              the XDG folders follow it, and XDG_RUNTIME_DIR is $work/runtime,
#                              so no test touches the real home or meets another's instance
#   app_pid, pids              the app the test runs and every other program it starts: all are
#                              ended and waited for at exit
#   fail MESSAGE               ends the test: MESSAGE, the end of $work/log and, when
#                              CUEBROW_E2E_KEEP names a folder, a picture of the screen and the
#                              whole log there
#   wait_for WHAT CMD [ARG..]  runs CMD until it succeeds and prints what that run printed; fails
#                              with WHAT after the wait limit (120 s × CUEBROW_TEST_TIMEOUT_SCALE,
#                              default 1). Take its output on a line of its own (id=$(wait_for
#                              ..)), never after `local`, so that a failure ends the test.
#   not CMD [ARG..]            succeeds when CMD fails: wait_for "..." not app_window prompter
#   start_app [ARG..]          starts $CUEBROW_BIN, output (stdout and stderr) in $work/log
#   stop_app [SIGNAL]          sends SIGNAL (default TERM) to the app, waits for it and returns
#                              its exit status
#   app_ended                  the app's process has ended by itself (stop_app then collects it)
#   log_has TEXT               $work/log holds the fixed string TEXT
#   app_window KIND [PID]      prints the id of the mapped window of KIND (prompter, settings,
#                              welcome, or popup: an open menu or pop-up list) of process PID
#                              (default app_pid); fails when none is
#   window_geometry ID         prints "x y width height" of a window on the screen
#   pixel X Y                  prints "r,g,b" of one pixel of the screen as it is shown now
#   pixel_is X Y R,G,B         that pixel has that colour now
#   selection_owned NAME       some client owns the X selection NAME (_NET_WM_CM_S0: a compositing
#                              manager runs)
#   json_value FILE KEY        prints String(value) of a top-level member of a JSON file
#   support_file NAME          where Cuebrow keeps its file NAME (config.json,
#                              clipboard-content.md, analytics.json, ...) under $HOME
#   put_support_file NAME      writes standard input to that file, making its folder
#   past_welcome [MEMBERS]     a config.json past the first-run window, so that the prompter is
#                              what starts; MEMBERS are more JSON members (', "width": 600')
#   put_long_script            a clipboard-content.md long enough to need scrolling
#   setting_is KEY VALUE       config.json's member KEY is VALUE now
#   expect_setting KEY VALUE WHAT
#                              waits until it is, else fails with what WHAT did
#   restart_with_settings MEMBERS
#                              stops the app, sets MEMBERS (a JSON object) in config.json and
#                              starts it again, until its prompter is there
#   start_window_manager [WM]  starts WM (default openbox, with its own configuration whatever a
#                              user file says) on $DISPLAY and waits until it manages the screen
#   start_xev [EVENTS..]       another client (xev, logging -event EVENTS to $work/xev.log) at
#                              400x300+100+500, focused and under the pointer, away from the
#                              prompter; sets xev_window
#   xev_presses                how many button presses xev was sent
#   shot FILE                  the prompter's area (450 x 256, centred at the top of a 1512 wide
#                              screen) as it is shown now
#   differing_pixels A B       how many pixels differ between pictures A and B
#   moved_from FILE            that area differs from FILE by more than 500 pixels (the picture
#                              of now is in $work/now.png)
#   voice_tools_missing        prints why the voice tests cannot run here (no sound server, no
#                              speech, no model); fails when they can
#   start_sound_server         a PulseAudio server of the test's own (PULSE_SERVER points at
#                              it) with a null sink "speaker", whose monitor the source "mic"
#                              offers as a microphone: what paplay --device=speaker plays, the
#                              app hears, and pure zeros while nothing plays
: "${CUEBROW_BIN:?}" "${CUEBROW_SOURCE_DIR:?}"
source "$CUEBROW_SOURCE_DIR/scripts/xvfb-lib.sh"
source "$CUEBROW_SOURCE_DIR/scripts/folders-lib.sh"

work=$(mktemp -d)
# fail() reports here even from inside a command whose output wait_for keeps.
exec {e2e_stderr}>&2
pids=()
app_pid=
e2e_wait_seconds=$(wait_limit_seconds)
export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
e2e_cleanup() {
  # Ended and waited for before the folder goes, so that nothing is still writing into it.
  local pid
  for pid in ${app_pid:-} "${pids[@]}"; do
    kill -9 "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$work" 2>/dev/null || true
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&"$e2e_stderr"
  [[ -f "$work/log" ]] && tail -40 "$work/log" >&"$e2e_stderr"
  if [[ -n "${CUEBROW_E2E_KEEP:-}" && -n "${DISPLAY:-}" ]]; then
    import -window root "$CUEBROW_E2E_KEEP/$(basename "$0" .sh)-fail.png" 2>/dev/null || true
  fi
  if [[ -n "${CUEBROW_E2E_KEEP:-}" && -f "$work/log" ]]; then
    cp "$work/log" "$CUEBROW_E2E_KEEP/$(basename "$0" .sh)-fail.log" 2>/dev/null || true
  fi
  exit 1
}

wait_for() {
  local what=$1
  shift
  local started=$SECONDS
  until "$@" >"$work/wait.out" 2>"$work/wait.err"; do
    if ((SECONDS - started >= e2e_wait_seconds)); then
      [[ -s "$work/wait.err" ]] && tail -5 "$work/wait.err" >&"$e2e_stderr"
      fail "$what (waited ${e2e_wait_seconds} s)"
    fi
    sleep 0.1
  done
  # A wait that took a good part of the limit says how close the machine came to failing it.
  if (((SECONDS - started) * 4 > e2e_wait_seconds)); then
    echo "slow wait: $((SECONDS - started)) of ${e2e_wait_seconds} s, before \"$what\"" >&"$e2e_stderr"
  fi
  cat "$work/wait.out"
}

not() { ! "$@"; }

start_app() {
  # Emptied here, not by the redirection: that one happens in the child, later than the next
  # look at the log, which would then find the previous run's lines.
  : >"$work/log"
  "$CUEBROW_BIN" "$@" >>"$work/log" 2>&1 &
  app_pid=$!
}

stop_app() {
  local status=0
  kill "-${1:-TERM}" "$app_pid" 2>/dev/null || true
  # Quiet: bash would report a killed job on standard error.
  wait "$app_pid" 2>/dev/null || status=$?
  app_pid=
  return "$status"
}

# An ended child stays a zombie until it is waited for, and kill -0 still reaches a zombie.
process_ended() { [[ ! -e /proc/$1 ]] || grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }
app_ended() { process_ended "$app_pid"; }

log_has() { grep -qF -- "$1" "$work/log"; }

app_window() {
  local kind=$1 pid=${2:-$app_pid} id ids info
  case $kind in
    # By WM_NAME, which only the app's top-level windows carry (its native child windows and
    # its menus have _NET_WM_NAME alone).
    prompter) ids=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Cuebrow$') ;;
    settings) ids=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Settings$') ;;
    welcome) ids=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Welcome to Cuebrow$') ;;
    popup) ids=$(xdotool search --all --onlyvisible --pid "$pid") ;;
    *) fail "app_window: no window kind \"$kind\"" ;;
  esac 2>/dev/null || return 1
  for id in $ids; do
    info=$(xwininfo -tree -stats -id "$id" 2>/dev/null) || continue
    # A popup is a window the window manager never handles, straight on the root window (the
    # tray icon is such a window too, inside the panel).
    if [[ $kind == popup ]]; then
      [[ $info == *"Override Redirect State: yes"* && $info == *"Parent window id: "*"(the root window)"* ]] || continue
    else
      [[ $info == *"Override Redirect State: no"* ]] || continue
    fi
    echo "$id"
    return 0
  done
  return 1
}

window_geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { if (w == "") exit 1; print x, y, w, h }'
}

pixel() {
  import -window root "$work/pixel.png"
  convert "$work/pixel.png" -format \
    "%[fx:round(255*p{$1,$2}.r)],%[fx:round(255*p{$1,$2}.g)],%[fx:round(255*p{$1,$2}.b)]" info:
}

pixel_is() { [[ "$(pixel "$1" "$2")" == "$3" ]]; }

selection_owned() {
  # No tool at hand asks the server who owns a selection: two requests, spoken directly.
  node - "${DISPLAY#:}" "$1" <<'JS'
const [display, name] = process.argv.slice(2);
const socket = require("net").connect(`/tmp/.X11-unix/X${display.split(".")[0]}`);
let input = Buffer.alloc(0), step = 0;
const request = (opcode, data, detail = 0) => {
  const header = Buffer.alloc(4);
  header.writeUInt8(opcode, 0); header.writeUInt8(detail, 1);
  header.writeUInt16LE(1 + data.length / 4, 2);
  socket.write(Buffer.concat([header, data]));
};
socket.on("connect", () => socket.write(Buffer.from([0x6c, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0])));
socket.on("data", (chunk) => {
  input = Buffer.concat([input, chunk]);
  if (step === 0) { // the set-up reply: refused, or accepted with its length
    if (input.length < 8) return;
    if (input[0] !== 1) process.exit(2);
    const length = 8 + 4 * input.readUInt16LE(6);
    if (input.length < length) return;
    input = input.subarray(length);
    const text = Buffer.from(name), data = Buffer.alloc(4 + Math.ceil(text.length / 4) * 4);
    data.writeUInt16LE(text.length, 0); text.copy(data, 4);
    request(16, data, 1); // InternAtom, only if it exists
    step = 1;
  }
  if (input.length < 32) return;
  if (input[0] !== 1) process.exit(2);
  const value = input.readUInt32LE(8);
  input = input.subarray(32);
  if (value === 0) process.exit(1); // no such atom, no such owner
  if (step === 2) process.exit(0);
  const data = Buffer.alloc(4);
  data.writeUInt32LE(value, 0);
  request(23, data); // GetSelectionOwner
  step = 2;
});
socket.on("error", () => process.exit(2));
JS
}

json_value() {
  node -e 'const v = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"))[process.argv[2]];
    process.stdout.write(String(v))' "$1" "$2"
}

# The one place that knows where Cuebrow keeps its files.
support_file() {
  case $1 in
    config.json | cuebrow.conf) echo "$(config_folder)/$1" ;;
    *) echo "$(data_folder)/$1" ;;
  esac
}

put_support_file() {
  local file
  file=$(support_file "$1")
  mkdir -p "$(dirname "$file")"
  cat >"$file"
}

# Both of Cuebrow's folders exist afterwards, as they do once it has run.
past_welcome() {
  mkdir -p "$(data_folder)"
  echo "{\"hasCompletedOnboarding\": true ${1:-}}" | put_support_file config.json
}

put_long_script() {
  local i
  for i in $(seq 1 80); do echo "Line $i of the talk, long enough to need scrolling."; echo; done |
    put_support_file clipboard-content.md
}

setting_is() { [[ "$(json_value "$(support_file config.json)" "$1")" == "$2" ]]; }

expect_setting() { wait_for "$3: $1 is not $2" setting_is "$1" "$2"; }

restart_with_settings() {
  stop_app || true
  node -e 'const fs = require("fs"); const c = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
    Object.assign(c, JSON.parse(process.argv[2])); fs.writeFileSync(process.argv[1], JSON.stringify(c))' \
    "$(support_file config.json)" "$1"
  start_app
  wait_for "the prompter did not appear again" app_window prompter >/dev/null
}

window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_window_manager() {
  local wm=${1:-openbox}
  command -v "$wm" >/dev/null || fail "$wm is not installed (scripts/install-deps.sh)"
  if [[ $wm == openbox ]]; then
    openbox --config-file /etc/xdg/openbox/rc.xml >"$work/wm.log" 2>&1 &
  else
    "$wm" >"$work/wm.log" 2>&1 &
  fi
  e2e_wm_pid=$!
  pids+=("$e2e_wm_pid")
  wait_for "$wm did not start" window_manager_up
}

window_manager_up() {
  window_manager_running && return 0
  process_ended "$e2e_wm_pid" && fail "the window manager ended at its start: $(cat "$work/wm.log")"
  return 1
}

xev_shown() { xdotool search --onlyvisible --name '^Event Tester$' | head -1 | grep .; }

start_xev() {
  local events=() event
  for event in "${@:-button}"; do events+=(-event "$event"); done
  xev -geometry 400x300+100+500 "${events[@]}" >"$work/xev.log" 2>&1 &
  pids+=($!)
  xev_window=$(wait_for "xev did not start" xev_shown)
  xdotool mousemove --sync 300 650
  xdotool windowfocus --sync "$xev_window"
}

xev_presses() { grep -c '^ButtonPress event' "$work/xev.log" || true; }

shot() { import -window root "$work/screen.png" && convert "$work/screen.png" -crop 450x256+531+0 +repage "$1"; }

differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

moved_from() { shot "$work/now.png" && (($(differing_pixels "$1" "$work/now.png") > 500)); }

voice_tools_missing() {
  local program
  for program in pulseaudio pactl paplay espeak-ng; do
    command -v "$program" >/dev/null || { echo "$program is not installed"; return 0; }
  done
  [[ -f /usr/share/pocketsphinx/model/en-us/en-us/mdef ]] ||
    { echo "pocketsphinx-en-us is not installed"; return 0; }
  return 1
}

mic_offered() { pactl list short sources 2>/dev/null | grep -q $'\tmic\t'; }

start_sound_server() {
  export PULSE_RUNTIME_PATH="$work/pulse"
  mkdir -m 700 "$PULSE_RUNTIME_PATH"
  export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
    -L "module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1" \
    -L "module-null-sink sink_name=speaker" \
    -L "module-remap-source source_name=mic master=speaker.monitor" >"$work/pulse.log" 2>&1 &
  pids+=($!)
  wait_for "the private sound server did not offer its microphone" mic_offered
}
