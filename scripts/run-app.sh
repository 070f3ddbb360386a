#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application from its program folder
# (build/program), where it keeps its initialisation file and, by default, its databases.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/program/pulvana "$@"
