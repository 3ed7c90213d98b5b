"""The one PNG writer of the picture scripts (standard library only).

The scripts that draw our own bitmaps and icons import it:
    sys.path.insert(0, <repo>/scripts); from pngwrite import write_png (or png_bytes)
"""
import struct
import zlib


def write_png(path, pixels):
    """Writes rows of RGBA tuples as an 8-bit RGBA PNG."""
    with open(path, "wb") as f:
        f.write(png_bytes(pixels))


def png_bytes(pixels):
    """Rows of RGBA tuples as the bytes of an 8-bit RGBA PNG file."""
    h = len(pixels)
    w = len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    return png
