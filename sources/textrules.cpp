/*
 * LineValidator rejects control characters first and then hands the text to an optional inner
 * rule, re-emitting that rule's changed signal. TextRules gives QML paste helpers. They read the
 * clipboard, find how much of a paste a validator takes by testing growing prefixes of the insert,
 * and test whether a text is a whole value. Each helper takes the validator as a QObject and
 * treats a non-validator as if there were none.
 */
#include "textrules.h"

#include <QClipboard>
#include <QGuiApplication>

LineValidator::LineValidator(QObject* parent)
    : QValidator(parent)
{
}

void LineValidator::setRule(QValidator* rule)
{
    if (rule == m_rule)
        return;
    if (m_rule)
        disconnect(m_rule, nullptr, this, nullptr);
    m_rule = rule;
    if (m_rule)
        connect(m_rule, &QValidator::changed, this, &QValidator::changed);
    emit ruleChanged();
    emit changed();
}

bool LineValidator::isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QValidator::State LineValidator::validate(QString& input, int& pos) const
{
    // The control check comes before the inner rule, so that rule never sees a line break. One
    // control character anywhere makes the whole input Invalid.
    if (std::any_of(input.cbegin(), input.cend(), &LineValidator::isControl))
        return Invalid;
    return m_rule ? m_rule->validate(input, pos) : Acceptable;
}

TextRules::TextRules(QObject* parent)
    : QObject(parent)
{
}

QString TextRules::clipboardText(int length) const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    // A negative length means no limit. left() with a length past the end returns the whole text.
    return length < 0 ? text : text.left(length);
}

int TextRules::firstRefused(QObject* validator, const QString& text, int from, int to, const QString& inserted,
                            int room) const
{
    const auto* rule = qobject_cast<const QValidator*>(validator);
    if (!rule)
        return -1;
    // Both bounds are clamped so that from <= to <= size, so a cursor or selection out of range
    // cannot make left() or mid() cut the wrong text.
    from = qBound(0, from, text.size());
    to = qBound(from, to, text.size());
    const int length = room < 0 ? inserted.size() : qMin(room, inserted.size());
    const auto refuses = [&](int i) {
        // Each candidate is the text with its from..to selection replaced by the first i inserted
        // characters. The cursor is placed just after them, as a real paste would leave it.
        QString candidate = text.left(from) + inserted.left(i) + text.mid(to);
        int pos = from + i;
        return rule->validate(candidate, pos) == QValidator::Invalid;
    };
    // What the field would take whole needs one check; a refusal is then
    // found prefix by prefix.
    if (length == 0 || !refuses(length))
        return -1;
    for (int i = 1; i < length; ++i) {
        if (refuses(i))
            return i - 1;
    }
    // The full length was refused but no shorter prefix was, so the last counted character is the
    // one refused.
    return length - 1;
}

bool TextRules::acceptsWhole(QObject* validator, const QString& text) const
{
    const auto* rule = qobject_cast<const QValidator*>(validator);
    if (!rule)
        return true;
    QString candidate = text;
    // The cursor sits at the end, as if the text had been typed in full.
    int pos = candidate.size();
    return rule->validate(candidate, pos) == QValidator::Acceptable;
}
