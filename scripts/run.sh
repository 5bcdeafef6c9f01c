#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ramifex on its default example
# (or on the script given as the first argument).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "${BUILD_PACKAGES[@]}" ccache
build_tree "$RAMIFEX_BUILD" -DRAMIFEX_BUILD_TESTS=OFF -DRAMIFEX_BUILD_BENCH=OFF
if [ ! -x "$RAMIFEX_BUILD/ramifex" ]; then
  echo "Ramifex is built as far as it goes, but its main window is not built yet: there is no program to start."
  exit 1
fi
# A script named relative to the caller's folder is meant from there, not
# from the checkout's root, where the program starts so that it works on the
# checkout's examples and templates.
arguments=()
for argument in "$@"; do
  if [[ $argument != -* && -e $argument ]]; then
    argument=$(realpath -- "$argument")
  fi
  arguments+=("$argument")
done
set -- "${arguments[@]}"
cd "$RAMIFEX_ROOT"
if [ -n "${DISPLAY:-}" ]; then
  exec "$RAMIFEX_BUILD/ramifex" "$@"
fi
echo "No display is set: starting Ramifex on a virtual display (xvfb-run)."
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$RAMIFEX_BUILD/ramifex" "$@"
