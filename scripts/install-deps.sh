#!/usr/bin/env bash
# Installs every Debian 12 package the build, the application and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
    # compiler and build
    g++ cmake ninja-build ccache pkg-config git clang-format
    # widgets, printing, charts, fonts metric-compatible with Arial
    qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-charts-dev fonts-liberation2 libgl-dev
    # Qt's own dialogs and buttons in Spanish
    qt6-translations-l10n
    # Firebird: client, embedded engine, tools, and the server for multi-workstation tests
    firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
    # network, crypto, archives, scanning
    libcurl4-openssl-dev libssl-dev libzip-dev libsane-dev libsane1 sane-utils
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # peers and tools used to look at what the program writes
    xvfb xauth poppler-utils libreoffice-writer libreoffice-calc p7zip-full python3-aiosmtpd
    # the throw-away certificate authority of the TLS tests
    openssl
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
# The server package must not start a system-wide service: the tests start their own on a free port.
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
