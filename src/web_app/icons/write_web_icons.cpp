// Writes the program's icon for the web page: PNGs of 192 and 512 pixels for
// the web app manifest and a 32-pixel favicon, each the 32 x 32 picture
// enlarged pixel for pixel, its background transparent.
#include "design/program_icon_picture.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using tonkel::IconPicture;

// Appends the most significant byte first, the order PNG uses: 192 becomes 0, 0, 0, 192.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Appends one PNG chunk: data length, four-letter type, data, CRC. The length counts the data
// alone while the CRC covers type and data, so start is taken after the length is written. type
// must point to at least four characters.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

// An indexed PNG of the picture's 16 colours, `size` pixels square.
std::vector<std::uint8_t> png(const IconPicture& icon, int size)
{
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(size));
    put32(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 3, 0, 0, 0}); // 8 bits per index, a palette
    putChunk(out, "IHDR", header);

    std::vector<std::uint8_t> palette;
    std::vector<std::uint8_t> alpha;
    for (const auto& colour : icon.palette) {
        palette.insert(palette.end(), {colour.red, colour.green, colour.blue});
        alpha.push_back(colour.alpha);
    }
    // PNG requires the palette before the transparency chunk and both before the image data. Alpha
    // entry i belongs to palette entry i.
    putChunk(out, "PLTE", palette);
    putChunk(out, "tRNS", alpha);

    std::vector<std::uint8_t> rows;
    for (int y = 0; y < size; ++y) {
        // Each row starts with its filter byte, so a 32-pixel image has 32 * 33 = 1056 bytes
        // before compression.
        rows.push_back(0); // no filter
        for (int x = 0; x < size; ++x)
            rows.push_back(icon.at(x * IconPicture::Size / size, y * IconPicture::Size / size));
    }
    // compressBound gives the worst case for the buffer; compress2 then sets packedSize to the
    // length really used, and the resize cuts off the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK)
        return {};
    packed.resize(packedSize);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // An empty vector is png's sign of failure. A failed open also leaves the stream in a failed
    // state, so the second test covers it.
    return !bytes.empty() && static_cast<bool>(file);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: write_web_icons FOLDER\n";
        return 2;
    }
    const IconPicture& icon = tonkel::programIconPicture();
    const std::string folder = argv[1];
    std::filesystem::create_directories(folder);
    // The first element names std::pair so that the list's type can be deduced; the bare braces
    // after it convert to that type. The first failure ends the program, leaving icons already
    // written in place.
    for (const auto& [name, size] : {std::pair{"icon-192.png", 192}, {"icon-512.png", 512}, {"favicon.png", 32}}) {
        if (!write(folder + "/" + name, png(icon, size))) {
            std::cerr << "write_web_icons: cannot write " << folder << "/" << name << '\n';
            return 1;
        }
    }
    return 0;
}
