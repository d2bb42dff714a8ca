#!/usr/bin/env bash
# Installs the Debian packages Larkspur needs to build, test and run. Safe to run again: it
# only asks apt for what is missing. Run as root or with sudo available.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libcurl4-openssl-dev nlohmann-json3-dev libreadline-dev libboost-dev libsqlite3-dev sqlite3
  libicu-dev libuchardet0
  chromium
  libgtest-dev libgmock-dev libbenchmark-dev
  ca-certificates tmux clang clang-format libclang-rt-14-dev
  dpkg-dev file lintian man-db groff-base bsdextrautils zlib1g-dev
  tinyproxy openssl libnss3-tools
  nodejs
)
# npm for the JavaScript checks (eslint): Debian's, unless the installed node brings its own.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "All build packages are installed."
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Run as root, or install sudo: missing ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
