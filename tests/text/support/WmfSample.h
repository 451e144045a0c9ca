#pragma once

#include <QByteArray>

// A placeable metafile, one inch by half an inch, filled red by a rectangle.
inline QByteArray sampleWmf()
{
    QByteArray wmf;
    const auto u16 = [&](int value) {
        wmf.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
    };
    const auto u32 = [&](quint32 value) {
        u16(int(value & 0xFFFF));
        u16(int(value >> 16));
    };
    u32(0x9AC6CDD7); // placeable header: key, handle, box, units per inch, reserved, checksum
    u16(0);
    u16(0);
    u16(0);
    u16(1440);
    u16(720);
    u16(1440);
    u32(0);
    u16(0);
    u16(1); // header: type, size in words, version, file size, objects, largest record, unused
    u16(9);
    u16(0x300);
    u32(0);
    u16(2);
    u32(7);
    u16(0);
    u32(7); // CreateBrushIndirect: solid red
    u16(0x02FC);
    u16(0);
    u32(0x0000FF);
    u16(0);
    u32(4); // SelectObject 0
    u16(0x012D);
    u16(0);
    u32(7); // Rectangle: bottom, right, top, left
    u16(0x041B);
    u16(720);
    u16(1440);
    u16(0);
    u16(0);
    u32(3); // end
    u16(0);
    return wmf;
}
