#!/usr/bin/env bash
# Makes the small image files in tests/images/ that tst_imageheader reads:
# the cases Qt cannot write (a resolution in EXIF or XMP only, JFIF in dots
# per centimetre or as an aspect ratio only, a TIFF in centimetres, WebP with
# EXIF, Photoshop files), each format cut short before its size, a file that
# is no image, and bare headers with sizes no real file of that size would
# be small enough to commit. The tests use the committed files; this script
# is how they were made, to make them again after a change.
#
# Needs ImageMagick's convert (imagemagick), exiftool (libimage-exiftool-perl)
# and python3; none of them is needed to build or test.
set -euo pipefail
cd "$(dirname "$0")/../tests/images"

# Grey pictures of 5 x 3 pixels: width and height differ, so that a swap shows.
# PNGs leave out the dates, which would change the files at every run.
picture() { convert -size 5x3 xc:gray50 -define png:exclude-chunk=date,time "$@"; }
# Sets tags in place, keeping no backup and no file dates of its own.
tags() { exiftool -q -overwrite_original "$@"; }

# JPEG. ImageMagick always writes a JFIF segment; -JFIF:all= removes it.
picture exif-only.jpg
tags -JFIF:all= -EXIF:XResolution=240 -EXIF:YResolution=240 -EXIF:ResolutionUnit=inches exif-only.jpg

picture -density 300 -units PixelsPerInch jfif-over-exif.jpg
tags -EXIF:XResolution=72 -EXIF:YResolution=72 -EXIF:ResolutionUnit=inches jfif-over-exif.jpg

picture exif-over-xmp.jpg
tags -JFIF:all= -EXIF:XResolution=150 -EXIF:YResolution=150 -EXIF:ResolutionUnit=inches \
    -XMP-tiff:XResolution=600 -XMP-tiff:YResolution=600 -XMP-tiff:ResolutionUnit=inches exif-over-xmp.jpg

picture xmp-only.jpg
tags -JFIF:all= -XMP-tiff:XResolution=600 -XMP-tiff:YResolution=600 -XMP-tiff:ResolutionUnit=inches xmp-only.jpg

# 118 dots per centimetre is 299.72 dpi: what 300 dpi becomes in whole dots per cm.
picture jfif-dots-per-cm.jpg
tags -JFIF:ResolutionUnit=cm -JFIF:XResolution=118 -JFIF:YResolution=118 jfif-dots-per-cm.jpg

# Unit 0: the densities give only the pixels' aspect ratio.
picture jfif-unitless-only.jpg
tags -JFIF:ResolutionUnit=none -JFIF:XResolution=1 -JFIF:YResolution=1 jfif-unitless-only.jpg

picture jfif-unitless-then-exif.jpg
tags -JFIF:ResolutionUnit=none -JFIF:XResolution=1 -JFIF:YResolution=1 \
    -EXIF:XResolution=200 -EXIF:YResolution=200 -EXIF:ResolutionUnit=inches jfif-unitless-then-exif.jpg

# JFIF declares 300 by 150 dpi; EXIF's 72 comes after it and does not count.
picture -density 300x150 -units PixelsPerInch jfif-differing.jpg
tags -EXIF:XResolution=72 -EXIF:YResolution=72 -EXIF:ResolutionUnit=inches jfif-differing.jpg

# PNG: pHYs in pixels per metre wins over EXIF; pHYs with unit 0 gives only
# the pixels' aspect ratio, and EXIF's resolution is the one that counts.
picture -density 300 -units PixelsPerInch phys-over-exif.png
tags -EXIF:XResolution=72 -EXIF:YResolution=72 -EXIF:ResolutionUnit=inches phys-over-exif.png
picture phys-unitless-then-exif.png
tags -PNG-pHYs:PixelUnits=Unknown -PNG-pHYs:PixelsPerUnitX=1 -PNG-pHYs:PixelsPerUnitY=1 \
    -EXIF:XResolution=200 -EXIF:YResolution=200 -EXIF:ResolutionUnit=inches phys-unitless-then-exif.png

# TIFF in pixels per centimetre: 240 per cm is 609.6 dpi.
picture -density 240 -units PixelsPerCentimeter tiff-cm.tif

# WebP has no resolution field of its own; EXIF gives it one.
picture -define webp:lossless=true exif.webp
tags -EXIF:XResolution=300 -EXIF:YResolution=300 -EXIF:ResolutionUnit=inches exif.webp

# Photoshop: ImageMagick writes the resolution into the file's own
# ResolutionInfo resource only; exiftool adds an EXIF block to the second.
picture -density 300 -units PixelsPerInch photoshop.psd
picture -density 300 -units PixelsPerInch photoshop-exif.psd
tags -EXIF:XResolution=200 -EXIF:YResolution=200 -EXIF:ResolutionUnit=inches photoshop-exif.psd

picture size.gif

# Each format cut short before its size is whole.
picture truncated-source.png
head -c 20 truncated-source.png >truncated.png   # signature and half of the IHDR width
picture truncated-source.jpg
head -c 20 truncated-source.jpg >truncated.jpg   # start of image and JFIF, no frame header
picture truncated-source.tif
head -c 8 truncated-source.tif >truncated.tif    # byte order and the offset of a missing directory
picture -define webp:lossless=true truncated-source.webp
head -c 16 truncated-source.webp >truncated.webp # RIFF and the first chunk's name only
picture -type truecolor truncated-source.bmp
head -c 20 truncated-source.bmp >truncated.bmp   # file header and half of the width
head -c 8 size.gif >truncated.gif                # signature and the width alone
head -c 20 photoshop.psd >truncated.psd          # signature, channels, height and half of the width
rm truncated-source.*

printf 'Not an image, whatever its name says.\n' >not-an-image.png

python3 - <<'PYTHON'
import struct
import zlib

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

# A PNG header of 60000 x 60000 pixels (grey, 8 bits) at 11811 pixels per
# metre (300 dpi), with an empty data chunk: the pixels are never read.
with open('huge.png', 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', 60000, 60000, 8, 0, 0, 0, 0))
            + chunk(b'pHYs', struct.pack('>IIB', 11811, 11811, 1))
            + chunk(b'IDAT', b'')
            + chunk(b'IEND', b''))

# Bare TIFF headers of 5 x 3 pixels with the resolution stored exactly as
# given, which neither ImageMagick nor exiftool do (they reduce a fraction):
# a directory of the size, the two resolutions and the unit (2 inch, 1 none);
# no pixel data follows.
def tiff(name, x, y, unit):
    entries = [(256, 3, 1, struct.pack('<HH', 5, 0)),   # ImageWidth
               (257, 3, 1, struct.pack('<HH', 3, 0)),   # ImageLength
               (282, 5, 1, struct.pack('<I', 8 + 2 + 5 * 12 + 4)),      # XResolution
               (283, 5, 1, struct.pack('<I', 8 + 2 + 5 * 12 + 4 + 8)),  # YResolution
               (296, 3, 1, struct.pack('<HH', unit, 0))]  # ResolutionUnit
    with open(name, 'wb') as f:
        f.write(b'II*\x00' + struct.pack('<I', 8) + struct.pack('<H', len(entries)))
        for tag, kind, count, value in entries:
            f.write(struct.pack('<HHI', tag, kind, count) + value)
        f.write(struct.pack('<I', 0) + struct.pack('<II', *x) + struct.pack('<II', *y))

tiff('rational-7200-100.tif', (7200, 100), (7200, 100), 2)    # 72 dpi
tiff('rational-thirds.tif', (1000, 3), (1000, 3), 2)          # 333.33 dpi
tiff('rational-tiny.tif', (1, 1000), (1, 1000), 2)            # 0.001 dpi: 0 to two decimals
tiff('rational-zero-denominator.tif', (300, 0), (300, 0), 2)
tiff('unit-none.tif', (300, 1), (300, 1), 1)

# A GIF whose screen is 0 pixels wide, 3 high, with no image after it.
with open('zero-width.gif', 'wb') as f:
    f.write(b'GIF89a' + struct.pack('<HHBBB', 0, 3, 0, 0, 0) + b';')

# A BMP header whose rows run top-down: 5 pixels wide and 3 high, stored as
# -3; 24 bits, no pixels.
with open('top-down.bmp', 'wb') as f:
    f.write(b'BM' + struct.pack('<IHHI', 54, 0, 0, 54)
            + struct.pack('<IiiHHIIiiII', 40, 5, -3, 1, 24, 0, 0, 11811, 11811, 0, 0))
PYTHON
