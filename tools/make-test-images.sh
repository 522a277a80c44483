#!/usr/bin/env bash
# Makes the small image files in tests/images/ that tst_imageheader reads:
# the cases Qt cannot write (a resolution in EXIF or XMP only, JFIF in dots
# per centimetre or as an aspect ratio only, a TIFF in centimetres, WebP with
# EXIF, Photoshop files and Photoshop resources in JPEG, BMP headers of each
# kind, 12-bit JPEG, resolutions stored as whole numbers, camera raw files in
# the form of a TIFF or of a HEIF, EXIF orientations, HEIF, AVIF and JPEG XL
# files turned, mirrored, cropped or tiled by their containers, HEIF files as
# heif-enc writes them and with the brands cameras write), each format
# cut short before its size, a file that is no image, and bare headers with
# sizes no real file of that size would be small enough to commit. The tests
# use the committed files; this script is how they were made, to make them
# again after a change.
#
# Needs ImageMagick's convert (imagemagick), exiftool (libimage-exiftool-perl),
# heif-enc (libheif-examples), cjxl (libjxl-tools) and python3; none of them
# is needed to build, and the tests need only ImageMagick, exiftool and djxl
# (libjxl-tools), to check what they read against.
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

def raw_tiff(name, kind, x, y, extra=(), header=b'II*\x00' + struct.pack('<I', 8), tail=b'', unit=2):
    start = len(header)
    entries = [(256, SHORT, [5]), (257, SHORT, [3])] + list(extra) \
        + [(282, kind, x), (283, kind, y), (296, SHORT, [unit])]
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
# TIFF headers with an XMP packet (tag 700): it declares the resolution only
# where the directory's own tags declare none.
def xmp_packet(dpi):
    return ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>'
            '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
            '<rdf:Description rdf:about="" xmlns:tiff="http://ns.adobe.com/tiff/1.0/" '
            f'tiff:XResolution="{dpi}/1" tiff:YResolution="{dpi}/1" tiff:ResolutionUnit="2"/>'
            '</rdf:RDF></x:xmpmeta><?xpacket end="w"?>').encode()
def with_xmp(name, x, y, unit, dpi):
    at = raw_tiff(name, RATIONAL, x, y, [(700, BYTE, [0] * 5)], unit=unit)
    raw_tiff(name, RATIONAL, x, y, [(700, BYTE, [0] * 5)], unit=unit, tail=xmp_packet(dpi))
    data = bytearray(open(name, 'rb').read())
    packet = xmp_packet(dpi)
    entry = data.index(struct.pack('<HHI', 700, BYTE, 5))
    data[entry:entry + 12] = struct.pack('<HHII', 700, BYTE, len(packet), at)
    open(name, 'wb').write(data)
with_xmp('tags-over-xmp.tif', [(300, 1)], [(300, 1)], 2, 72)
with_xmp('unit-none-then-xmp.tif', [(300, 1)], [(300, 1)], 1, 600)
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

# --- Orientation, HEIF (HEIC), AVIF and JPEG XL ---------------------------
#
# EXIF Orientation 1 to 8 in JPEG, with JFIF's 300 dpi; 5 to 8 turn the
# picture by a quarter. 9 is no orientation at all. Then one each in PNG
# eXIf, WebP, the TIFF tag of the first image and Photoshop's EXIF.
for n in 1 2 3 4 5 6 7 8 9; do
    picture -density 300 -units PixelsPerInch orientation-$n.jpg
    tags -n -EXIF:Orientation=$n orientation-$n.jpg
done
picture -density 300x150 -units PixelsPerInch orientation-6-differing.jpg
tags -n -EXIF:Orientation=6 orientation-6-differing.jpg
picture -density 300 -units PixelsPerInch orientation-6.png
tags -n -EXIF:Orientation=6 orientation-6.png
picture -define webp:lossless=true orientation-5.webp
tags -n -EXIF:Orientation=5 -EXIF:XResolution=300 -EXIF:YResolution=300 -EXIF:ResolutionUnit=2 orientation-5.webp
picture -density 300 -units PixelsPerInch orientation-8.tif
tags -n -IFD0:Orientation=8 orientation-8.tif
picture -density 300 -units PixelsPerInch orientation-7.psd
tags -n -EXIF:Orientation=7 orientation-7.psd

# HEIF and AVIF as ImageMagick writes them through libheif: a 5 x 3 picture
# is a grid of one 64 x 64 tile cut to size. heif-enc keeps a JPEG's EXIF,
# its orientation too, which a HEIF viewer does not apply: the container
# turns the picture with boxes of its own (irot, imir), added below.
picture plain.heic
picture plain.avif
picture heif-xmp-150.heic
tags -XMP-tiff:XResolution=150 -XMP-tiff:YResolution=150 -XMP-tiff:ResolutionUnit=inches heif-xmp-150.heic
picture avif-exif-300.avif
tags -EXIF:XResolution=300 -EXIF:YResolution=300 -EXIF:ResolutionUnit=inches avif-exif-300.avif
convert -size 6x4 xc:gray50 heif-source.jpg
tags -JFIF:all= -n -EXIF:Orientation=6 -EXIF:XResolution=300 -EXIF:YResolution=300 -EXIF:ResolutionUnit=2 heif-source.jpg
heif-enc -q 50 heif-source.jpg -o heif-exif-orientation-6.heic >/dev/null
# As heif-enc writes them: a 128 x 96 picture coded whole, with a thumbnail,
# EXIF declaring 300 dpi and XMP 150 (EXIF wins), as HEIC and as AVIF; and a
# 64 x 48 one, which libheif codes as a grid of one 64 x 64 tile cut to size
# (the grid described in the 'idat' box), with XMP alone declaring 150.
convert -size 128x96 gradient:gray20-gray80 heifenc-source.jpg
tags -JFIF:all= -EXIF:XResolution=300 -EXIF:YResolution=300 -EXIF:ResolutionUnit=inches \
    -XMP-tiff:XResolution=150 -XMP-tiff:YResolution=150 -XMP-tiff:ResolutionUnit=inches heifenc-source.jpg
heif-enc -q 50 --thumb 32 heifenc-source.jpg -o heifenc-thumbnail.heic >/dev/null
heif-enc -A -q 50 --thumb 32 heifenc-source.jpg -o heifenc-thumbnail.avif >/dev/null
convert -size 64x48 gradient:gray20-gray80 heifenc-grid-source.jpg
tags -JFIF:all= -XMP-tiff:XResolution=150 -XMP-tiff:YResolution=150 -XMP-tiff:ResolutionUnit=inches \
    heifenc-grid-source.jpg
heif-enc -q 50 heifenc-grid-source.jpg -o heifenc-grid-xmp-150.heic >/dev/null

# JPEG XL: a bare codestream (from a PNG), and a JPEG turned into JPEG XL,
# whose EXIF orientation cjxl makes the codestream's own and whose Exif box
# it compresses (brob). Containers with a plain Exif box, before and after
# the codestream, are made below.
picture jxl-source.png
cjxl jxl-source.png plain.jxl -d 0 >/dev/null 2>&1
convert -size 6x4 xc:gray50 jxl-source.jpg
tags -n -EXIF:Orientation=6 -EXIF:XResolution=300 -EXIF:YResolution=300 -EXIF:ResolutionUnit=2 jxl-source.jpg
cjxl jxl-source.jpg jpeg-orientation-6.jxl >/dev/null 2>&1
picture jxl-exif-source.jpg
tags -JFIF:all= -n -EXIF:Orientation=6 -EXIF:XResolution=300 -EXIF:YResolution=300 -EXIF:ResolutionUnit=2 \
    jxl-exif-source.jpg

python3 - <<'PYTHON'
import struct

def boxes(data):
    out, at = [], 0
    while at < len(data):
        size, kind = struct.unpack('>I4s', data[at:at + 8])
        size = size or len(data) - at
        out.append([kind, data[at + 8:at + size]])
        at += size
    return out

def box(kind, payload):
    return struct.pack('>I4s', 8 + len(payload), kind) + payload

def joined(children):
    return b''.join(box(k, p) for k, p in children)

def child(children, kind):
    return next(c for c in children if c[0] == kind)

# Rewrites a HEIF file: properties added to its primary item (after its
# own, in that order), its primary grid made of rows x columns of one tile,
# or its brands changed; every item stored in the file's data after the
# 'meta' box is moved by as much as the box grew.
def heif(name, out, props=(), grid=None, brands=None, spatial=None):
    top = boxes(open(name, 'rb').read())
    if brands:
        child(top, b'ftyp')[1] = brands[0] + b'\0\0\0\0' + b''.join(brands[1:])
    meta = child(top, b'meta')
    old_meta = len(meta[1])
    head, inner = meta[1][:4], boxes(meta[1][4:])
    primary = struct.unpack('>H', child(inner, b'pitm')[1][4:6])[0]
    iprp = child(inner, b'iprp')
    parts = boxes(iprp[1])
    ipco, ipma = child(parts, b'ipco'), child(parts, b'ipma')
    properties = boxes(ipco[1])
    version_flags = ipma[1][:4]
    wide = version_flags[3] & 1
    count = struct.unpack('>I', ipma[1][4:8])[0]
    at, entries = 8, []
    for _ in range(count):
        item = struct.unpack('>H', ipma[1][at:at + 2])[0]
        n = ipma[1][at + 2]
        size = 2 if wide else 1
        entries.append([item, [ipma[1][at + 3 + i * size:at + 3 + (i + 1) * size] for i in range(n)]])
        at += 3 + n * size
    own = next(e for e in entries if e[0] == primary)
    for kind, payload in props:
        properties.append([kind, payload])
        own[1].append(struct.pack('>H', 0x8000 | len(properties)) if wide else bytes([0x80 | len(properties)]))
    def primary_ispe(width, height):
        for a in own[1]:
            index = struct.unpack('>H', a)[0] & 0x7fff if wide else a[0] & 0x7f
            if properties[index - 1][0] == b'ispe':
                properties[index - 1][1] = b'\0\0\0\0' + struct.pack('>II', width, height)
    if grid:
        rows, columns, width, height, tile = grid
        child(inner, b'idat')[1] = struct.pack('>BBBBHH', 0, 0, rows - 1, columns - 1, width, height)
        iref = child(inner, b'iref')
        iref[1] = iref[1][:4] + box(b'dimg', struct.pack('>HH', primary, rows * columns)
                                    + struct.pack('>H', tile) * (rows * columns))
        primary_ispe(width, height)
    if spatial:
        primary_ispe(*spatial)
    ipco[1] = joined(properties)
    ipma[1] = version_flags + struct.pack('>I', len(entries)) + b''.join(
        struct.pack('>HB', item, len(a)) + b''.join(a) for item, a in entries)
    iprp[1] = joined(parts)
    meta[1] = head + joined(inner)
    delta = len(meta[1]) - old_meta
    iloc = child(inner, b'iloc')
    data = bytearray(iloc[1])
    version = data[0]
    offset_size, length_size = data[4] >> 4, data[4] & 15
    base_size, index_size = data[5] >> 4, (data[5] & 15) if version else 0
    fields = {4: '>I', 8: '>Q'}
    def moved(at, size):
        value = struct.unpack(fields[size], data[at:at + size])[0]
        data[at:at + size] = struct.pack(fields[size], value + delta)
    at = 8
    for _ in range(struct.unpack('>H', data[6:8])[0]):
        at += 2
        method = 0
        if version:
            method = data[at + 1] & 15
            at += 2
        at += 2
        base_at = at
        at += base_size
        extents = struct.unpack('>H', data[at:at + 2])[0]
        at += 2
        if method == 0 and base_size:
            moved(base_at, base_size)
        for _ in range(extents):
            at += index_size
            if method == 0 and not base_size:
                moved(at, offset_size)
            at += offset_size + length_size
    iloc[1] = bytes(data)
    meta[1] = head + joined(inner)
    open(out, 'wb').write(joined(top))

def irot(quarters):  # anticlockwise
    return (b'irot', bytes([quarters]))

def imir(axis):  # 0: about a vertical axis, 1: about a horizontal one
    return (b'imir', bytes([axis]))

def clap(width, height):  # centred
    return (b'clap', struct.pack('>IIIIiIiI', width, 1, height, 1, 0, 1, 0, 1))

heif('plain.heic', 'heif-rotated-90.heic', [irot(1)])
heif('plain.heic', 'heif-rotated-180.heic', [irot(2)])
heif('plain.heic', 'heif-mirrored.heic', [imir(0)])
heif('plain.heic', 'heif-mirrored-rotated-270.heic', [imir(1), irot(3)])
heif('plain.heic', 'heif-clean-aperture.heic', [clap(4, 2)])
heif('plain.heic', 'heif-clean-aperture-rotated.heic', [clap(4, 2), irot(1)])
heif('plain.avif', 'avif-rotated-270.avif', [irot(3)])
# Turned by a quarter by the container, and by EXIF too: seen 4 x 6, not 6 x 4.
heif('heif-exif-orientation-6.heic', 'heif-rotated-exif-orientation-6.heic', [irot(3)])
# A grid of 2 x 2 tiles (the one tile, four times), 100 x 120 out of 128 x 128.
heif('plain.heic', 'heif-grid-2x2.heic', grid=(2, 2, 100, 120, 1))
# Canon's CR3 is built the same way, with brand "crx ": a raw file, refused
# also when it names HEIF brands that libheif would read it by.
heif('plain.heic', 'camera.cr3', brands=[b'crx ', b'crx ', b'isom'])
heif('plain.heic', 'crx-with-heif-brands.cr3', brands=[b'crx ', b'crx ', b'mif1', b'heic'])
# An image that claims 300000 pixels a side.
heif('plain.heic', 'heif-huge.heic', spatial=(300000, 300000))
# A clean aperture of 3.5 x 2.5 pixels, which libheif rounds half up.
heif('plain.heic', 'heif-clean-aperture-halves.heic',
     [(b'clap', struct.pack('>IIIIiIiI', 7, 2, 5, 2, 0, 1, 0, 1))])

# Brands as some cameras and converters write them: "mif1" first, with the
# coding's brand among the others, or with no coding's brand at all (the
# primary item's coding tells). The 'ftyp' box keeps its length (its last
# brand repeats), so that nothing after it moves.
def rebranded(name, out, brands):
    data = bytearray(open(name, 'rb').read())
    size = struct.unpack('>I', data[:4])[0]
    compatible = brands[1:] + [brands[-1]] * ((size - 16) // 4)
    data[8:12] = brands[0]
    data[16:size] = b''.join(compatible[:(size - 16) // 4])
    open(out, 'wb').write(bytes(data))

rebranded('heifenc-thumbnail.heic', 'heifenc-mif1.heic', [b'mif1', b'mif1', b'heic', b'hevc'])
rebranded('heifenc-thumbnail.heic', 'mif1-only.heic', [b'mif1', b'mif1', b'miaf'])
rebranded('heifenc-thumbnail.avif', 'mif1-only.avif', [b'mif1', b'mif1', b'miaf'])

# JPEG XL containers around the bare codestream, with a plain Exif box (its
# orientation 6 is not the codestream's 1) before or after the codestream.
codestream = open('plain.jxl', 'rb').read()
assert codestream[:2] == b'\xff\x0a'
jpeg = open('jxl-exif-source.jpg', 'rb').read()
at = 2
while jpeg[at + 1] != 0xE1:
    at += 2 + struct.unpack('>H', jpeg[at + 2:at + 4])[0]
length = struct.unpack('>H', jpeg[at + 2:at + 4])[0]
tiff = jpeg[at + 4 + 6:at + 2 + length]
signature = box(b'JXL ', b'\r\n\x87\n') + box(b'ftyp', b'jxl \0\0\0\0jxl ')
exif = box(b'Exif', struct.pack('>I', 0) + tiff)
open('jxl-exif-first.jxl', 'wb').write(signature + exif + box(b'jxlc', codestream))
open('jxl-exif-last.jxl', 'wb').write(signature + box(b'jxlc', codestream) + exif)
# Cut short: within the HEIF's 'meta' box, the AVIF's, and the JPEG XL
# codestream's size header and the container's first box.
open('truncated.heic', 'wb').write(open('plain.heic', 'rb').read()[:120])
open('truncated.avif', 'wb').write(open('plain.avif', 'rb').read()[:120])
open('truncated.jxl', 'wb').write(codestream[:3])
open('truncated-container.jxl', 'wb').write((signature + box(b'jxlc', codestream))[:36])
PYTHON
rm heif-source.jpg heifenc-source.jpg heifenc-grid-source.jpg jxl-source.png jxl-source.jpg jxl-exif-source.jpg
