#!/usr/bin/env bash
# Runs the whole of CI (.ci/run) in a fresh Debian 12 base system, as a new
# machine set up by debootstrap (or by the installer) meets it: one-line
# sources.list, no packages beyond the minimal base, root, no display:
#
#   scripts/test_ci_fresh.sh [LOG]     (default build-ci-fresh.log: .ci/run's output)
#
# Writes the base system with debootstrap into a temporary folder, from the
# archive this machine's own apt sources name (no host is written here),
# copies the committed tree of this checkout (git archive HEAD) into it, and
# runs .ci/run there; every package it needs comes from the README's commands.
# Needs root; not part of CI, as it downloads a base system and every package
# CI installs (some 600 of them). Prints the run's time; ends with .ci/run's
# status; leaves nothing running, mounted or behind but the log.
set -euo pipefail
log=$(realpath -m "${1:-build-ci-fresh.log}")
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "test_ci_fresh: needs root (debootstrap, chroot)" >&2; exit 2; }
source scripts/fresh_debian.sh
trap fresh_debian_end EXIT
fresh_debian_start
mkdir -p "$root/src/stlview"
git archive HEAD | tar -x -C "$root/src/stlview"

echo "running .ci/run in it (log: $log)"
start=$(date +%s)
status=0
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  DEBIAN_FRONTEND=noninteractive /src/stlview/.ci/run >"$log" 2>&1 || status=$?
seconds=$(($(date +%s) - start))
tail -n 30 "$log"
echo "test_ci_fresh: .ci/run ended with $status after $((seconds / 60)) min $((seconds % 60)) s" \
  "on $(nproc) cores in a fresh Debian 12"
exit "$status"
