/*
 * Decides whether a string may name a preset folder inside a store, and formats names for quoting
 * in user messages. presetNameProblem applies its rules in order, reports only the first reason
 * found, and wraps it in a sentence that quotes the name through quotedName.
 */
#include "model/presetname.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString presetNameProblem(const QString& store, const QString& name)
{
    QString why;
    // The first failing check gives the reason: "  " is empty once trimmed, and "a/b" is refused
    // for its slash before any other rule is looked at.
    if (name.trimmed().isEmpty())
        why = QStringLiteral("it is empty");
    else if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        why = QStringLiteral("it holds a slash or a backslash");
    else if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")))
        why = QStringLiteral("it starts with a full stop or holds \"..\"");
    else if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        why = QStringLiteral("it holds a control character");
    if (why.isEmpty()) {
        // Whatever the characters, the folder must sit in the store.
        const QFileInfo folder(QDir::cleanPath(store + QLatin1Char('/') + name));
        // Trace: for store "/s" and name "p", the cleaned path "/s/p" has the parent "/s", which
        // equals the store. A name whose cleaned path has any other parent is refused.
        if (QDir::cleanPath(folder.absolutePath()) != QDir::cleanPath(store))
            why = QStringLiteral("it names a folder outside the store");
    }
    if (why.isEmpty())
        return QString();
    return QStringLiteral("The name %1 cannot be used for a profile: %2.").arg(quotedName(name), why);
}

QString quotedName(const QString& name)
{
    constexpr int Head = 20;
    constexpr int Tail = 12;
    QString shown = name;
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    // Only names longer than Head + Tail + 1 are cut: a 40-character name shows its first 20
    // characters, an ellipsis and its last 12, 33 in all.
    if (shown.size() > Head + Tail + 1) {
        // Never split a surrogate pair.
        const int head = shown.at(Head - 1).isHighSurrogate() ? Head - 1 : Head;
        const int tail = shown.at(shown.size() - Tail).isLowSurrogate() ? Tail - 1 : Tail;
        shown = shown.left(head) + QChar(0x2026) + shown.right(tail);
    }
    return QLatin1Char('"') + shown + QLatin1Char('"');
}
