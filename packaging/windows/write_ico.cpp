// Writes the program's icon as a Windows .ico file: the 32 x 32 picture in
// 16 colours as it is drawn, the 16 x 16 that the title bars and the task
// bar ask for, and both plus a 48 x 48 in 32-bit colour for Explorer.
#include "design/program_icon_picture.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

using tonkel::IconPicture;

void put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, unsigned value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The palette index at (x, y) of a picture `size` pixels wide: the nearest
// pixel of the drawing, looked up at the centre of the smaller pixel.
std::uint8_t indexAt(const IconPicture& icon, int size, int x, int y)
{
    const int sx = (2 * x + 1) * IconPicture::Size / (2 * size);
    const int sy = (2 * y + 1) * IconPicture::Size / (2 * size);
    return icon.at(sx, sy);
}

// The AND mask: one bit per pixel, set where the picture is transparent;
// rows of whole 32-bit words, bottom row first.
void putMask(std::vector<std::uint8_t>& out, const IconPicture& icon, int size)
{
    const int rowBytes = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes), 0);
        for (int x = 0; x < size; ++x)
            if (indexAt(icon, size, x, y) == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
}

void putHeader(std::vector<std::uint8_t>& out, int size, int bits, unsigned colours)
{
    put32(out, 40);
    put32(out, static_cast<unsigned>(size));
    put32(out, static_cast<unsigned>(size * 2)); // the colours and the mask
    put16(out, 1);
    put16(out, static_cast<unsigned>(bits));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, colours);
    put32(out, 0);
}

std::vector<std::uint8_t> sixteenColours(const IconPicture& icon, int size)
{
    std::vector<std::uint8_t> out;
    putHeader(out, size, 4, 16);
    for (const auto& colour : icon.palette) {
        out.push_back(colour.blue);
        out.push_back(colour.green);
        out.push_back(colour.red);
        out.push_back(0);
    }
    const int rowBytes = ((size * 4 + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes), 0);
        for (int x = 0; x < size; ++x) {
            const std::uint8_t index = indexAt(icon, size, x, y);
            row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    putMask(out, icon, size);
    return out;
}

std::vector<std::uint8_t> trueColour(const IconPicture& icon, int size)
{
    std::vector<std::uint8_t> out;
    putHeader(out, size, 32, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const auto& colour = icon.palette[indexAt(icon, size, x, y)];
            out.push_back(colour.blue);
            out.push_back(colour.green);
            out.push_back(colour.red);
            out.push_back(colour.alpha);
        }
    putMask(out, icon, size);
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: write_ico FILE.ico\n";
        return 2;
    }
    const IconPicture& icon = tonkel::programIconPicture();
    struct Image {
        int size;
        int bits;
        std::vector<std::uint8_t> data;
    };
    const std::vector<Image> images{{32, 4, sixteenColours(icon, 32)},
                                    {16, 4, sixteenColours(icon, 16)},
                                    {48, 32, trueColour(icon, 48)},
                                    {32, 32, trueColour(icon, 32)},
                                    {16, 32, trueColour(icon, 16)}};
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, 1); // an icon
    put16(out, static_cast<unsigned>(images.size()));
    unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
    for (const Image& image : images) {
        out.push_back(static_cast<std::uint8_t>(image.size));
        out.push_back(static_cast<std::uint8_t>(image.size));
        out.push_back(image.bits == 4 ? 16 : 0);
        out.push_back(0);
        put16(out, 1);
        put16(out, static_cast<unsigned>(image.bits));
        put32(out, static_cast<unsigned>(image.data.size()));
        put32(out, offset);
        offset += static_cast<unsigned>(image.data.size());
    }
    for (const Image& image : images)
        out.insert(out.end(), image.data.begin(), image.data.end());
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::cerr << "write_ico: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
