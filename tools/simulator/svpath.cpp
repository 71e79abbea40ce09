/*
 * Turns request paths into table keys: parse compares the last path element with the suffix table
 * and cuts it off on an exact match, then normalisedKey forces two leading backslashes;
 * keyOfNodePath also puts "this" in front of node-less paths.
 */
#include "svpath.h"

namespace {

struct Suffix
{
    const char* text;
    SvPath::Aspect aspect;
};

const Suffix suffixes[] = {
    { "$", SvPath::Aspect::String },
    { "f", SvPath::Aspect::Float },
    { "%", SvPath::Aspect::Percent },
    { "r", SvPath::Aspect::Real },
    { "*", SvPath::Aspect::All },
    { "EN", SvPath::Aspect::Enumeration },
    { "step", SvPath::Aspect::Step },
    { "Min", SvPath::Aspect::Min },
    { "Max", SvPath::Aspect::Max },
    // A template completed with nothing ends in a bare backslash.
    { "", SvPath::Aspect::None },
};

} // namespace

SvPath SvPath::parse(const QString& path)
{
    SvPath result;
    QString body = path;
    const int lastSeparator = body.lastIndexOf(QLatin1Char('\\'));
    // A separator inside the leading backslashes is no aspect separator.
    int leading = 0;
    while (leading < body.size() && body.at(leading) == QLatin1Char('\\'))
        ++leading;
    // In "\\this\X\$" the last separator follows the leading pair, so "$" is stripped; in "\\" it
    // lies inside that pair, so nothing is.
    if (lastSeparator >= leading) {
        const QStringRef last = body.midRef(lastSeparator + 1);
        for (const Suffix& suffix : suffixes) {
            if (last == QLatin1String(suffix.text)) {
                result.aspect = suffix.aspect;
                body.truncate(lastSeparator);
                break;
            }
        }
    }
    result.key = normalisedKey(body);
    return result;
}

QString SvPath::normalisedKey(const QString& path)
{
    int leading = 0;
    while (leading < path.size() && path.at(leading) == QLatin1Char('\\'))
        ++leading;
    // "\this\X" and "\\\this\X" both give "\\this\X"; an empty path gives "\\".
    return QStringLiteral("\\\\") + path.mid(leading);
}

QString SvPath::keyOfNodePath(const QString& path)
{
    QString key = normalisedKey(path);
    if (!key.startsWith(QLatin1String("\\\\this\\")))
        key.insert(2, QLatin1String("this\\"));
    return key;
}
