#!/usr/bin/python3
"""The portable zip: make_zip.py OUT.zip FOLDER NAME... puts the named files of FOLDER into a
folder Quorvel inside the zip. Names are written in GBK without the UTF-8 flag, the way the
zip tools of Chinese Windows (Windows 7's among them) read them."""
import sys
import time
import zipfile


class GbkName(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        return self.filename.encode("gbk"), self.flag_bits & ~0x800


def main():
    out, folder, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    stamp = time.localtime(time.time())[:6]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name in names:
            info = GbkName("Quorvel/" + name, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(f"{folder}/{name}", "rb") as f:
                z.writestr(info, f.read())


if __name__ == "__main__":
    main()
