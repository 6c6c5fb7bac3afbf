#!/usr/bin/env bash
# The installed tree and the Debian package: the files land where programs,
# manual pages and desktop entries go, and the installed demo_record runs.
set -u
build=${1:?usage: install_test.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expected=(games/demo_a games/demo_b bin/demo_record share/man/man6/demo_a.6.gz share/man/man6/demo_b.6.gz
          share/man/man1/demo_record.1.gz share/applications/demo_a.desktop share/applications/demo_b.desktop
          share/metainfo/invalid.ega_demos.ega_demos.metainfo.xml
          share/doc/ega-demos/copyright share/doc/ega-demos/changelog.gz
          share/icons/hicolor/16x16/apps/ega-demos.png share/icons/hicolor/256x256/apps/ega-demos.png)

check_tree() { # root, label
  for f in "${expected[@]}"; do [ -e "$1/$f" ] || fail "$2: $f missing"; done
  [ -x "$1/bin/demo_record" ] || { fail "$2: no demo_record to run"; return; }
  "$1/bin/demo_record" --version | grep -q '^demo_record [0-9]' || fail "$2: demo_record --version"
  "$1/bin/demo_record" b --clock 10 --keys "space 2:6" --passes 5 --out "$work/$2-run" >/dev/null ||
    fail "$2: the installed demo_record exited $?"
  [ -f "$work/$2-run/pass-00004.png" ] || fail "$2: the installed demo_record wrote no pictures"
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install exited $?"
check_tree "$work/prefix" installed

if command -v dpkg-deb >/dev/null && command -v cpack >/dev/null; then
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null) || fail "cpack exited $?"
  deb=$(ls "$work"/package/*.deb 2>/dev/null | head -n 1)
  if [ -n "$deb" ]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in libsdl2 libpng libgif; do
      echo "$depends" | grep -q "$lib" || fail "the package does not depend on $lib: $depends"
    done
    echo "$depends" | grep -q -- '-dev' && fail "the package depends on a -dev package: $depends"
    dpkg -x "$deb" "$work/root" || fail "dpkg -x exited $?"
    check_tree "$work/root/usr" package
    for entry in "$work"/root/usr/share/applications/*.desktop; do
      grep -qx 'Icon=ega-demos' "$entry" || fail "$(basename "$entry") names no icon"
    done
    # The metainfo against the desktop entries it launches, as a software
    # centre reads them.
    if command -v appstreamcli >/dev/null; then
      appstreamcli validate-tree --no-net "$work/root" >"$work/appstream" 2>&1 ||
        { cat "$work/appstream"; fail "appstreamcli validate-tree failed"; }
      echo "appstream: $(tail -n 1 "$work/appstream")"
    else
      echo "SKIP: appstreamcli is not installed"
    fi
    if command -v lintian >/dev/null; then
      lintian --allow-root --display-info --no-tag-display-limit "$deb" >"$work/lintian" 2>&1
      echo "lintian: $(grep -c '^[EW]:' "$work/lintian") errors and warnings"
      cat "$work/lintian"
      grep -q '^E:' "$work/lintian" && fail "lintian reports errors"
      # The sanitizer build leaves the hardening flags out (HARDENING=OFF).
      if grep -q '^HARDENING:BOOL=ON' "$build/CMakeCache.txt"; then
        grep -q 'hardening-' "$work/lintian" && fail "lintian finds a program built without Debian's hardening flags"
      fi
    else
      echo "SKIP: lintian is not installed"
    fi
  else
    fail "cpack made no .deb"
  fi
fi

if [ $failures -eq 0 ]; then echo "install and package: all checks passed"; exit 0; fi
exit 1
