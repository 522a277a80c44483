#!/usr/bin/env bash
# Makes the small image files in tests/images/ that tst_imageheader reads:
# the cases Qt cannot write (a resolution in EXIF or XMP only, JFIF in dots
# per centimetre or as an aspect ratio only, a TIFF in centimetres, WebP with
# EXIF, Photoshop files and Photoshop resources in JPEG, BMP headers of each
# kind, 12-bit JPEG, resolutions stored as whole numbers, camera raw files in
# the form of a TIFF), each format cut short before its size, a file that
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
# ResolutionInfo resource only; exiftool adds an EXIF block to the second,
# which the resource wins over, and rewrites the resource in the others: a
# resolution of 150, and the units Photoshop shows it in set to centimetres,
# which leaves the stored resolution per inch (exiftool and ImageMagick read
# it as 300 dpi, that is 118.11 per cm).
picture -density 300 -units PixelsPerInch photoshop.psd
picture -density 300 -units PixelsPerInch photoshop-exif.psd
tags -EXIF:XResolution=200 -EXIF:YResolution=200 -EXIF:ResolutionUnit=inches photoshop-exif.psd
picture -density 300 -units PixelsPerInch photoshop-150.psd
tags -Photoshop:XResolution=150 -Photoshop:YResolution=150 photoshop-150.psd
picture -density 300 -units PixelsPerInch photoshop-shown-in-cm.psd
tags -Photoshop:DisplayedUnitsX=cm -Photoshop:DisplayedUnitsY=cm photoshop-shown-in-cm.psd

# BMP: pixels per metre in the 40-byte header (BMP3:, 300 dpi is 11811) and
# in the V4 one that ImageMagick writes by default (72 dpi is 2834), or
# differing; the 12-byte OS/2 header (BMP2:) has 16-bit sizes and no resolution.
picture -density 300 -units PixelsPerInch BMP3:bmp-info-300.bmp
picture -density 72 -units PixelsPerInch bmp-v4-72.bmp
picture -density 300x150 -units PixelsPerInch BMP3:bmp-differing.bmp
picture -density 300 -units PixelsPerInch BMP2:bmp-core.bmp

# A 12-bit JPEG header: ImageMagick here writes 8 bits, and only the header
# is read, so the frame header's precision byte is made 12 (or 9, which no
# JPEG has).
picture -density 300 -units PixelsPerInch twelve-bit.jpg
picture -density 300 -units PixelsPerInch nine-bit.jpg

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

# Sources of the JPEGs with Photoshop resources made below.
picture exif-72.jpg
tags -JFIF:all= -EXIF:XResolution=72 -EXIF:YResolution=72 -EXIF:ResolutionUnit=inches exif-72.jpg
picture -density 150 -units PixelsPerInch jfif-150.jpg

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

# TIFF headers whose resolutions are stored as another type than RATIONAL,
# as some cameras write them, and camera raw files in the form of a TIFF. The
# directory holds the size (SHORT), any extra entries, the resolutions and
# the unit (inches); values over 4 bytes follow the directory.
SHORT, LONG, RATIONAL, SSHORT, SLONG, FLOAT, DOUBLE, BYTE = 3, 4, 5, 8, 9, 11, 12, 1
def packed(kind, value):
    return {SHORT: '<H', LONG: '<I', SSHORT: '<h', SLONG: '<i', FLOAT: '<f', DOUBLE: '<d',
            RATIONAL: '<II', BYTE: '<B'}[kind]

def raw_tiff(name, kind, x, y, extra=(), header=b'II*\x00' + struct.pack('<I', 8), tail=b''):
    start = len(header)
    entries = [(256, SHORT, [5]), (257, SHORT, [3])] + list(extra) \
        + [(282, kind, x), (283, kind, y), (296, SHORT, [2])]
    entries.sort()
    after = start + 2 + 12 * len(entries) + 4
    directory, values = b'', b''
    for tag, typ, items in entries:
        data = b''.join(struct.pack(packed(typ, v), *(v if isinstance(v, tuple) else (v,))) for v in items)
        if len(data) <= 4:
            field = data.ljust(4, b'\0')
        else:
            field = struct.pack('<I', after + len(values))
            values += data
        directory += struct.pack('<HHI', tag, typ, len(items)) + field
    body = header + struct.pack('<H', len(entries)) + directory + struct.pack('<I', 0) + values
    with open(name, 'wb') as f:
        f.write(body + tail)
    return len(body)  # where `tail` starts

raw_tiff('resolution-short.tif', SHORT, [72], [72])
raw_tiff('resolution-long.tif', LONG, [300], [300])
raw_tiff('resolution-signed-short.tif', SSHORT, [96], [96])
raw_tiff('resolution-signed-long.tif', SLONG, [-300], [-300])  # negative: none
raw_tiff('resolution-float.tif', FLOAT, [150.5], [150.5])
raw_tiff('resolution-double.tif', DOUBLE, [1000 / 3], [1000 / 3])
raw_tiff('resolution-byte.tif', BYTE, [200], [200])
# DNG: a DNGVersion tag (0xC612, four bytes 1.4.0.0).
raw_tiff('dng-version.tif', RATIONAL, [(300, 1)], [(300, 1)], [(0xC612, BYTE, [1, 4, 0, 0])])
# A first directory that says it is a reduced-resolution image (NEF's thumbnail)...
raw_tiff('reduced-resolution.tif', RATIONAL, [(300, 1)], [(300, 1)], [(254, LONG, [1])])
# ... while a page of a multi-page document (bit 1) is the picture itself.
raw_tiff('page-of-several.tif', RATIONAL, [(300, 1)], [(300, 1)], [(254, LONG, [2])])
# Phase One IIQ: the raw data is a maker note that starts "IIII" and "Raw"
# backwards (exiftool's test), in an EXIF directory after the first one;
# beside it, a maker note of another kind, which changes nothing.
def with_maker_note(name, note):
    exif_ifd = [(0x8769, LONG, [0])]
    at = raw_tiff(name, RATIONAL, [(300, 1)], [(300, 1)], exif_ifd)
    entry = struct.pack('<HHII', 0x927C, 7, len(note), at + 2 + 12 + 4)
    raw_tiff(name, RATIONAL, [(300, 1)], [(300, 1)], [(0x8769, LONG, [at])],
             tail=struct.pack('<H', 1) + entry + struct.pack('<I', 0) + note)
with_maker_note('phase-one.tif', b'IIIITwaR' + bytes(24))
with_maker_note('maker-note.tif', b'Nikon\0\x02\x10\0\0' + bytes(22))
# Canon CR2: "CR", version 2.0 and the raw directory's offset after the TIFF header.
raw_tiff('canon.cr2', RATIONAL, [(300, 1)], [(300, 1)],
         header=b'II*\x00' + struct.pack('<I', 16) + b'CR\x02\x00' + struct.pack('<I', 0))

# JPEG frame header precision: 12, and 9, which no JPEG process has.
for name, bits in (('twelve-bit.jpg', 12), ('nine-bit.jpg', 9)):
    data = bytearray(open(name, 'rb').read())
    sof = data.index(b'\xff\xc0')
    data[sof + 4] = bits
    open(name, 'wb').write(data)

# JPEG with Photoshop's ResolutionInfo in an APP13 segment, which exiftool
# does not add where there is none: 16.16 fixed pixels per inch, after a
# block with a name of odd length and odd-sized data to walk past.
def resource(ident, data, name=b''):
    pascal = bytes([len(name)]) + name
    pascal += b'\0' * (len(pascal) % 2)
    return b'8BIM' + struct.pack('>H', ident) + pascal + struct.pack('>I', len(data)) + data \
        + b'\0' * (len(data) % 2)

def resolution_info(x, y):
    return resource(0x03ED, struct.pack('>IHHIHH', int(x * 65536), 1, 1, int(y * 65536), 1, 1))

def with_app13(source, name, resources, split=None):
    data = open(source, 'rb').read()
    pieces = [resources] if split is None else [resources[:split], resources[split:]]
    segments = b''.join(b'\xff\xed' + struct.pack('>H', 2 + 14 + len(p)) + b'Photoshop 3.0\0' + p
                        for p in pieces)
    # After the JFIF segment, if any, as Photoshop writes it.
    at = 2 + (2 + struct.unpack('>H', data[4:6])[0] if data[2:4] == b'\xff\xe0' else 0)
    with open(name, 'wb') as f:
        f.write(data[:at] + segments + data[at:])

other = resource(0x0425, b'abc', b'odd')  # a name of 3 and 3 bytes of data
with_app13('exif-72.jpg', 'photoshop-over-exif.jpg', other + resolution_info(300, 300))
with_app13('jfif-150.jpg', 'jfif-over-photoshop.jpg', resolution_info(300, 300))
with_app13('exif-72.jpg', 'photoshop-differing.jpg', resolution_info(300, 150))
# The blocks cut in two across two segments, in the middle of the record.
with_app13('exif-72.jpg', 'photoshop-split.jpg', other + resolution_info(240, 240), len(other) + 14)

# A BMP 12-byte header of 127 x 64 pixels (24 bits, no pixels), the size
# that the 40-byte layout reads as 4194431 x 524289; a header of 13 bytes,
# which no BMP has; and a 40-byte header whose resolution is negative.
def bmp(name, info):
    with open(name, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(info), 0, 0, 14 + len(info)) + info)
bmp('bmp-core-127x64.bmp', struct.pack('<IHHHH', 12, 127, 64, 1, 24))
bmp('bmp-header-13.bmp', struct.pack('<IHHHHB', 13, 127, 64, 1, 24, 0))
bmp('bmp-negative-resolution.bmp', struct.pack('<IiiHHIIiiII', 40, 5, 3, 1, 24, 0, 0, -11811, -11811, 0, 0))

# A GIF whose screen is 0 pixels wide, 3 high, with no image after it.
with open('zero-width.gif', 'wb') as f:
    f.write(b'GIF89a' + struct.pack('<HHBBB', 0, 3, 0, 0, 0) + b';')

# A BMP header whose rows run top-down: 5 pixels wide and 3 high, stored as
# -3; 24 bits, no pixels.
with open('top-down.bmp', 'wb') as f:
    f.write(b'BM' + struct.pack('<IHHI', 54, 0, 0, 54)
            + struct.pack('<IiiHHIIiiII', 40, 5, -3, 1, 24, 0, 0, 11811, 11811, 0, 0))
PYTHON
rm exif-72.jpg jfif-150.jpg
