/*
 * Holds the fixed discovery query and reads an answer to it. The answer's lines pair in order with
 * the query's get lines, skipping the leading delay line, and each value found lands in its record
 * field.
 */
#include "communication/discoveryanswer.h"

#include <QDebug>

const QStringList& discoveryQueryLines()
{
    static const QStringList lines{
        QStringLiteral("delay 100"),
        QStringLiteral(R"(get \\Node\AT\Class_Name)"),
        QStringLiteral(R"(get \\Node\AT\Instance_Name)"),
        QStringLiteral(R"(get \\Node\AT\Software_Version)"),
        QStringLiteral(R"(get \\Node\AT\NodeAddress)"),
    };
    return lines;
}

bool parseDiscoveryAnswer(const QString& text, const QString& className, DeviceInfo& record)
{
    const QStringList& query = discoveryQueryLines();
    // The delay line gets no answer, so five query lines expect four answer lines.
    const int answers = query.size() - 1;
    const QStringList parts = text.split(QLatin1Char('\n'));
    if (parts.size() < answers) {
        qDebug() << Q_FUNC_INFO << "Incomplete response received.";
        return false;
    }

    QString* const fields[] = { &record.ClassName, &record.InstanceName, &record.SoftwareVersion,
                                &record.NodeAddress };
    for (int i = 0; i < answers; ++i) {
        QString line = parts.at(i);
        line.remove(QLatin1Char('"'));
        const QString& command = query.at(i + 1);
        const int at = line.indexOf(command);
        // A line that lacks its command leaves that field as the caller passed it in.
        if (at >= 0)
            *fields[i] = line.mid(at + command.size()).trimmed().left(DiscoveryMaxFieldLength);
    }
    return record.ClassName == className;
}
