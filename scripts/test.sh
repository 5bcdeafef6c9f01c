#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" ccache
build_tree "$RAMIFEX_BUILD"
cd "$RAMIFEX_BUILD"
with_test_environment ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
