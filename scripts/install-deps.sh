#!/usr/bin/env bash
# Installs the Debian 12 packages Cuebrow needs to build, run and test; only what is missing,
# so a second run costs a few dpkg queries and no network.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  # the formatting check (scripts/check-format.sh)
  clang-format
  qt6-base-dev qt6-qpa-plugins libicu-dev nlohmann-json3-dev libxcb1-dev libxcb-keysyms1-dev libxcb-shm0-dev
  # key presses for the paired benchmarks (bench/paired_probe.cpp)
  libxcb-xtest0-dev
  # following the speaker's voice: recognition, its English model, audio capture
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us qt6-multimedia-dev
  # test speech, and pronunciations for words the model's dictionary lacks
  espeak-ng
  # a private sound server with a test microphone for the voice tests
  pulseaudio pulseaudio-utils
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # fonts the prompter is designed with (DejaVu alone has no Medium face)
  fonts-inter fonts-jetbrains-mono fonts-noto-color-emoji fonts-dejavu-core
  # running without a desktop, and end-to-end tests
  xvfb xauth xdotool x11-utils imagemagick
  # xwd: pictures of one window quick enough to catch a flash that shows for a moment
  x11-apps
  # checking the installed desktop entry and AppStream data
  desktop-file-utils
  appstream
  # the manual page, made from the program's own --help; the package's check
  help2man
  lintian
  # the Debian package's library dependencies (dpkg-shlibdeps)
  dpkg-dev
  # CPack picks out the package's binaries with it
  file
  # RandR monitors and a root colour for the placement tests (xrandr, xsetroot)
  x11-xserver-utils
  # a compositing manager, for the prompter's translucent corners
  xcompmgr
  # a tray for the status item's end-to-end test
  trayer
  # clipboard text for the paste shortcut's end-to-end test
  xclip
  # a window manager for the end-to-end tests of the single instance, the gestures, the
  # clipboard and the windows brought back after an iconify; strace kills the in-place write at
  # each of its system calls
  openbox strace
)

missing=()
for pkg in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
# The companion plugin's tests need Node.js; any installed node will do.
command -v node >/dev/null 2>&1 || missing+=(nodejs)

if ((${#missing[@]} == 0)); then
  echo "All build and test dependencies are installed."
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
