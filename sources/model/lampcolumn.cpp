/*
 * Turns meter texts into lamp levels and owns one column of LED readers, each polling one path.
 * Answers pass through a QSignalMapper, so changed(row) carries the row given to poll, while
 * text() is indexed by the reader's position in the order of poll calls.
 */
#include "model/lampcolumn.h"

#include "base/constants.h"

namespace {
const QString NoSignal = QStringLiteral("Off");
}

int lampLevel(const QString& meterText)
{
    if (meterText == QLatin1String("Enabled"))
        return 1;
    if (meterText == QLatin1String("SignalPresent"))
        return 2;
    if (meterText == QLatin1String("Clip"))
        return 3;
    return 0;
}

LampColumn::LampColumn(QObject* parent)
    : QObject(parent)
{
    connect(&m_mapper, &QSignalMapper::mappedInt, this, &LampColumn::changed);
}

LampColumn::~LampColumn()
{
    m_readers.clear();
}

void LampColumn::poll(int row, const QString& path)
{
    m_readers.push_back(std::make_unique<LED>());
    LED* reader = m_readers.back().get();
    connect(reader, &SVDetail::strDataAvailable, &m_mapper, qOverload<>(&QSignalMapper::map));
    m_mapper.setMapping(reader, row);
    reader->getSVDetail(path, GET);
}

QString LampColumn::text(int position) const
{
    // A position with no reader reads as "Off", which lampLevel maps to 0.
    if (position < 0 || position >= size())
        return NoSignal;
    return m_readers[size_t(position)]->getData();
}

void LampColumn::setIntervals(int tickMs, int retryMs)
{
    for (const auto& reader : m_readers)
        reader->setIntervals(tickMs, retryMs);
}
