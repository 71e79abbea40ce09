/*
 * makeBurst derives every line from a fixed-seed linear congruential generator, so a given line
 * count always yields the same bytes. chunksOf builds a burst once per (lines, chunk size) pair,
 * cuts it, and keeps the pieces in a static cache that later calls reuse. scanLines counts
 * newlines across those chunks.
 */
#pragma once

// A burst of "subr" value lines as the processor sends them while levels are
// polled, cut into TCP-sized chunks, and the plain memchr line scan that the
// benchmarks compare against.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace bench {

using Chunks = std::vector<QByteArray>;

inline QByteArray makeBurst(int lines)
{
    static const char* const floatPaths[] = {
        R"(\\this\Config\BassManager\SV\Input_%1_Gain\f)",
        R"(\\this\Config\Mono_Strip_%1\SV\IsMuted\f)",
        R"(\\this\Config\UserEQ\SV\Channel_%1_Band_3_Gain\f)",
        R"(\\this\Config\Biamp_Strip_%1\SV\SpeakerLevelGain\f)",
        R"(\\this\Config\IOManager\SV\FrontPanelInput_%1_Meter\f)",
        R"(\\this\Config\Sub_Strip_%1\SV\Main_2_MixLevel\f)",
    };
    static const char* const stringPath = R"(\\this\Config\IOManager\SV\InputName_%1\$)";

    QByteArray burst;
    // This reserves an estimated 96 bytes per line.
    burst.reserve(lines * 96);
    quint32 random = 12345;
    for (int i = 0; i < lines; ++i) {
        random = random * 1664525u + 1013904223u;
        // The top byte picks a channel from 1 to 24.
        const int channel = int(random >> 24) % 24 + 1;
        // About one line in 16 becomes a string value and not a float line.
        if (random % 16 == 0) {
            burst += "subr \"" + QString::fromLatin1(stringPath).arg(channel).toUtf8() + "\" \"Input "
                + QByteArray::number(channel) + "\"\n";
            continue;
        }
        // The value ranges from -80.0 to 19.9 in steps of 0.1.
        const double value = double(int(random >> 8) % 1000 - 800) / 10.0;
        const QByteArray text = QByteArray::number(value);
        burst += "subr \"" + QString::fromLatin1(floatPaths[(random >> 4) % 6]).arg(channel).toUtf8() + "\" \""
            + text + "\" \"" + QByteArray::number(value, 'f', 6) + "\" \""
            + QByteArray::number(int((value + 80.0) / 0.92)) + "%\" \"" + text + "\"\n";
    }
    return burst;
}

inline const Chunks& chunksOf(int lines, int chunkSize)
{
    static std::map<std::pair<int, int>, Chunks> cache;
    // operator[] inserts an empty entry on first use, and that empty entry triggers the build
    // below.
    Chunks& chunks = cache[{lines, chunkSize}];
    if (chunks.empty()) {
        const QByteArray burst = makeBurst(lines);
        // The last chunk is shorter: a 3000-byte burst at 1460 splits into 1460, 1460 and 80
        // bytes.
        for (int at = 0; at < burst.size(); at += chunkSize)
            chunks.push_back(burst.mid(at, chunkSize));
    }
    return chunks;
}

inline long long scanLines(const Chunks& chunks)
{
    long long count = 0;
    for (const QByteArray& chunk : chunks) {
        const char* p = chunk.constData();
        const char* end = p + chunk.size();
        // A line split across chunks is counted once, at its newline; bytes after the last newline
        // are not counted.
        while (const void* lf = std::memchr(p, '\n', size_t(end - p))) {
            ++count;
            p = static_cast<const char*>(lf) + 1;
        }
    }
    return count;
}

inline double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace bench
