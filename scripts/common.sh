# Shared by the scripts behind the README's two commands.
set -euo pipefail

RAMIFEX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
RAMIFEX_BUILD=${RAMIFEX_BUILD:-$RAMIFEX_ROOT/build}

# What the program needs to build and run.
BUILD_PACKAGES=(cmake g++ qtbase5-dev libqt5opengl5-dev qtscript5-dev libgl-dev libglu1-mesa-dev
                libgl1-mesa-dri xvfb xauth fonts-dejavu-core)
# What the tests use besides: independent readers of our output files.
TEST_PACKAGES=(assimp-utils sunflow default-jdk-headless povray)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the named Debian packages that are not installed yet.
install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds one build folder: build_tree FOLDER [cmake options...]
build_tree() {
  local folder=$1; shift
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$RAMIFEX_ROOT" -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
  cmake --build "$folder" --parallel "$(nproc)"
}

# Runs a command the way the tests expect: a private settings folder, Qt's
# own dialogs, and a virtual X display of its own.
with_test_environment() {
  local scratch
  scratch=$(mktemp -d)
  mkdir -p "$scratch/config" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  local status=0
  # Never the user's desktop, even when one is there: its window manager
  # would place and focus the tests' windows, and they would take the
  # user's keyboard.
  env -u DISPLAY -u WAYLAND_DISPLAY LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
      XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" \
      QT_QPA_PLATFORMTHEME= QTEST_DISABLE_STACK_DUMP=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$@" || status=$?
  rm -rf "$scratch"
  return $status
}
