#!/usr/bin/env bash
# Writes the packages into DIST from programs already built:
#   make-packages.sh VERSION X64_BUILD X86_BUILD LINUX_BUILD DIST
# X64_BUILD and X86_BUILD are Windows builds (src/win/quorvel.exe, src/cli/quorvel-cli.exe),
# LINUX_BUILD a Linux Release build with the Qt program. Writes Quorvel-VERSION-x64.msi and
# -x86.msi, quorvel-VERSION-win64.zip and -win32.zip, quorvel_VERSION_amd64.deb.
set -euo pipefail
absolute() { mkdir -p "$1" && cd "$1" && pwd; }
version="$1" x64="$(absolute "$2")" x86="$(absolute "$3")" linux="$(absolute "$4")"
dist="$(absolute "$5")"
here="$(cd "$(dirname "$0")" && pwd)"
src="$(dirname "$here")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rm -f "$dist"/Quorvel-*.msi "$dist"/quorvel-*.zip "$dist"/quorvel_*.deb

# The Windows programs are checked as files first: the 32-bit ones cannot run here.
for build in "$x64:x64" "$x86:x86"; do
  dir="${build%:*}" arch="${build##*:}"
  for program in src/win/quorvel.exe src/cli/quorvel-cli.exe; do
    manifest=OFF
    [ "$program" = src/win/quorvel.exe ] && manifest=ON
    cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DEXE="$dir/$program" -DARCH="$arch" \
      -DMANIFEST="$manifest" -DSTRIPPED=ON -DFUNCTIONS="$src/tests/win/windows7_imports.txt" \
      -P "$src/tests/win/check_imports.cmake"
  done
done

# An MSI and a zip for each architecture.
for build in "$x64:x64:win64" "$x86:x86:win32"; do
  IFS=: read -r dir arch bits <<<"$build"
  stage="$work/msi-$arch"
  mkdir -p "$stage"
  cp "$dir/src/win/quorvel.exe" "$dir/src/cli/quorvel-cli.exe" "$src/src/win/quorvel.ico" \
     "$here/windows/quorvel.installed" "$here/windows/quorvel.wxs" "$stage/"
  msi="$dist/Quorvel-$version-$arch.msi"
  (cd "$stage" && wixl -a "$arch" -D Version="$version" -D Arch="$arch" -o "$msi" quorvel.wxs)
  # What wixl cannot write: the code page of the Chinese texts, the texts themselves and the
  # desktop shortcut's condition.
  cp "$here/windows/codepage.idt" "$stage/_ForceCodepage.idt"
  cp "$here/windows/desktop-condition.idt" "$stage/Condition.idt"
  (cd "$stage" && msibuild "$msi" -i _ForceCodepage.idt && msibuild "$msi" -i Condition.idt)
  # The package's own language in its summary (wixl writes English, 1033, whatever it is told).
  platform=x64
  [ "$arch" = x86 ] && platform=Intel
  msibuild "$msi" -s Quorvel Quorvel "$platform;2052"
  while IFS=$'\t' read -r table column key_column key text; do
    case "$table" in ''|'#'*) continue ;; esac
    msibuild "$msi" -q "UPDATE \`$table\` SET \`$column\` = '$text' WHERE \`$key_column\` = '$key'"
  done <"$here/windows/chinese-texts.txt"

  zipdir="$work/zip-$arch"
  mkdir -p "$zipdir"
  cp "$dir/src/win/quorvel.exe" "$dir/src/cli/quorvel-cli.exe" "$zipdir/"
  cp "$here/windows/portable-readme.txt" "$zipdir/说明.txt"
  /usr/bin/python3 "$here/windows/make_zip.py" "$dist/quorvel-$version-$bits.zip" "$zipdir" \
    quorvel.exe quorvel-cli.exe 说明.txt
done

# The Debian package: the programs and the PDF module as installed, stripped; the marker that
# sends the data to each user's own folder; desktop entry, icons, metadata, manual pages.
root="$work/deb"
DESTDIR="$root" cmake --install "$linux" --prefix /usr --strip >/dev/null
# As Debian's own packages are stripped: no compiler comments or notes either.
strip --remove-section=.comment --remove-section=.note "$root"/usr/bin/* "$root"/usr/lib/quorvel/*.so
chmod 0644 "$root"/usr/lib/quorvel/*.so
install -m0644 "$here/linux/quorvel.installed" "$root/usr/lib/quorvel/quorvel.installed"
install -Dm0644 "$here/linux/org.quorvel.Quorvel.desktop" \
  "$root/usr/share/applications/org.quorvel.Quorvel.desktop"
install -d "$root/usr/share/metainfo"
sed "s/@VERSION@/$version/" "$here/linux/org.quorvel.Quorvel.metainfo.xml" \
  >"$root/usr/share/metainfo/org.quorvel.Quorvel.metainfo.xml"
/usr/bin/python3 - "$src/src/win/quorvel.ico" "$root/usr/share/icons/hicolor" <<'PY'
import os, sys
from PIL import Image
ico, out = sys.argv[1], sys.argv[2]
for size in (16, 24, 32, 48, 256):
    image = Image.open(ico)
    image.size = (size, size)  # picks the icon's own picture of that size
    folder = f"{out}/{size}x{size}/apps"
    os.makedirs(folder, exist_ok=True)
    image.convert("RGBA").save(f"{folder}/quorvel.png")
PY
install -d "$root/usr/share/man/man1" "$root/usr/share/doc/quorvel"
for page in quorvel.1 quorvel-cli.1; do
  sed "s/@VERSION@/$version/" "$here/linux/$page" | gzip -9n >"$root/usr/share/man/man1/$page.gz"
done
install -m0644 "$here/linux/copyright" "$root/usr/share/doc/quorvel/copyright"
sed "s/@VERSION@/$version/" "$here/linux/changelog" | gzip -9n >"$root/usr/share/doc/quorvel/changelog.gz"
find "$root" -type d -exec chmod 0755 {} +

# Dependencies from the libraries the programs link, as Debian's own packages do it.
mkdir -p "$work/shlibs/debian"
printf 'Source: quorvel\n\nPackage: quorvel\nArchitecture: amd64\n' >"$work/shlibs/debian/control"
depends="$(cd "$work/shlibs" && dpkg-shlibdeps -O "$root/usr/bin/quorvel" "$root/usr/bin/quorvel-cli" \
  "$root"/usr/lib/quorvel/*.so 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
install -d "$root/DEBIAN"
size="$(du -sk --exclude=DEBIAN "$root" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
  "$here/linux/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
dpkg-deb --root-owner-group -Zxz --build "$root" "$dist/quorvel_${version}_amd64.deb" >/dev/null
ls -l "$dist"
