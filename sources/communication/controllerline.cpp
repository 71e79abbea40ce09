/*
 * Turns one controller line into a DataFromDevice record: it splits the line on double quotes,
 * keeps the leading verb and the quoted fields, and fills the path, the text and any optional
 * numeric texts.
 */
#include "communication/controllerline.h"

#include "base/constants.h"

#include <QStringList>

namespace {

// Aspect suffixes dropped from a reply's path.
const char* const aspectSuffixes[] = { "\\$", "\\f", "\\r", "\\%", "\\*" };

} // namespace

bool parseControllerLine(const QByteArray& line, DataFromDevice& record)
{
    // Quoted contents land at odd indices: subr "a\$" "5" gives pieces "subr ", a\$, " ", 5 and
    // the empty tail, so the fields are subr, a\$, 5, and text between quotes is ignored.
    const QStringList pieces = QString::fromUtf8(line).split(QLatin1Char('"'));
    QStringList fields { pieces.first().trimmed() };
    for (int i = 1; i < pieces.size(); i += 2)
        fields << pieces.at(i);
    const QString& verb = fields.first();
    if (fields.size() < 3 || (verb != GET && verb != SUBR && verb != SET))
        return false;

    record.command = verb;
    record.path = fields.at(1);
    // A removal can join two pieces into a new suffix: repeat until none is left.
    for (int before = -1; before != record.path.size();) {
        before = record.path.size();
        for (const char* suffix : aspectSuffixes)
            record.path.remove(QLatin1String(suffix));
    }
    record.stringValue = fields.at(2);
    if (fields.size() > 3)
        record.floatValue = fields.at(3);
    if (fields.size() > 4)
        record.percentValue = QString(fields.at(4)).remove(QLatin1Char('%'));
    if (fields.size() > 5)
        record.realValue = fields.at(5);
    return true;
}
