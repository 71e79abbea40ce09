#pragma once

#include <QObject>
#include <QStringList>

// The output table for the pages (QML singleton OutputTable): the same rules as
// OutputConfiguration, nothing of its own.
class OutputTable : public QObject
{
    Q_OBJECT
public:
    explicit OutputTable(QObject* parent = nullptr);

    Q_INVOKABLE int rowCount(int configuration) const;
    Q_INVOKABLE bool isEvenConfiguration(int configuration) const;
    Q_INVOKABLE bool isTalkbackInput(int configuration, int row, int input) const;
    // "biamp", "fullrange", "sub", "aux", or empty outside the rows.
    Q_INVOKABLE QString rowKind(int configuration, int row) const;
    Q_INVOKABLE QString stripName(int configuration, int row) const;
    Q_INVOKABLE QString rowLabel(int configuration, int row) const;
    Q_INVOKABLE int numberInKind(int configuration, int row) const;
    Q_INVOKABLE QStringList connectors(int configuration, int row) const;
};
