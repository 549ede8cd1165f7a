#!/usr/bin/env bash
# cmake --install puts zan64 where the freedesktop standards put a program:
# the program in bin, its desktop entry in share/applications, its icon in
# the hicolor theme, its AppStream metadata in share/metainfo, all under the
# prefix given; desktop-file-validate and appstreamcli pass on what it put
# there, and the entry, the metadata and the icon name one another. The
# modules of the window and the sound go to the library folder's zan64, and
# the installed program opens them there.
#   install_test.sh BUILD_DIR
set -u
build=$1
for need in desktop-file-validate:desktop-file-utils appstreamcli:appstream cmake:cmake; do
  command -v "${need%%:*}" >/dev/null ||
    { echo "FAIL: ${need%%:*} is missing (Debian package ${need#*:})"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; echo "FAIL: cmake --install"; exit 1; }

desktop=$prefix/share/applications/zan64.desktop
metainfo=$prefix/share/metainfo/org.zan64.zan64.metainfo.xml
[ -x "$prefix/bin/zan64" ] || fail "no program in bin"
[ -f "$desktop" ] || fail "no desktop entry"
[ -f "$metainfo" ] || fail "no AppStream metadata"
for module in zan64-gtk.so zan64-sdl.so; do
  compgen -G "$prefix/lib*/zan64/$module" >/dev/null || fail "no $module in lib*/zan64"
done
[ "$failed" -eq 0 ] || exit 1

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

# The entry starts the installed program and names the installed icon.
[ "$(sed -n 's/^Exec=//p' "$desktop")" = zan64 ] || fail "Exec is not zan64"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
for size in 48 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  # The PNG's own width and height (big-endian words at 16 and 20).
  got=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$got" = "${size}x${size}" ] || fail "$png is not a ${size}x${size} PNG (${got:-missing})"
done
# The metadata launches this entry and provides this program.
grep -q "<launchable type=\"desktop-id\">zan64.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch zan64.desktop"
grep -q "<binary>zan64</binary>" "$metainfo" || fail "the metadata does not provide zan64"

# The installed program opens its window's module for a display (a Wayland
# socket that is not there, so it goes on headless and stops at the missing
# game folder); without the module it would refuse the display instead.
said=$(env -i PATH=/usr/bin:/bin HOME="$tmp" XDG_RUNTIME_DIR="$tmp" ZAN64_SETTINGS_DIR="$tmp/settings" \
  WAYLAND_DISPLAY="$tmp/no-compositor" GDK_BACKEND=wayland "$prefix/bin/zan64" --data "$tmp/nowhere" 2>&1)
case "$said" in
  "zan64: no display can be opened; running headless, without a window"*) ;;
  *) fail "the installed program did not open its window's module: $said" ;;
esac

[ "$failed" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failed"
