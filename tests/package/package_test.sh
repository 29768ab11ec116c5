#!/usr/bin/env bash
# The player's Debian package, checked as a player's machine would take it.
#   package_test.sh build BUILD_DIR WORK   makes the package with CPack, unpacks it into WORK/root
#   package_test.sh files BUILD_DIR WORK   the unpacked files: validators, icons, dependencies
#   package_test.sh play  BUILD_DIR WORK   the unpacked game, started from another folder on an
#                                          X server of its own, reaches the menu world
# "play" exits 77 (skipped) without Xvfb, except under CI=true, where that fails.
set -euo pipefail
mode=$1 build=$2 work=$3
root=$work/root

fail() { echo "FAIL: $*" >&2; exit 1; }

# What "play" started, stopped by the exit trap.
xvfb_pid="" game_pid=""

# Polls until the command succeeds; false after a minute.
wait_for() {
  for _ in $(seq 1 600); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

make_package() {
  rm -rf "$work"
  mkdir -p "$work/deb"
  cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
  local debs=("$work"/deb/tarvo_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one tarvo_*.deb, found: ${debs[*]}"
  dpkg-deb --info "${debs[0]}"
  dpkg -x "${debs[0]}" "$root"
  dpkg-deb --field "${debs[0]}" Depends >"$work/depends"
  dpkg-deb --field "${debs[0]}" Version >"$work/version"
  rm -rf "$work/deb/_CPack_Packages"
}

# The package names of a Depends field, alternatives included, without versions.
depended_packages() { tr ',|' '\n\n' <"$work/depends" | sed 's/(.*)//; s/^ *//; s/ *$//' | grep -v '^$'; }

# The Debian package that holds a shared library the dynamic linker finds under this name.
package_of_library() {
  local path
  path=$(ldconfig -p | awk -v n="$1" '$1 == n && /x86-64/ { print $NF; exit }')
  [ -n "$path" ] || return 1
  for p in "$path" "$(realpath "$path")" "/usr$path" "${path#/usr}"; do
    if owner=$(dpkg -S "$p" 2>/dev/null); then
      echo "${owner%%:*}"
      return 0
    fi
  done
  return 1
}

check_files() {
  [ -d "$root" ] || fail "no unpacked package in $root"
  local share=$root/usr/share
  # Only the game itself is a player's command.
  [ "$(ls "$root/usr/bin")" = "tarvo" ] || fail "usr/bin holds: $(ls "$root/usr/bin")"

  local desktop=$share/applications/example.tarvo_game.Tarvo.desktop
  [ -f "$desktop" ] || fail "no desktop entry"
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  grep -qx 'Exec=tarvo' "$desktop" || fail "the desktop entry does not start tarvo"
  grep -qx 'Icon=tarvo' "$desktop" || fail "the desktop entry does not name the icon"

  local metainfo=$share/metainfo/example.tarvo_game.Tarvo.metainfo.xml
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
  appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
  grep -q "<release version=\"$(cat "$work/version")\"" "$metainfo" || fail "the metainfo's release is not the package's version"

  # Every icon is a PNG of its folder's size, and the desktop's usual sizes are all there.
  local found=0
  for icon in "$share"/icons/hicolor/*/apps/tarvo.png; do
    local folder size
    folder=$(basename "$(dirname "$(dirname "$icon")")")
    size=$(identify -format '%m %wx%h' "$icon")
    [ "$size" = "PNG $folder" ] || fail "$icon is $size"
    # Read back whole: a clear corner, an opaque and bluish middle (the player's blob).
    [ "$(/usr/bin/convert "$icon" -format '%[fx:p{0,0}.a] %[fx:p{w/2,h/2}.a] %[fx:p{w/2,h/2}.b>p{w/2,h/2}.r]' info:)" = "0 1 1" ] ||
      fail "$icon does not show the icon"
    found=$((found + 1))
  done
  for want in 16 32 48 64 128 256; do
    [ -f "$share/icons/hicolor/${want}x${want}/apps/tarvo.png" ] || fail "no ${want}x${want} icon"
  done
  echo "icons: $found sizes"

  # The game's files, as the build's game folder has them.
  local data=$share/tarvo
  for f in bindings.cfg defaults.cfg Tarvo-en.loc Fonts/FortuneCity.ttf Fonts/FortuneCity-copyright.txt; do
    [ -s "$data/$f" ] || fail "missing $f"
  done
  for folder in Textures Sounds; do
    diff <(cd "$build/game/$folder" && ls) <(cd "$data/$folder" && ls) || fail "$folder differs from the game folder's"
  done

  # Every library the game links comes from a package the package depends on.
  local wanted
  wanted=$(depended_packages)
  for lib in $(readelf -d "$root/usr/bin/tarvo" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    local pkg
    pkg=$(package_of_library "$lib") || fail "no package holds $lib"
    grep -qx "$pkg" <<<"$wanted" || fail "$lib comes from $pkg, which the package does not depend on ($(cat "$work/depends"))"
    echo "$lib: $pkg"
  done
}

play_installed_game() {
  [ -x "$root/usr/bin/tarvo" ] || fail "no unpacked game in $root"
  local run=$work/play
  rm -rf "$run"
  mkdir -p "$run/home/.Tarvo" "$run/elsewhere" "$run/output"
  local home=$run/home user=$run/home/.Tarvo
  # A file of the player's own overrides the shipped one of the same name.
  sed 's/^rampSpeed .*/rampSpeed 1.25/' "$root/usr/share/tarvo/defaults.cfg" >"$user/defaults.cfg"
  echo "rampSpeed" >>"$user/defaults.cfg"
  touch "$run/start-stamp"

  cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
  }
  trap cleanup EXIT
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$run/display" >"$run/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if ! wait_for test -s "$run/display"; then
    xvfb_pid=""
    [ "${CI:-}" = "true" ] && fail "Xvfb could not be started and CI=true"
    echo "Xvfb could not be started: skipped"
    exit 77
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$run/display")"

  # Started by its full path from a folder that holds nothing of the game, with the sound on
  # OpenAL's silent device, so that the sounds are read too.
  (cd "$run/elsewhere" && HOME=$home LANG=C ALSOFT_DRIVERS=null exec "$root/usr/bin/tarvo" window nosplash \
    </dev/null >"$run/output/game.txt" 2>&1) &
  game_pid=$!
  wait_for grep -q "Loading post-splash sounds" "$run/output/game.txt" || { cat "$run/output/game.txt"; fail "the game did not start"; }
  wait_for xdotool search --name '^Tarvo$' >/dev/null || fail "no game window"

  # F12 is the shipped screenshot key; the pointer brings the keyboard into the window.
  xdotool mousemove 640 360
  local shot=$user/Screenshots/shot0000.tga
  for _ in 1 2 3; do
    xdotool key F12
    wait_for test -s "$shot" && break
  done
  [ -s "$shot" ] || { cat "$run/output/game.txt"; fail "no screenshot"; }
  import -window root "$run/output/screen.png"
  /usr/bin/convert "$shot" "$run/output/shot0000.png"

  # The menu world: the dish's dark indigo fills most of the frame.
  local colour
  # (Read whole, not cut short by head: a cut pipe fails the pipeline under pipefail.)
  colour=$(/usr/bin/convert "$shot" -format %c histogram:info:- | sort -rn | sed -n '1s/^[^(]*(\([0-9, ]*\)).*/\1/p' | tr -d ' ')
  IFS=, read -r red green blue <<<"$colour"
  echo "the frame's commonest colour: $red $green $blue"
  [ "$blue" -gt "$red" ] && [ "$blue" -gt "$green" ] && [ "$blue" -lt 100 ] || fail "not the menu world's indigo: $colour"

  kill -TERM "$game_pid"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  cat "$run/output/game.txt"
  [ "$status" -eq 0 ] || fail "the game exited with $status"

  local log=$user/Tarvo.log
  cp "$log" "$run/output/"
  grep -qF "Game files: $root/usr/share/tarvo/" "$log" || fail "the game did not take its files from the installed folder"
  grep -qF "Localization: falling back to Tarvo-en.loc" "$log" || fail "no language file read"
  grep -qF 'rampSpeed  "1.25"' "$log" || fail "the player's defaults.cfg did not override the shipped one"
  if grep -E "^(ERR|WARNING): " "$log"; then fail "errors or warnings in the log"; fi
  for f in Config.cfg Tarvo.sta; do
    [ -s "$user/$f" ] || fail "the user folder has no $f"
  done
  [ -z "$(ls -A "$run/elsewhere")" ] || fail "the game wrote into its working folder: $(ls -A "$run/elsewhere")"
  [ -z "$(find "$root" -newer "$run/start-stamp")" ] || fail "the game changed its installed files"
  echo "pictures kept in $run/output"
}

case "$mode" in
  build) make_package ;;
  files) check_files ;;
  play) play_installed_game ;;
  *) fail "unknown mode $mode" ;;
esac
