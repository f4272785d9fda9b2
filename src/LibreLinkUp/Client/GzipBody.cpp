/*
 * Unpacks a gzip body in 16 KiB steps into one growing array, so the size limit is checked after
 * each step and not once everything is unpacked.
 */
#include "LibreLinkUp/Client/GzipBody.h"

#include <zlib.h>

namespace LibreLinkUp {

std::optional<QByteArray> inflateGzip(const QByteArray& compressed)
{
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip wrapper, not zlib's own.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    char chunk[16384];
    int result = Z_OK;
    // Input that ends inside a member, or empty input, lets inflate make no progress; it then
    // returns Z_BUF_ERROR, which ends the loop and gives nothing.
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            break;
        }
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
        if (out.size() > largestBody) {
            result = Z_MEM_ERROR;
            break;
        }
        if (result == Z_STREAM_END) {
            // Concatenated members are one body.
            if (stream.avail_in == 0) {
                break;
            }
            // The reset keeps the input position, so the next member starts where this one ended.
            if (inflateReset(&stream) != Z_OK) {
                result = Z_DATA_ERROR;
                break;
            }
        }
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}

} // namespace LibreLinkUp
