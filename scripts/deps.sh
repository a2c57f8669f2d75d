#!/usr/bin/env bash
# Installs what the build needs, only when something is missing (Debian).
set -euo pipefail
pkgs=(cmake g++ ninja-build pkg-config libsqlite3-dev libgtest-dev libgmock-dev
      libbenchmark-dev libncurses-dev libcrypt-dev tmux postgresql libpq-dev
      libcairo2-dev fonts-dejavu-core poppler-utils lld libzip-dev libxlsxwriter-dev locales)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  # The tests start a scratch database server of their own: the package's
  # default cluster is not made (nor left running).
  if ! dpkg-query -W -f='${Status}' postgresql-common 2>/dev/null | grep -q "install ok installed"; then
    $sudo_cmd mkdir -p /etc/postgresql-common
    echo "create_main_cluster = false" | $sudo_cmd tee /etc/postgresql-common/createcluster.conf >/dev/null
  fi
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq -o Dpkg::Options::=--force-confdef \
    -o Dpkg::Options::=--force-confold "${missing[@]}"
fi
# A terminal test types on a Turkish locale, whose case rules differ from
# every other's: made once when missing.
if ! locale -a 2>/dev/null | grep -qix 'tr_TR.utf8'; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  if grep -q '^# *tr_TR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    $sudo_cmd sed -i 's/^# *tr_TR.UTF-8 UTF-8/tr_TR.UTF-8 UTF-8/' /etc/locale.gen
  else
    echo "tr_TR.UTF-8 UTF-8" | $sudo_cmd tee -a /etc/locale.gen >/dev/null
  fi
  $sudo_cmd locale-gen >/dev/null
fi
