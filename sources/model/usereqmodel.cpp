/*
 * Builds the user EQ paths of one output row from the 1-based channel and band numbers. Band
 * values end in "%", while the type, restore and flatten paths end in "f". The bypass path is left
 * bare. The two setters added here go through the inherited assign() with their change signals.
 */
#include "usereqmodel.h"

#include "base/constants.h"

#include <QDebug>

UserEQModel::UserEQModel(QObject* parent)
    : EqPathModel(parent)
{
}

void UserEQModel::setFlattenSVPath(const QString& path)
{
    assign(m_flatten, path, &UserEQModel::flattenSVPathChanged);
}

void UserEQModel::setUserBypassEQ(const QString& path)
{
    // Logs only when the path actually differs, so repeated updates with the same row stay quiet.
    if (path != m_bypass)
        qDebug() << Q_FUNC_INFO << " userBypassEQ Path" << path;
    assign(m_bypass, path, &UserEQModel::userBypassEQChanged);
}

void UserEQModel::updateAllSVPath(int channel, int band)
{
    // Both numbers are 1-based in the paths. Channel 3 and band 7 become "4" and "8".
    const QString c = QString::number(channel + 1);
    const QString b = QString::number(band + 1);
    const QString percent = QStringLiteral("%");
    const QString floatAspect = QStringLiteral("f");
    // Q and slope before the type: the page switches its third row on the type.
    setPoPath(USEREQ_POPATH.arg(c));
    setQSVPath(USEREQ_Q_SV_PATH_FORMAT.arg(c, b) + percent);
    setFrequencySVPath(USEREQ_FREQ_SV_PATH_FORMAT.arg(c, b) + percent);
    setGainSVPath(USEREQ_GAIN_SV_PATH_FORMAT.arg(c, b) + percent);
    setSlopeSVPath(USEREQ_SLOPE_SV_PATH_FORMAT.arg(c, b) + percent);
    setTypeSVPath(USEREQ_BAND_TYPE_SV_PATH_FORMAT.arg(c, b) + floatAspect);
    // Restore and flatten exist per channel only, so they take no band number.
    setRestoreSVPath(USEREQ_BAND_RESTORE_SV_PATH_FORMAT.arg(c) + floatAspect);
    setFlattenSVPath(USEREQ_BAND_FLATTEN_SV_PATH_FORMAT.arg(c) + floatAspect);
    setUserBypassEQ(OUTPUT_MONO_USER_EQ_BYPASS_SV_PATH_FORMAT.arg(c));
    qDebug() << Q_FUNC_INFO << poPath() << qSVPath() << frequencySVPath() << gainSVPath() << slopeSVPath()
             << typeSVPath() << restoreSVPath() << flattenSVPath() << userBypassEQ();
}
