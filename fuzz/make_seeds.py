#!/usr/bin/env python3
"""Writes the seed files of the fuzz targets fuzz_win_resources,
fuzz_app_input, fuzz_startup, fuzz_install, fuzz_sound, fuzz_wav, fuzz_birth_assets,
fuzz_dos_assets and the settings consumers of fuzz_settings into fuzz/corpus/<target>. Icons and cursors are
made by ImageMagick and icoutils, sounds by sox, archives by Info-ZIP; the
dialog and accelerator templates and the texts are written here. Every value
is invented. Run from the tree's root (needs convert, icotool, sox, zip)."""
import os
import shutil
import struct
import subprocess
import tempfile

CORPUS = os.path.join('fuzz', 'corpus')
WIN_EXE_BYTES = 832512
DOS_EXE_BYTES = 305030
FIXED_TIME = 315532800  # archive member times: 1980-01-01


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def run(*args, cwd=None):
    subprocess.run(args, check=True, cwd=cwd, stdout=subprocess.DEVNULL)


# ---- Window resources (selector 0 dialog, 1 accelerators, 2 icon, 3 cursor)

def text(s):
    return s.encode('cp1252') + b'\0'


def dialog(style, x, y, cx, cy, caption, items, font=None):
    out = struct.pack('<IBhhhh', style | (0x40 if font else 0), len(items), x, y, cx, cy)
    out += b'\0' + b'\0' + text(caption)
    if font:
        out += struct.pack('<H', font[0]) + text(font[1])
    for ix, iy, icx, icy, ident, istyle, cls, label in items:
        out += struct.pack('<hhhhHI', ix, iy, icx, icy, ident, istyle)
        out += bytes([cls]) if isinstance(cls, int) else text(cls)
        out += text(label) + b'\0'
    return out


WS_POPUP, WS_CHILD, WS_VISIBLE, WS_CAPTION = 0x80000000, 0x40000000, 0x10000000, 0x00C00000
WS_TABSTOP, WS_GROUP, DS_MODALFRAME = 0x00010000, 0x00020000, 0x80


def window_resources():
    t = 'fuzz_win_resources'
    child = WS_CHILD | WS_VISIBLE
    put(t, 'dialog_buttons', b'\0' + dialog(
        WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, 20, 10, 160, 90, 'Orders', [
            (4, 4, 40, 8, 10, child, 0x82, 'Army:'),
            (48, 4, 80, 12, 11, child | WS_TABSTOP, 0x81, ''),
            (4, 24, 60, 12, 12, child | WS_TABSTOP | WS_GROUP | 9, 0x80, 'March'),
            (4, 40, 60, 40, 13, child | WS_TABSTOP | 0x3, 0x83, ''),
            (4, 70, 40, 14, 1, child | WS_TABSTOP | WS_GROUP | 1, 0x80, 'OK'),
            (48, 70, 40, 14, 2, child | WS_TABSTOP, 0x80, 'Cancel'),
        ]))
    put(t, 'dialog_font_class', b'\0' + dialog(
        WS_POPUP | WS_CAPTION, 0, 0, 120, 60, 'Treaty', [
            (2, 2, 100, 10, 20, child, 'STATIC', 'Terms'),
            (2, 20, 100, 30, 21, child | WS_TABSTOP, 'LISTBOX', ''),
        ], font=(8, 'Helv')))
    # Accelerators: flags (1 virtual key, 4 shift, 8 control, 16 alt, 0x80
    # last), key, command.
    put(t, 'accelerators', b'\x01' + b''.join(
        struct.pack('<BHH', f, k, c) for f, k, c in
        [(1, 0x70, 101), (1 | 8, ord('S'), 102), (0, ord('q'), 103),
         (1 | 4 | 16, 0x2E, 104), (1 | 0x80, 0x0D, 105)]))
    with tempfile.TemporaryDirectory() as tmp:
        pic = os.path.join(tmp, 'p.png')
        run('convert', '-size', '32x32', 'gradient:#1a4d7f-#e0b020', '-depth', '8',
            '-colors', '16', 'PNG8:' + pic)
        ico = os.path.join(tmp, 'p.ico')
        run('icotool', '-c', '-o', ico, '-b', '4', pic)
        put(t, 'icon16', b'\x02' + group_of(open(ico, 'rb').read(), cursor=False))
        small = os.path.join(tmp, 's.png')
        run('convert', '-size', '16x16', 'xc:white', '+antialias', '-fill', 'black', '-draw',
            'polygon 0,0 0,12 8,8', '-transparent', 'white', 'PNG32:' + small)
        cur = os.path.join(tmp, 's.cur')
        run('icotool', '-c', '--cursor', '--hotspot-x=1', '--hotspot-y=1', '-b', '1', '-o', cur,
            small)
        put(t, 'cursor1', b'\x03' + group_of(open(cur, 'rb').read(), cursor=True))


def group_of(ico, cursor):
    """An .ico or .cur file as the target's input: the split, the group
    resource naming image 1, and the first image (a cursor's with its hot
    spot in front, as the CURSOR resource holds it)."""
    _, kind, count = struct.unpack_from('<HHH', ico, 0)
    w, h, colours, _, a, b, size, offset = struct.unpack_from('<BBBBHHII', ico, 6)
    image = ico[offset:offset + size]
    if cursor:
        # A directory entry of a group cursor: width, height (doubled),
        # planes, bits per pixel, bytes, id; the image starts with the hot spot.
        entry = struct.pack('<HHHHIH', w or 256, 2 * (h or 256), 1, 1, size + 4, 1)
        image = struct.pack('<HH', a, b) + image
    else:
        entry = struct.pack('<BBBBHHIH', w, h, colours, 0, a, b, size, 1)
    group = struct.pack('<HHH', 0, kind, 1) + entry
    return struct.pack('<H', len(group)) + group + image


# ---- The program's small inputs (0 command line, 1 script, 2 placement,
# ---- 3 owner file, 4 WAV check)

def app_input(sounds):
    t = 'fuzz_app_input'
    put(t, 'command_line', b'\x00' + b'\0'.join([
        b'--data', b'/games/zan', b'--window', b'800x600', b'--scale', b'2', b'--zoom', b'-1',
        b'--graphics', b'dos', b'--aspect', b'both', b'--filter', b'sharp', b'--crt', b'on']))
    put(t, 'command_line_bad', b'\x00--window\x000x99999')
    put(t, 'script', b'\x01' + b'100:key:36:cr;200:down:50;250:up:50;300:mods:1;'
        b'400:move:10,20;500:click:320,240;600:rclick:5,5;700:menu:Display/Fit;'
        b'800:snap:/x.png;900:quit')
    put(t, 'placement', b'\x02' + b'100 80 1280 800 0 0 1920 1040')
    put(t, 'placement_huge', b'\x02' + b'0 0 100 2147483647')
    put(t, 'owner', b'\x03' + b'4242\n/opt/zan64/zan64\nThe game runs already.\nZanovia\n')
    put(t, 'owner_other', b'\x03' + b'17\n/fuzz/zan64\n\n\n')
    put(t, 'wav', b'\x04' + sounds['mono8.wav'])


# ---- The start-up's module reads: even selector, a whole file padded; odd,
# ---- patches (3-byte offset, length, bytes) on the synthetic zan.exe.

def startup():
    t = 'fuzz_startup'
    put(t, 'synthetic', b'\x01')
    # The MZ header's pointer to the NE header moved.
    put(t, 'patch_lfanew', b'\x01' + b'\x00\x00\x3c\x02' + b'\x80\x00')
    put(t, 'patch_tail', b'\x01' + b'\x0c\x00\x00\x08' + b'\xff' * 8)
    ne = os.path.join(CORPUS, 'fuzz_ne', 'module')
    if os.path.exists(ne):
        put(t, 'padded_module', b'\x00' + open(ne, 'rb').read())


# ---- The install layer: 0 Windows archive, 1 DOS archive, 2 sounds
# ---- archive, 3 a single sound file.

def archive(tmp, name, files):
    root = os.path.join(tmp, name + '.d')
    os.makedirs(root)
    for rel, data in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
        os.utime(path, (FIXED_TIME, FIXED_TIME))
    for d, _, _ in os.walk(root):
        os.utime(d, (FIXED_TIME, FIXED_TIME))
    out = os.path.join(tmp, name + '.zip')
    run('zip', '-q', '-X', '-9', '-r', out, '.', cwd=root)
    return open(out, 'rb').read()


def install(sounds):
    t = 'fuzz_install'
    with tempfile.TemporaryDirectory() as tmp:
        put(t, 'win_zip', b'\x00' + archive(tmp, 'win', {
            'Zanovia/zan.exe': b'\0' * WIN_EXE_BYTES,
            'Zanovia/readme..txt': b'Invented notes.\n',
            'Zanovia/data/map.rsc': b'\x01\x02\x03\x04' * 8}))
        put(t, 'dos_zip', b'\x01' + archive(tmp, 'dos', {
            'ZANDOS/ZAN.EXE': b'MZ' + b'\0' * (DOS_EXE_BYTES - 2),
            'ZANDOS/ZAN.DAT': b'\x10' * 64}))
        put(t, 'sounds_zip', b'\x02' + archive(tmp, 'snd', {
            'MusicSfx/' + n: sounds[s] for n, s in
            [('opening.wav', 'mono8.wav'), ('CANNON.WAV', 'stereo16.wav')]}))
    put(t, 'sound_file', b'\x03' + sounds['mono8.wav'])


# ---- The sound player.

def make_sounds(tmp):
    forms = {
        'mono8.wav': ['-r', '11025', '-c', '1', '-b', '8', '-e', 'unsigned-integer'],
        'stereo16.wav': ['-r', '22050', '-c', '2', '-b', '16', '-e', 'signed-integer'],
        'ulaw.wav': ['-r', '8000', '-c', '1', '-e', 'u-law'],
        'adpcm.wav': ['-r', '8000', '-c', '1', '-e', 'ima-adpcm'],
    }
    out = {}
    for name, opts in forms.items():
        path = os.path.join(tmp, name)
        run('sox', '-R', '-D', '-n', *opts, path, 'synth', '0.02', 'sine', '440')
        out[name] = open(path, 'rb').read()
    return out


# ---- Our own WAV checks: the sound player's files and the cases of the rule.

def riff(chunks):
    return b'RIFF' + struct.pack('<I', 4 + len(chunks)) + b'WAVE' + chunks


def chunk(tag, body, stated=None):
    size = len(body) if stated is None else stated
    return tag + struct.pack('<I', size) + body + (b'\0' if len(body) & 1 else b'')


def fmt(channels, rate, bits, tag=1):
    block = channels * bits // 8
    return chunk(b'fmt ', struct.pack('<HHIIHH', tag, channels, rate, rate * block, block, bits))


def wav_checks(sounds):
    t = 'fuzz_wav'
    for name in ('mono8.wav', 'stereo16.wav'):
        put(t, name, sounds[name])
    frames = bytes(range(64))
    put(t, 'cut_short', riff(fmt(1, 8000, 8) + chunk(b'data', frames, 4096)))
    put(t, 'chunks_around_data', riff(chunk(b'LIST', b'INFOabc') + fmt(2, 22050, 16) +
                                      chunk(b'data', frames) + chunk(b'junk', b'x' * 9)))
    put(t, 'one_hertz', riff(fmt(1, 1, 8) + chunk(b'data', b'\x80' * 300)))
    put(t, 'two_formats', riff(fmt(1, 11025, 8) + fmt(2, 44100, 16) + chunk(b'data', frames)))
    put(t, 'riff_size_wrong', b'RIFF\xff\xff\xff\x7fWAVE' + fmt(1, 11025, 16) +
        chunk(b'data', frames))


# ---- The Birth replica's readers: 0 a resource file (as ZanData4.rsc),
# ---- 1 a ZnPc picture, 2 a STR# list. Big-endian, as the game's files.

def znpc(width, height, colours):
    # Code size 2; every pixel a literal after a clear code, so the string
    # table never grows: codes of 3 bits, then the end code.
    bits, count = 0, 0
    for k in range(width * height):
        for code in (4, k % 4):
            bits |= code << count
            count += 3
    bits |= 5 << count
    count += 3
    coded = bits.to_bytes((count + 7) // 8, 'little')
    palette = b''.join(bytes([17 * i, 255 - 17 * i, 9 * i]) for i in range(colours))
    return (struct.pack('>HHBB', width, height, 2, colours - 1) + palette +
            bytes([len(coded)]) + coded + b'\0')


def str_list(strings):
    return struct.pack('>H', len(strings)) + b''.join(bytes([len(t)]) + t for t in strings)


def rsc(resources):
    # Header, the data (a length word and the bytes each), then the map:
    # 28 bytes, the type count, the type entries, the references.
    data = b''
    offsets = []
    for _, _, body in resources:
        offsets.append(len(data))
        data += struct.pack('>I', len(body)) + body
    types = []
    for code, _, _ in resources:
        if code not in types:
            types.append(code)
    entries, refs = b'', b''
    for code in types:
        mine = [(rid, off) for (c, rid, _), off in zip(resources, offsets) if c == code]
        entries += code + struct.pack('>HH', len(mine) - 1, 2 + 8 * len(types) + len(refs))
        for rid, off in mine:
            refs += struct.pack('>hhB', rid, -1, 0) + off.to_bytes(3, 'big') + b'\0' * 4
    map_body = b'\0' * 24 + struct.pack('>HH', 28, 28 + 2 + len(entries) + len(refs))
    map_body += struct.pack('>H', len(types) - 1) + entries + refs
    map_at = 16
    data_at = map_at + len(map_body)
    return struct.pack('>IIII', data_at, map_at, len(data), len(map_body)) + map_body + data


def birth_assets():
    t = 'fuzz_birth_assets'
    pictures = [(b'ZnPc', 128 + i, znpc(3 + i, 2, 4)) for i in range(8)]
    captions = (b'STR#', 139, str_list([b'Caption one', b'', b'The third caption']))
    put(t, 'store_small', b'\x00' + rsc(pictures + [captions]))
    put(t, 'store_no_captions', b'\x00' + rsc(pictures))
    put(t, 'picture_small', b'\x01' + znpc(5, 4, 4))
    put(t, 'list_small', b'\x02' + str_list([b'a', b'bc', b'\xff' * 3]))


def settings():
    t = 'fuzz_settings'
    put(t, 'consumers', b'window_mac=40 30 1024 768 0 0 1920 1040\nmaximized=1\n'
        b'layout_screen=1280x800\nmap_zoom=-2\nzoom=1\nscale_mode=fit\nfilter=sharp\n'
        b'aspect_4_3=1\naspect_play_4_3=1\ngraphics=dos\nfullscreen=0\n')
    put(t, 'consumers_huge', b'window_mac=0 0 20000 20000\nlayout_screen=99999x1\n'
        b'map_zoom=7\n')


# ---- The DOS asset set: flags, then changes to one of the synthetic edition's files

ZIP, DIGESTS, DEFLATE, UNDER_FOLDER = 1, 2, 4, 8
OVERWRITE, CUT, APPEND, REMOVE, LOWER_NAME = range(5)
ROW_EXE, ROW_DRIVER, ROW_FONTS, ROW_SP299, ROW_SP257_PAL = 0, 1, 2, 102, 146
ROW_BLURB0, ROW_CREDITS, ROW_KING, ROW_STORY, ROW_UNPACKED = 147, 152, 155, 157, 158


def change(row, op, offset, data=b''):
    return struct.pack('<BB', row, op) + offset.to_bytes(3, 'little') + bytes([len(data)]) + data


def dos_assets():
    t = 'fuzz_dos_assets'
    put(t, 'folder', bytes([0]))
    put(t, 'folder_digests', bytes([DIGESTS]))
    put(t, 'zip', bytes([ZIP]))
    put(t, 'zip_under_folder_digests', bytes([ZIP | UNDER_FOLDER | DIGESTS]))
    put(t, 'exe_packed_bytes', bytes([0]) + change(ROW_EXE, OVERWRITE, 0x4A000, b'\xff' * 8))
    put(t, 'exe_header', bytes([ZIP]) + change(ROW_EXE, OVERWRITE, 2, b'\x00\x00\x40\x00'))
    put(t, 'unpacked_instead', bytes([0]) + change(ROW_EXE, REMOVE, 0))
    put(t, 'unpacked_bytes', bytes([0]) + change(ROW_UNPACKED, OVERWRITE, 0x2B100, b'\x07' * 16))
    put(t, 'unpacked_digests', bytes([ZIP | DIGESTS]) + change(ROW_EXE, REMOVE, 0))
    put(t, 'driver_header', bytes([0]) + change(ROW_DRIVER, OVERWRITE, 8, b'\xff\xff\x00\x01'))
    put(t, 'fonts_cut', bytes([0]) + change(ROW_FONTS, CUT, 400))
    put(t, 'sheet_deflated', bytes([ZIP | DEFLATE]) +
        change(ROW_SP299, OVERWRITE, 40, bytes(range(32))))
    put(t, 'palette_longer', bytes([0]) + change(ROW_SP257_PAL, APPEND, 0, b'\x01\x02'))
    put(t, 'sections_head', bytes([ZIP]) + change(ROW_BLURB0, OVERWRITE, 530, b'*MARCH\r\n'))
    put(t, 'lines_lower_name', bytes([ZIP | UNDER_FOLDER]) + change(ROW_CREDITS, LOWER_NAME, 0) +
        change(ROW_CREDITS, OVERWRITE, 5, b'\r\n\r\n\x1a'))
    put(t, 'required_missing', bytes([ZIP]) + change(ROW_KING, REMOVE, 0))
    put(t, 'digest_differs', bytes([DIGESTS]) + change(ROW_STORY, OVERWRITE, 0, b'x'))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        sounds = make_sounds(tmp)
    for name, data in sounds.items():
        put('fuzz_sound', name, data)
    window_resources()
    app_input(sounds)
    startup()
    install(sounds)
    wav_checks(sounds)
    birth_assets()
    settings()
    dos_assets()


if __name__ == '__main__':
    main()
