#pragma once

#include <QObject>
#include <QPointer>
#include <QValidator>

// The rule of a one-line text field: no line break, tab or other control
// character, then the field's own rule, if it has one.
class LineValidator : public QValidator
{
    Q_OBJECT
    Q_PROPERTY(QValidator* rule READ rule WRITE setRule NOTIFY ruleChanged)

public:
    explicit LineValidator(QObject* parent = nullptr);

    QValidator* rule() const { return m_rule; }
    void setRule(QValidator* rule);

    State validate(QString& input, int& pos) const override;

    // Whether c is a line break or another control character.
    static bool isControl(QChar c);

signals:
    void ruleChanged();

private:
    QPointer<QValidator> m_rule;
};

// What a paste brings into a text field (QML singleton TextRules): the
// clipboard's text, and the first of its characters the field's validator
// refuses.
class TextRules : public QObject
{
    Q_OBJECT

public:
    explicit TextRules(QObject* parent = nullptr);

    // The clipboard's text, its first length characters when length is not
    // negative (what a field with a length limit can take of a paste).
    Q_INVOKABLE QString clipboardText(int length = -1) const;
    // The index in inserted of the first character that the validator
    // refuses once text from..to is replaced by inserted up to it; -1 when it
    // takes the whole of it (or there is no validator). Only the first room
    // characters count when room is not negative (what a field with a length
    // limit takes of a paste): the work is bounded by them, whatever the
    // length of inserted.
    Q_INVOKABLE int firstRefused(QObject* validator, const QString& text, int from, int to,
                                 const QString& inserted, int room = -1) const;
    // Whether the validator takes text as a whole value, not only as the
    // start of one (true without a validator).
    Q_INVOKABLE bool acceptsWhole(QObject* validator, const QString& text) const;
};
