# Sourced by scripts/test_package_fresh.sh and scripts/test_ci_fresh.sh: a
# fresh Debian 12 base system in a temporary folder, as debootstrap writes it
# (the one-line sources.list, the minimal base). Needs root.
#
# fresh_debian_start: makes the folder ($work; the system is $root), writes
#   the base system into it from the archive this machine's apt sources name
#   (so that no host is written here), and mounts /proc, /sys and /dev in it.
# mount_in ARGS...: mounts one more, undone with the others.
# fresh_debian_end: ends what still runs inside, unmounts, removes the folder;
#   for the caller's EXIT trap.
source scripts/install_missing.sh

fresh_debian_start() {
  install_missing debootstrap
  local mirror
  mirror=$(apt-get --print-uris update 2>/dev/null |
    sed -n "s|^'\(.*\)/dists/bookworm/InRelease'.*|\1|p" | head -n 1)
  [ -n "$mirror" ] ||
    { echo "no bookworm archive in this machine's apt sources" >&2; return 2; }
  work=$(mktemp -d)
  root=$work/root
  mounted=()
  echo "writing a Debian 12 base system into $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log" >&2; return 1; }
  mount_in -t proc proc "$root/proc"
  mount_in -t sysfs sysfs "$root/sys"
  mount_in --rbind /dev "$root/dev"
}

mount_in() {
  mount "$@"
  mounted+=("${*: -1}")
}

fresh_debian_end() {
  [ -n "${work:-}" ] || return 0
  local i p
  # What a run left behind inside (a Wine server, say).
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" != "$root" ] || kill -9 "${p#/proc/}" 2>/dev/null || true
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R "${mounted[i]}"; done
  rm -rf --one-file-system "$work"
}
