#pragma once

#include <QAbstractSocket>
#include <QByteArray>

// Hands all bytes to the socket, writing the rest again after a partial
// write; false when a write fails (the rest is dropped).
inline bool writeWhole(QAbstractSocket& socket, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = socket.write(bytes.constData() + written, bytes.size() - written);
        if (n < 0)
            return false;
        written += n;
    }
    return true;
}
