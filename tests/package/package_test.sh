#!/usr/bin/env bash
# The Debian package as a player gets it, in a fresh Debian 12 system: the
# package installs with apt-get, tarnhold started from / as an ordinary user
# under a virtual display shows the title, quits, and leaves its
# configuration and settings in the user's XDG folder; removing the package
# leaves none of its files behind. Then lintian on the package.
#
#   tests/package/package_test.sh DEB ROOT-TARBALL WORK-DIR
#
# ROOT-TARBALL is a minimal Debian 12 system (debootstrap --variant=minbase)
# packed as a tar file; it is unpacked into WORK-DIR/root, which is made
# afresh. Needs root (chroot, mounts) and a package mirror for apt-get. The
# title screenshot is left as WORK-DIR/installed-title.png. Not part of
# `./torvane test`: it installs packages and takes minutes.
set -u
deb=$(realpath "$1")
tarball=$(realpath "$2")
work=$(mkdir -p "$3" && realpath "$3")
root=$work/root

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

cleanup() {
    umount "$root/proc" "$root/dev/pts" "$root/dev" 2>/dev/null
}
trap cleanup EXIT

rm -rf "$root"
mkdir -p "$root"
tar -xf "$tarball" -C "$root"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root "$@"; }

in_root find / -xdev -path /proc -prune -o -print 2>/dev/null | sort >"$work/files-before.txt"

# --- Install -------------------------------------------------------------------
in_root apt-get update -q >"$work/apt.log" 2>&1
if in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1; then
    pass "apt-get install of the package"
else
    fail "apt-get install failed: $(tail -5 "$work/apt.log")"
fi
in_root dpkg -L torvane >"$work/package-files.txt"
for f in /usr/games/tarnhold /usr/share/games/torvane/gfx.bmp /usr/share/applications/org.torvane.torvane.desktop \
    /usr/share/metainfo/org.torvane.torvane.metainfo.xml /usr/share/icons/hicolor/256x256/apps/org.torvane.torvane.png \
    /usr/share/man/man6/tarnhold.6.gz; do
    grep -qx "$f" "$work/package-files.txt" && pass "installs $f" || fail "no $f"
done

# The tools of the test itself.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    xvfb xauth xdotool imagemagick >>"$work/apt.log" 2>&1 || fail "test tools: $(tail -3 "$work/apt.log")"
in_root useradd -m player 2>/dev/null

# --- Play: from /, as the user -------------------------------------------------
cat >"$root/tmp/play.sh" <<'PLAY'
cd /
export SDL_AUDIODRIVER=dummy
tarnhold >/tmp/out.txt 2>/tmp/err.txt &
pid=$!
for i in $(seq 1 300); do grep -qx ready /tmp/out.txt 2>/dev/null && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done
win=""
for i in $(seq 1 50); do win=$(xdotool search --name '^Torvane$' 2>/dev/null | head -1); [ -n "$win" ] && break; sleep 0.1; done
sleep 4
import -window root /tmp/title.png
xdotool key Delete
for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid
echo "exit $?"
PLAY
chmod 755 "$root/tmp/play.sh"
in_root su player -c 'xvfb-run -a -s "-screen 0 640x640x24" bash /tmp/play.sh' >"$work/play.log" 2>&1
cat "$work/play.log"
grep -qx "exit 0" "$work/play.log" && pass "tarnhold started from / and quit with 0" || fail "tarnhold: $(cat "$root/tmp/err.txt" 2>/dev/null)"
grep -qx ready "$root/tmp/out.txt" && pass "tarnhold found its data" || fail "not ready: $(cat "$root/tmp/out.txt")"
cp "$root/tmp/title.png" "$work/installed-title.png" 2>/dev/null
if [ -f "$work/installed-title.png" ]; then
    lit=$(convert "$work/installed-title.png" -fill black -opaque black -format "%[fx:int(mean*w*h*3+0.5)]" info:)
    [ "$lit" -gt 10000 ] && pass "the title shows ($lit lit pixels)" || fail "the screen is dark ($lit lit pixels)"
else
    fail "no screenshot"
fi
home=$root/home/player
[ -f "$home/.config/torvane/bramvik-input-cfg.txt" ] && pass "input configuration in ~/.config/torvane" ||
    fail "no ~/.config/torvane/bramvik-input-cfg.txt: $(find "$home" -type f)"
[ -f "$home/.config/torvane/settings.txt" ] && pass "settings in ~/.config/torvane" || fail "no settings.txt"
[ ! -e "$root/bramvik-input-cfg.txt" ] && pass "nothing written in /" || fail "a file was written in /"

# --- Remove: nothing left behind -----------------------------------------------
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q torvane >>"$work/apt.log" 2>&1 ||
    fail "apt-get purge failed"
# Every path the package installed: a file still there, or a folder the
# system did not have before that is still there and empty, is left behind.
left=""
while read -r f; do
    [ "$f" = "/." ] && continue
    grep -qxF "$f" "$work/files-before.txt" && continue
    if [ -d "$root$f" ]; then
        [ -z "$(ls -A "$root$f")" ] && left="$left $f"
    elif [ -e "$root$f" ]; then
        left="$left $f"
    fi
done <"$work/package-files.txt"
[ -z "$left" ] && pass "purge leaves none of the package's files" || fail "left behind: $left"

# --- lintian -------------------------------------------------------------------
if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1
    status=$?
    cat "$work/lintian.txt"
    [ "$status" -eq 0 ] && pass "lintian reports no errors" || fail "lintian errors"
else
    fail "lintian is not installed"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures package checks failed"
    exit 1
fi
echo "all package checks passed"
