#!/usr/bin/env bash
# Tests the packages in DIST as users get them (run as root, after make-packages.sh):
#   test-packages.sh VERSION DIST
# The Debian package is installed on this machine with dpkg -i, used by an ordinary user and
# removed again. The 64-bit MSI is installed silently into a fresh wine prefix, used (the
# command line's whole job, the window shown) and removed; the 32-bit MSI is installed and
# removed (its programs cannot run here: make-packages.sh checked them as files).
set -euo pipefail
version="$1"
dist="$(cd "$2" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"

fail() { echo "package test FAILED: $*" >&2; exit 1; }
step() { echo "-- $*"; }

if [ "${3:-}" = windows ]; then
  # Inside xvfb-run: one wine server held for every step, in a prefix and a home of our own
  # (wine puts its desktop and menus into the home, so nothing reaches the real one).
  work="$4"
  export HOME="$work/home" WINEPREFIX="$work/wine" WINEDEBUG=-all LC_ALL=C.UTF-8
  export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
  mkdir -p "$HOME/Desktop"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  wineserver -p
  # Wine's services start with the first program: let that be one whose output nobody reads,
  # so they hold no pipe a later step waits on.
  wine cmd /c exit </dev/null >/dev/null 2>&1
  trap 'wineserver -k 2>/dev/null || true; wineserver -w' EXIT
  users="$WINEPREFIX/drive_c/users"
  links() { find -L "$users" "$WINEPREFIX/drive_c/ProgramData" -name '分班.lnk' 2>/dev/null || true; }
  # The programs list, exported as a file (reg query's output loses the Chinese names).
  uninstall_entries() {
    rm -f "$WINEPREFIX/drive_c/uninstall.reg"
    wine reg export 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
      'C:\uninstall.reg' /y >/dev/null 2>&1 || true
    iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/uninstall.reg" 2>/dev/null | tr -d '\r' || true
  }

  step "x64 MSI: silent install into a fresh prefix"
  wine msiexec /i "$(winepath -w "$dist/Quorvel-$version-x64.msi")" /qn || fail "msiexec /i x64"
  pf="$WINEPREFIX/drive_c/Program Files/Quorvel"
  for f in quorvel.exe quorvel-cli.exe quorvel.installed; do
    [ -f "$pf/$f" ] || fail "$f is not in Program Files"
  done
  links | grep -q 'Start Menu/Programs/分班.lnk$' || fail "no Start-menu shortcut 分班"
  links | grep -q 'Desktop/分班.lnk$' || fail "no desktop shortcut 分班"
  uninstall_entries | grep -q '"DisplayName"="Quorvel 分班"' || fail "no removal entry 'Quorvel 分班'"

  step "x64: the installed quorvel-cli.exe's whole job, its data in %LOCALAPPDATA%\\Quorvel"
  cli='C:\Program Files\Quorvel\quorvel-cli.exe'
  about="$(wine "$cli" --version | tr -d '\r')" || fail "quorvel-cli --version"
  echo "$about"
  echo "$about" | grep -q "^Quorvel 版本 $version$" || fail "--version shows no version $version"
  data_win="$(echo "$about" | sed -n 's/^数据文件夹：//p')"
  data="$(winepath -u "$data_win")"
  data="${data%/}"
  case "$data" in */users/*/AppData/Local/Quorvel) ;; *) fail "data folder $data_win is not %LOCALAPPDATA%\\Quorvel" ;; esac
  wine "$cli" --pins 'C:\none.ini' import "$data_win\\学生名册模板.xls" divide 4 print stats \
    export "$data_win\\全部班级.xls" | tr -d '\r' | tail -n 3 || fail "the installed quorvel-cli's job"
  [ "$(stat -c %s "$data/fenban.edb")" -gt 692 ] || fail "no division in $data/fenban.edb"
  [ -s "$data/全部班级.xls" ] || fail "no export in the data folder"
  [ "$(ls "$pf" | sort | tr '\n' ' ')" = "quorvel-cli.exe quorvel.exe quorvel.installed " ] ||
    fail "the program wrote into Program Files: $(ls "$pf")"

  step "x64: the installed quorvel.exe shows its window"
  wine 'C:\Program Files\Quorvel\quorvel.exe' &
  window=$!
  shown=0
  for _ in $(seq 120); do
    if xwininfo -root -tree | grep -q "\"Quorvel V$version\""; then shown=1; break; fi
    kill -0 "$window" 2>/dev/null || break
    sleep 0.5
  done
  kill "$window" 2>/dev/null || true
  wait "$window" 2>/dev/null || true
  [ "$shown" = 1 ] || fail "quorvel.exe showed no window 'Quorvel V$version'"

  step "x64 MSI: silent removal; the user's data stay"
  wine msiexec /x "$(winepath -w "$dist/Quorvel-$version-x64.msi")" /qn || fail "msiexec /x x64"
  [ ! -e "$pf/quorvel.exe" ] && [ ! -e "$pf/quorvel.installed" ] || fail "programs left in Program Files"
  [ -z "$(links)" ] || fail "shortcuts left: $(links)"
  ! uninstall_entries | grep -q 'Quorvel' || fail "removal entry left"
  [ -s "$data/fenban.edb" ] && [ -s "$data/全部班级.xls" ] || fail "removal took the user's data"

  step "x64 MSI: a newer version replaces the installed one"
  # The same package as version 9.9 with a product and a package code of its own: what the
  # next release's MSI is to the installed one, since the upgrade code never changes.
  newer="$work/newer.msi"
  cp "$dist/Quorvel-$version-x64.msi" "$newer"
  msibuild "$newer" -q "UPDATE \`Property\` SET \`Value\` = '9.9' WHERE \`Property\` = 'ProductVersion'"
  # Its upgrade table, as wixl writes it for 9.9: versions below it are replaced, later
  # ones refuse it.
  code="$(msiinfo export "$newer" Property | tr -d '\r' | sed -n 's/^UpgradeCode\t//p')"
  msibuild "$newer" -q "DELETE FROM \`Upgrade\`"
  msibuild "$newer" -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$code', '9.9', 1, 'WIX_UPGRADE_DETECTED')"
  msibuild "$newer" -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$code', '9.9', 2, 'WIX_DOWNGRADE_DETECTED')"
  msibuild "$newer" -q "UPDATE \`Property\` SET \`Value\` = '{$(tr a-f A-F </proc/sys/kernel/random/uuid)}' WHERE \`Property\` = 'ProductCode'"
  msibuild "$newer" -s Quorvel Quorvel "x64;2052" "{$(tr a-f A-F </proc/sys/kernel/random/uuid)}"
  wine msiexec /i "$(winepath -w "$dist/Quorvel-$version-x64.msi")" /qn || fail "msiexec /i x64 again"
  wine msiexec /i "$(winepath -w "$newer")" /qn || fail "msiexec /i of the newer version"
  [ "$(uninstall_entries | grep -c '"DisplayName"="Quorvel 分班"')" = 1 ] &&
    uninstall_entries | grep -q '"DisplayVersion"="9.9"' || fail "the newer version did not replace the older"
  [ -f "$pf/quorvel.exe" ] || fail "the upgrade left no program"
  wine msiexec /x "$(winepath -w "$newer")" /qn || fail "msiexec /x of the newer version"
  [ ! -e "$pf/quorvel.exe" ] && [ -z "$(links)" ] || fail "files left after removing the newer version"

  step "x86 MSI: silent install (without desktop shortcut) and removal"
  wine msiexec /i "$(winepath -w "$dist/Quorvel-$version-x86.msi")" /qn DESKTOP_SHORTCUT=0 || fail "msiexec /i x86"
  pf86="$WINEPREFIX/drive_c/Program Files (x86)/Quorvel"
  for f in quorvel.exe quorvel-cli.exe quorvel.installed; do
    [ -f "$pf86/$f" ] || fail "$f is not in Program Files (x86)"
  done
  links | grep -q 'Start Menu/Programs/分班.lnk$' || fail "x86: no Start-menu shortcut"
  ! links | grep -q 'Desktop/分班.lnk$' || fail "x86: a desktop shortcut despite DESKTOP_SHORTCUT=0"
  wine msiexec /x "$(winepath -w "$dist/Quorvel-$version-x86.msi")" /qn || fail "msiexec /x x86"
  [ ! -e "$pf86/quorvel.exe" ] && [ -z "$(links)" ] || fail "x86: files left after removal"
  exit 0
fi

work="$(mktemp -d)"
chmod 0755 "$work"
trap 'rm -rf "$work"' EXIT

# ---- The Debian package.
deb="$dist/quorvel_${version}_amd64.deb"
if dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q "ok installed"; then
  fail "a quorvel package is installed on this machine already; remove it (dpkg -r quorvel) first"
fi
step "lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"
step "dpkg -i"
dpkg -i "$deb" >/dev/null || fail "dpkg -i"
out="$(desktop-file-validate /usr/share/applications/org.quorvel.Quorvel.desktop 2>&1)" &&
  [ -z "$out" ] || { dpkg -r quorvel >/dev/null; fail "desktop-file-validate: $out"; }
appstreamcli validate --no-net /usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml >/dev/null ||
  { dpkg -r quorvel >/dev/null; fail "appstreamcli validate"; }

step "quorvel-cli as an ordinary user (nobody): the data in that user's home"
home="$work/user"
mkdir -p "$home"
chown nobody:nogroup "$home"
as_user() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$@"
}
user_job() {
  local about
  about="$(as_user quorvel-cli --version)" || return 1
  echo "$about"
  echo "$about" | grep -q "^数据文件夹：$home/.local/share/quorvel$" || return 1
  as_user quorvel-cli --pins none.ini import "$home/.local/share/quorvel/学生名册模板.xls" divide 4 \
    export "$home/全部班级.xls" report classes "$home/班级名单.pdf" >/dev/null || return 1
  [ "$(stat -c %s "$home/.local/share/quorvel/fenban.edb")" -gt 692 ] || return 1
  [ -s "$home/全部班级.xls" ] && [ "$(head -c 4 "$home/班级名单.pdf")" = "%PDF" ]
}
status=0
user_job || status=$?

step "dpkg -r"
files="$(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | grep -v '/$')"
dpkg -r quorvel >/dev/null || fail "dpkg -r"
[ "$status" = 0 ] || fail "quorvel-cli as an ordinary user"
for f in $files /usr/lib/quorvel /usr/share/doc/quorvel; do
  [ ! -e "$f" ] || fail "$f is left after dpkg -r"
done
[ -s "$home/.local/share/quorvel/fenban.edb" ] || fail "dpkg -r took the user's data"

# ---- The Windows packages, on a virtual display.
xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" "$version" "$dist" windows "$work"
echo "package tests passed"
