#!/usr/bin/env python3
"""Writes the good and bad files of tests/corpus/ from the published layouts of each format.

The files are checked in; this script says how each was made and remakes them. It packs
every field itself (little-endian, at the offsets of the format descriptions), so nothing
here comes from the door's own code. Run it from anywhere: python3 tests/corpus/make_corpus.py
"""
import os
import struct

ROOT = os.path.dirname(os.path.abspath(__file__))


def image(size, parts, fill=0):
    """`size` bytes of `fill` with each (offset, bytes-or-text) part written in."""
    out = bytearray([fill]) * size
    for offset, value in parts:
        data = value.encode("cp437") if isinstance(value, str) else bytes(value)
        assert offset + len(data) <= size, (offset, len(data), size)
        out[offset:offset + len(data)] = data
    return bytes(out)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def pascal(text, capacity):
    """A length-prefixed text field of `capacity` characters."""
    data = text.encode("cp437")[:capacity]
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def write(fmt, kind, name, data):
    path = os.path.join(ROOT, fmt, kind, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def squish_hash(name):
    """The index hash, as the reference library computes it (bytes >= 0x80 sign-extended)."""
    h = 0
    for c in name.encode("cp437"):
        if 65 <= c <= 90:
            c += 32
        if c >= 128:
            c = (c - 256) & 0xFFFFFFFF
        h = ((h << 4) + c) & 0xFFFFFFFF
        g = h & 0xF0000000
        if g:
            h |= (g >> 24) | g
    return h & 0x7FFFFFFF


# --- Squish ---------------------------------------------------------------------------

def sq_base_header(num, uid, begin, last, free, last_free, end, name="muffin", length=256):
    return image(length, [(0, u16(length)), (4, u32(num)), (8, u32(num)), (20, u32(uid)), (24, name),
                          (104, u32(begin)), (108, u32(last)), (112, u32(free)), (116, u32(last_free)),
                          (120, u32(end)), (130, u16(28))])


def sq_frame(next_, prev, frame_length, msg_length, frame_type=0, ident=0xAFAE4453):
    return image(28, [(0, u32(ident)), (4, u32(next_)), (8, u32(prev)), (12, u32(frame_length)),
                      (16, u32(msg_length)), (20, u32(0)), (24, u16(frame_type))])


def sq_message(frm, to, subj, text):
    body = text.encode("cp437") + b"\0"
    header = image(238, [(0, u32(0x100)), (4, frm), (40, to), (76, subj),
                         (148, u16(1) + u16(234) + u16(56) + u16(0)),
                         (164, u16(0x22E5) + u16(0x73C0)), (168, u16(0x22E5) + u16(0x73C0)),
                         (218, "05 Jul 97  14:30:00")])
    return header + body


def squish_base(messages, free_after_first=0):
    """A base of message frames back to back (an optional free frame after the first);
    returns (sqd, sqi)."""
    offsets, frames, at = [], [], 256
    free_at = 0
    for i, (frm, to, subj, text) in enumerate(messages):
        msg = sq_message(frm, to, subj, text)
        offsets.append(at)
        frames.append([at, len(msg), msg])
        at += 28 + len(msg)
        if i == 0 and free_after_first:
            free_at = at
            at += 28 + free_after_first
    data = bytearray()
    for i, (ofs, length, msg) in enumerate(frames):
        nxt = offsets[i + 1] if i + 1 < len(offsets) else 0
        prv = offsets[i - 1] if i > 0 else 0
        data += sq_frame(nxt, prv, length, length) + msg
        if i == 0 and free_after_first:
            data += sq_frame(0, 0, free_after_first, 0, frame_type=1) + bytes(free_after_first)
    header = sq_base_header(len(messages), len(messages) + 1, offsets[0] if offsets else 0,
                            offsets[-1] if offsets else 0, free_at, free_at, 256 + len(data))
    index = b"".join(u32(o) + u32(i + 1) + u32(squish_hash(m[1])) for i, (o, m) in enumerate(zip(offsets, messages)))
    return header + bytes(data), index


def squish():
    two = [("Sam Sysop", "Joe User", "Muffins", "Hello Joe\rSee you\r"),
           ("Joe User", "All", "Re: Muffins", "Thanks!\r")]
    sqd, sqi = squish_base(two)
    write("squish", "good", "two_messages.sqd", sqd)
    write("squish", "good", "two_messages.sqi", sqi)
    sqd, sqi = squish_base(two, free_after_first=300)
    write("squish", "good", "free_frame.sqd", sqd)
    write("squish", "good", "free_frame.sqi", sqi)
    write("squish", "good", "empty.sqd", sq_base_header(0, 1, 0, 0, 0, 0, 256))
    write("squish", "good", "empty.sqi", b"")
    sqd, sqi = squish_base([("Jürgen Möller", "François", "Été", "Grüße\r")])
    write("squish", "good", "code_page_names.sqd", sqd)
    write("squish", "good", "code_page_names.sqi", sqi)

    sqd, sqi = squish_base(two)
    bad = {}
    bad["header_too_long"] = (u16(400) + sqd[2:], sqi)
    bad["header_too_short"] = (u16(100) + sqd[2:], sqi)
    frame = bytearray(sqd)
    frame[256:260] = u32(0x12345678)
    bad["bad_frame_id"] = (bytes(frame), sqi)
    loop = bytearray(sqd)
    second = struct.unpack_from("<I", sqi, 12)[0]
    loop[second + 4:second + 8] = u32(256)  # the last frame points back at the first
    bad["looping_chain"] = (bytes(loop), sqi)
    count = bytearray(sqd)
    count[4:8] = u32(3)
    bad["num_msg_too_high"] = (bytes(count), sqi)
    index = bytearray(sqi)
    index[12:16] = u32(300)
    bad["index_points_inside_a_frame"] = (sqd, bytes(index))
    bad["data_cut_short"] = (sqd[:second + 40], sqi)
    ids = bytearray(sqi)
    ids[16:20] = u32(1)
    bad["umsgid_out_of_order"] = (sqd, bytes(ids))
    for name, (d, i) in bad.items():
        write("squish", "bad", name + ".sqd", d)
        write("squish", "bad", name + ".sqi", i)


# --- *.MSG ----------------------------------------------------------------------------

def fido_header(frm, to, subj, date, orig=(234, 56), dest=(250, 100), attr=0x0100, reply_to=0):
    return image(190, [(0, frm), (36, to), (72, subj), (144, date), (166, u16(dest[1])), (168, u16(orig[1])),
                       (172, u16(orig[0])), (174, u16(dest[0])), (176, u16(0x22E5) + u16(0x73C0)),
                       (180, u16(0x22E5) + u16(0x73C0)), (184, u16(reply_to)), (186, u16(attr))])


def fidomsg():
    write("fidomsg", "good", "local.msg",
          fido_header("Sam Sysop", "Joe User", "Muffins", "05 Jul 97  14:30:00") + b"Hello Joe\rBye\r\0")
    write("fidomsg", "good", "netmail.msg",
          fido_header("Sam Sysop", "Joe User", "Net", "Sat 05 Jul 97 14:30", attr=0x0181)
          + b"\x01INTL 2:250/100 1:234/56\r\x01FMPT 7\r\x01TOPT 3\r\x01MSGID: 1:234/56.7 1a2b3c4d\rHi\r\0")
    write("fidomsg", "good", "echomail.msg",
          fido_header("Joe User", "All", "Echo", "05 Jul 97 14:30") +
          b"AREA:MUFFIN\r\x01MSGID: 1:234/56 0badcafe\rText\r--- \r * Origin: Muffin (1:234/56)\r"
          b"SEEN-BY: 234/56 250/100\r\x01PATH: 234/56\r\0")
    write("fidomsg", "good", "dash_date_no_nul.msg",
          fido_header("Joe User", "Sam Sysop", "Dash", "05-07-1997 14:30") + b"No NUL at the end\r")
    write("fidomsg", "good", "header_only.msg", fido_header("Joe User", "All", "Empty", "05 Jul 97  14:30:00"))

    write("fidomsg", "bad", "cut_header.msg", fido_header("Joe User", "All", "Cut", "05 Jul 97  14:30:00")[:100])
    write("fidomsg", "bad", "garbage_date.msg",
          fido_header("Joe User", "All", "Date", "yesterday at noon") + b"Text\r\0")
    write("fidomsg", "bad", "empty.msg", b"")


# --- max.prm --------------------------------------------------------------------------

PRM_FIELDS = [0x223, 0x225, 0x229, 0x267, 0x27D, 0x311, 0x327, 0x337]
PRM_VALUES = ["Sam Sysop", "Muffin BBS", "C:\\MAX\\", "Access", "EchoToss.Log", "MUFFIN", "Attach\\", "Marea"]


def prm(heap_offset, shift, values=PRM_VALUES, heap_at=None):
    heap = b"\0"
    parts = [(2, u16(heap_at if heap_at is not None else heap_offset))]
    for field, value in zip(PRM_FIELDS, values):
        parts.append((field - shift, u16(len(heap))))
        heap += value.encode("cp437") + b"\0"
    return image(heap_offset, parts) + heap


def prm_files():
    write("prm", "good", "dos.prm", prm(829, 0))
    linux_values = ["Sam Sysop", "Muffin BBS", "/srv/bbs/", "access", "echotoss.log", "MUFFIN", "attach/",
                    "marea"]
    write("prm", "good", "linux.prm", prm(826, 3, linux_values))
    write("prm", "bad", "heap_past_the_end.prm", prm(829, 0, heap_at=0xFFF0))
    write("prm", "bad", "cut_in_the_fixed_part.prm", prm(829, 0)[:0x300])
    write("prm", "bad", "empty.prm", b"")
    short = bytearray(prm(829, 0))
    short[0x311:0x313] = u16(5000)  # the packet name points past the heap
    write("prm", "bad", "field_past_the_heap.prm", bytes(short))


# --- area index and data ----------------------------------------------------------------

def area_record(name, access, path, tag, desc, attrs, base_type, overrides=(), linux=False, barricade=""):
    heap = b"\0"
    offsets = {}
    for text in [name, access, path, tag, desc, barricade] + [a for _, a in overrides]:
        if text not in offsets:
            offsets[text] = len(heap) if text else 0
            if text:
                heap += text.encode("cp437") + b"\0"
    fixed = image(66, [(0, u16(66)), (2, u16(len(overrides))), (4, u16(len(heap))), (8, u16(offsets[name])),
                       (10, u16(offsets[access])), (12, u16(offsets[path])), (14, u16(offsets[tag])),
                       (16, u16(offsets[desc])), (24, u16(attrs)),
                       (26, u16(1) + u16(234) + u16(56) + u16(0)), (44, u16(base_type)),
                       (52, u16(offsets[barricade]))])
    ov = b""
    for code, acs in overrides:
        if linux:
            ov += image(12, [(0, u32(code)), (6, u16(offsets[acs]))])
        else:
            ov += image(8, [(0, u16(code)), (4, u16(offsets[acs]))])
    return fixed + ov + heap


def area_files(records):
    data = bytearray(u32(0x1A49023F))
    index = b""
    for r, name in records:
        index += image(24, [(4, name[:16]), (20, u32(len(data)))])
        data += r
    return index, bytes(data)


def area():
    for layout, linux in (("dos", False), ("linux", True)):
        records = [
            (area_record("Muffin", "Normal/1A", "Msg\\Muffin", "MUFFIN", "Muffin chat", 0x2313, 2,
                         [(0x194, "Privil"), (0x200, "Ignored")], linux, "Misc\\Muffin.Bar"), "Muffin"),
            (area_record("Tech", "Normal", "", "", "The tech division", 0x4000, 0, [(0x195, "Privil")], linux),
             "Tech"),
            (area_record("Netmail", "Normal", "Msg\\Netmail\\", "NETMAIL", "Netmail", 0x2009, 1, [], linux),
             "Netmail"),
            (area_record("Tech", "Normal", "", "", "", 0x8000, 0, [], linux), "Tech"),
        ]
        index, data = area_files(records)
        write("area", "good", layout + ".idx", index)
        write("area", "good", layout + ".dat", data)

    records = [(area_record("Muffin", "Normal", "Msg\\Muffin", "MUFFIN", "Muffin chat", 0x0003, 2), "Muffin")]
    index, data = area_files(records)
    write("area", "bad", "no_identifier.idx", index)
    write("area", "bad", "no_identifier.dat", bytes(4) + data[4:])
    write("area", "bad", "entry_past_the_data.idx", index + image(24, [(20, u32(0x10000))]))
    write("area", "bad", "entry_past_the_data.dat", data)
    write("area", "bad", "record_cut_short.idx", index)
    write("area", "bad", "record_cut_short.dat", data[:4 + 40])
    write("area", "bad", "index_ends_inside_an_entry.idx", index + bytes(10))
    write("area", "bad", "index_ends_inside_an_entry.dat", data)
    write("area", "bad", "empty_index.idx", b"")
    write("area", "bad", "empty_index.dat", data)
    noname = area_record("", "Normal", "Msg\\Muffin", "MUFFIN", "Muffin chat", 0x0003, 2)
    index, data = area_files([(noname, "")])
    write("area", "bad", "no_name.idx", index)
    write("area", "bad", "no_name.dat", data)


# --- access classes -------------------------------------------------------------------

def class_file(classes, record_size, count=None, ident=0x8F7C9321):
    heap = b""
    records = b""
    for level, name, alias in classes:
        name_at = len(heap)
        heap += name.encode("cp437") + b"\0"
        alias_at = len(heap)
        heap += alias.encode("cp437") + b"\0"
        records += image(record_size, [(0, u16(level)), (4, u16(name_at)), (8, u16(alias_at))])
    header = image(12, [(0, u32(ident)), (4, u16(12)), (6, u16(len(classes) if count is None else count)),
                        (8, u16(record_size))])
    return header + records + heap


def classes():
    table = [(0, "Hidden", "Hid"), (10, "Normal", "Norm"), (30, "Privil", "Priv"), (100, "Sysop", "Sys")]
    write("class", "good", "dos46.dat", class_file(table, 46))
    write("class", "good", "linux48.dat", class_file(table, 48))
    write("class", "bad", "identifier_one_off.dat", class_file(table, 46, ident=0x8F7C9320))
    write("class", "bad", "count_past_the_end.dat", class_file(table, 46)[:12 + 2 * 46])
    write("class", "bad", "empty.dat", b"")
    write("class", "bad", "count_one_too_many.dat", class_file(table, 46, count=5))


# --- last-user file -------------------------------------------------------------------

def last_user(size, keys, word, level):
    return image(size, [(0, "Joe User"), (36, "Muffton"), (72, "Joey"), (93, "555-1234"), (108, u16(7)),
                        (110, u16(42)), (keys, u32(0x101)), (word, u16(3)), (level, u16(100))])


def lastuser():
    write("lastuser", "good", "lastus01.bbs", last_user(460, 196, 232, 404))
    write("lastuser", "good", "linux.bbs", last_user(468, 200, 238, 412))
    write("lastuser", "good", "two_dos_records.bbs", last_user(460, 196, 232, 404) + bytes(460))
    write("lastuser", "bad", "short.bbs", last_user(460, 196, 232, 404)[:459])
    write("lastuser", "bad", "empty.bbs", b"")
    write("lastuser", "bad", "no_name.bbs", bytes(460))


# --- node control file ----------------------------------------------------------------

def node_control(home="C:\\MAX"):
    return (u16(7) + u16(5) + u16(1997) + pascal("Sam", 20) + pascal("Sysop", 20) + u16(400) +
            pascal("Muffin BBS", 40) + bytes(11) + pascal(home, 12) + bytes([1]) + u32(57600) +
            bytes([0, 8, ord("N"), 1]) + u16(4096) + u16(4096) + bytes([0, 0, 4]) + pascal("03F8", 4))


def nodectl():
    assert len(node_control()) == 136
    write("nodectl", "good", "node1.ctl", node_control())
    write("nodectl", "good", "no_home.ctl", node_control(""))
    write("nodectl", "good", "longer.ctl", node_control() + b"extra bytes")
    write("nodectl", "bad", "home_is_backslash.ctl", node_control("\\"))
    write("nodectl", "bad", "short.ctl", node_control()[:60])


# --- plimuser.dat ---------------------------------------------------------------------

def settings(name, alias, level, tags, archiver, protocol):
    tagged = bytearray(1000)
    for t in tags:
        tagged[t - 1] = 1
    return (pascal(name, 40) + pascal(alias, 40) + struct.pack("<h", level) + u32(1700000000) + bytes(tagged) +
            struct.pack("<ii", archiver, protocol) + bytes([1, 0, 1, 0]))


def plimuser():
    joe = settings("Joe User", "Joey", 100, [1, 2, 1000], 4, 0)
    ann = settings("Ann Other", "", 10, [3], 0, -1)
    write("plimuser", "good", "two_callers.dat", joe + ann)
    # Bytes after a name's length are not significant: an older, longer name left behind.
    stale = bytearray(joe)
    stale[9:20] = b"Bartholomew"
    write("plimuser", "good", "stale_name_bytes.dat", bytes(stale))
    write("plimuser", "good", "empty.dat", b"")
    write("plimuser", "bad", "broken_tail.dat", joe + ann[:500])


# --- QWK reply --------------------------------------------------------------------------

def qwk_reply_header(conference, to, subj, blocks, status="*", reference=""):
    return image(128, [(0, status), (1, str(conference)), (8, "07-05-97"), (16, "14:30"), (21, to),
                       (46, "JOE USER"), (71, subj), (108, reference), (116, str(blocks)), (122, [0xE1])], fill=0x20)


def qwk_text(text):
    data = text.encode("cp437").replace(b"\r", b"\xe3")
    blocks = max(1, (len(data) + 127) // 128)
    return data + b" " * (blocks * 128 - len(data)), blocks


def qwk_reply():
    block0 = image(128, [(0, "MUFFIN")], fill=0x20)
    t1, n1 = qwk_text("Hello Sam\rSee you\r")
    t2, n2 = qwk_text("x" * 200 + "\r")
    write("qwk_reply", "good", "two_replies.msg",
          block0 + qwk_reply_header(1, "SAM SYSOP", "Muffins", n1 + 1, " ", "42") + t1 +
          qwk_reply_header(3, "ALL", "Long", n2 + 1, " ") + t2)
    write("qwk_reply", "good", "control_add.msg", block0 + qwk_reply_header(12, "QWKMAIL", "ADD", 1))
    write("qwk_reply", "good", "padded_with_nuls.msg",
          block0 + qwk_reply_header(1, "ALL", "Pad", n1 + 1) + t1 + bytes(256))
    write("qwk_reply", "good", "header_only.msg", block0)

    write("qwk_reply", "bad", "block_count_zero.msg", block0 + qwk_reply_header(1, "ALL", "Zero", 0) + t1)
    write("qwk_reply", "bad", "block_count_letters.msg", block0 + qwk_reply_header(1, "ALL", "Abc", "2a") + t1)
    write("qwk_reply", "bad", "past_the_end.msg",
          block0 + qwk_reply_header(1, "ALL", "Ok", n1 + 1) + t1 + qwk_reply_header(1, "ALL", "Long", 999999) + t1)
    write("qwk_reply", "bad", "shorter_than_a_block.msg", b"MUFFIN")


# --- BlueWave reply index, offline configuration ---------------------------------------------

def upl_header(header_length=256, record_length=320):
    return image(256, [(10, "3.20"), (30, [3, 20]), (32, "Muffin Reader"), (112, u16(header_length)),
                       (114, u16(record_length)), (116, "Joe User"), (160, "Joey"), (204, "MuffinRdr")])


def upl_record(tag, text_file, to="Sam Sysop", attrs=0, net_attrs=0, network=0, address=""):
    return image(320, [(0, "Joe User"), (36, to), (72, "Re: Muffins"), (144, u16(2) + u16(250) + u16(100) + u16(0)),
                       (152, u16(attrs)), (154, u16(net_attrs)), (156, u32(1700000000)), (160, u32(1234)),
                       (164, text_file), (177, tag), (219, [network]), (220, address)])


def bluewave_upl():
    write("bluewave_upl", "good", "two_replies.upl",
          upl_header() + upl_record("MUFFIN", "MUFFIN.001") +
          upl_record("NETMAIL", "MUFFIN.002", attrs=0x12, net_attrs=0x0682))
    write("bluewave_upl", "good", "internet.upl",
          upl_header() + upl_record("UUCP", "MUFFIN.003", to="UUCP", network=1, address="joe@example.org"))
    longer = bytearray(upl_header(272, 336)) + bytes(16)
    write("bluewave_upl", "good", "longer_records.upl",
          bytes(longer) + upl_record("MUFFIN", "MUFFIN.001") + bytes(16) + upl_record("MUFFIN", "MUFFIN.002") +
          bytes(16))
    write("bluewave_upl", "good", "header_only.upl", upl_header())
    unterminated = bytearray(upl_record("X" * 21, "ABCDEFGHIJKLM"))
    write("bluewave_upl", "good", "unterminated_texts.upl", upl_header() + bytes(unterminated))

    write("bluewave_upl", "bad", "shorter_than_its_header.upl", upl_header()[:100])
    write("bluewave_upl", "bad", "record_cut_short.upl",
          upl_header() + upl_record("MUFFIN", "MUFFIN.001") + upl_record("MUFFIN", "MUFFIN.002")[:200])
    write("bluewave_upl", "bad", "empty.upl", b"")


def pdq():
    header = image(678, [(0, "KEYWORD"), (210, "FILTER"), (676, u16(0x0004))])
    tags = image(21, [(0, "MUFFIN")]) + image(21, [(0, "NETMAIL")])
    write("pdq", "good", "two_areas.pdq", header + tags)
    write("pdq", "good", "short_last_tag.pdq", header + tags + b"TECH")
    write("pdq", "bad", "no_area_changes.pdq", image(678, [(676, u16(0x0003))]) + tags)
    write("pdq", "bad", "shorter_than_its_header.pdq", header[:300])


def olc():
    write("olc", "good", "two_areas.olc",
          b"[Global Mail Host Configuration]\r\nAreaChanges = ON\r\n\r\n[MUFFIN]\r\nScan = ALL\r\n"
          b"[NETMAIL]\r\nScan = PERSONLY\r\n")
    write("olc", "bad", "no_global_section.olc", b"[MUFFIN]\r\nScan = ALL\r\n")
    write("olc", "bad", "area_changes_off.olc",
          b"[Global Mail Host Configuration]\r\nAreaChanges = OFF\r\n[MUFFIN]\r\nScan = ALL\r\n")


if __name__ == "__main__":
    squish()
    fidomsg()
    prm_files()
    area()
    classes()
    lastuser()
    nodectl()
    plimuser()
    qwk_reply()
    bluewave_upl()
    pdq()
    olc()
